/*
 * Turns clicks on a grid of slope buttons, or on the menu behind its last button, into edits of
 * one band's order and bypass. A click on a slope button only moves the stored selection and sends
 * a change message, while a menu choice goes directly to applySteepness and leaves the selection
 * as it is. The size of the grid decides which buttons are visible, and the menu offers the slopes
 * hidden that way. Button index, menu id and order are the same number.
 */
#include "gui/equalizer/SteepnessSelecter.h"

#include "equalizer/BandFields.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/SetParameterAsOriginalValueNotifyingHostJob.h"
#include "framework/VantAudioProcessor.h"
#include "gui/equalizer/BandParameterEdits.h"
#include "gui/equalizer/Base.h"
#include "gui/widgets/HeldParameterEdit.h"
#include "skins/SkinColourTools.h"

#include <cmath>

namespace VantLib::Equalizer::GUI
{
namespace
{
constexpr int steepnessWideFrom = 101;
constexpr int steepnessTallFrom = 41;

juce::String slopeMenuText (int order)
{
    return juce::String (order * FilterBandParameterPanel::ParameterSlider::SteepnessSelecter::dbPerOrder) +
           "db";
}
} // namespace

using SteepnessSelecter = FilterBandParameterPanel::ParameterSlider::SteepnessSelecter;

SteepnessSelecter::SteepnessSelecter (Core& coreToEdit, Base& baseToUse, int bandIndex)
    : core (coreToEdit)
    , base (&baseToUse)
    , band (bandIndex)
{
    for (int i = 0; i <= moreButtonIndex; ++i)
    {
        // The index is the order, so button 7 reads "42"; the loop's upper bound includes the
        // extra "more" button.
        const juce::String text = i == 0                 ? juce::String ("Off")
                                  : i == moreButtonIndex ? juce::String ("more")
                                                         : juce::String (i * dbPerOrder);
        auto* button = buttons.add (std::make_unique<juce::TextButton> (text));
        addAndMakeVisible (button);
        button->addListener (this);
    }

    // Only "Off" is selected and enabled until the band's order is known.
    for (int i = 0; i < numSlopeButtons; ++i)
    {
        buttons[i]->setToggleState (i == 0, juce::dontSendNotification);
        buttons[i]->setEnabled (i == 0);
    }

    updateColours();

    for (auto* child : getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
    }

    // Registering brings no first call, hence the direct updateColours above. The store is shared
    // and can outlive this grid, so the destructor has to unregister.
    skinStore->getChangeBroadcaster().addChangeListener (this);
}

SteepnessSelecter::~SteepnessSelecter()
{
    skinStore->getChangeBroadcaster().removeChangeListener (this);

    for (auto* button : buttons)
        button->removeListener (this);
}

void SteepnessSelecter::setSelection (int selected, int maximum, bool notify)
{
    // A click on the button already selected ends here, so it sends no change message.
    if (selected == selectedIndex && maximum == maximumIndex)
        return;

    selectedIndex = selected;
    maximumIndex = maximum;

    for (int i = 0; i < numSlopeButtons; ++i)
    {
        // Without notification, because a toggle that notifies would arrive in buttonClicked like
        // a click. An order of 8 or more lights no slope button, only "more".
        buttons[i]->setToggleState (i == selected, juce::dontSendNotification);
        buttons[i]->setEnabled (i <= maximum);
    }

    buttons[moreButtonIndex]->setToggleState (selected >= numSlopeButtons, juce::dontSendNotification);

    if (notify)
        sendChangeMessage();
}

void SteepnessSelecter::updateColours()
{
    for (auto* button : buttons)
        applySkinColoursToButton (*skinStore, *button, "FlatDesign__Surface_Button_2",
                                  "FlatDesign__Surface_Button_2_Active", "FlatDesign__Surface_Button_2_Text",
                                  "FlatDesign__Surface_Button_2_Text", 1.0f);
}

void SteepnessSelecter::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateColours();
}

void SteepnessSelecter::resized()
{
    const int w = getWidth(), h = getHeight();
    const bool tall = h >= steepnessTallFrom;
    const bool wide = w >= steepnessWideFrom;
    buttons.getUnchecked (5)->setVisible (tall);
    buttons.getUnchecked (6)->setVisible (tall);
    buttons.getUnchecked (7)->setVisible (tall && wide);

    // Each combination fills its rows: buttons 0 to 4 and "more" are always shown and make 2 rows
    // of 3 or 3 rows of 2; a tall grid gives 4 rows of 2 or, when wide, 3 rows of 3.
    const int columns = wide ? 3 : 2;
    juce::Array<juce::TextButton*> shown;

    for (auto* button : buttons)
        if (button->isVisible())
            shown.add (button);

    const int v = shown.size();

    for (int i = 0; i < v; ++i)
    {
        // Joins a button to the neighbours it has in the grid. With six buttons in three columns,
        // index 4 gets left, right and top, but no bottom since 4 is not below 6 - 3.
        int edges = 0;

        if (i % columns > 0)
            edges |= juce::Button::ConnectedOnLeft;
        if (i % columns < columns - 1)
            edges |= juce::Button::ConnectedOnRight;
        if (i >= columns)
            edges |= juce::Button::ConnectedOnTop;
        if (i < v - columns)
            edges |= juce::Button::ConnectedOnBottom;

        auto& button = *shown.getUnchecked (i);

        if (button.getConnectedEdgeFlags() != edges)
        {
            button.setConnectedEdges (edges);
            button.repaint();
        }
    }

    // A grid of 120 x 60 shows nine buttons in three columns, so each gets 40 x 20.
    rowLayout.defaultWidth = w / columns;
    rowLayout.defaultHeight = h / juce::jmax (1, v / columns);
    rowLayout.shrinkToFit = true;
    layoutChildrenInRows (rowLayout, this);
}

//==============================================================================
void SteepnessSelecter::buttonClicked (juce::Button* button)
{
    const int index = buttons.indexOf (dynamic_cast<juce::TextButton*> (button));

    if (index < 0)
        return;

    if (index < numSlopeButtons)
    {
        setSelection (index, maximumIndex, true);
        return;
    }

    // The menu answers after this method has returned, when the grid may be gone. The callback
    // therefore holds copies and a safe pointer to the base, and calls a static method instead of
    // capturing this.
    const int maximum = maximumIndex;
    const int bandIndex = band;
    auto safeBase = base;
    createMoreMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (button), [safeBase, bandIndex, maximum] (int result)
        { moreMenuChosen (result, dynamic_cast<Base*> (safeBase.getComponent()), bandIndex, maximum); });
}

int SteepnessSelecter::findRebuildOrder() const
{
    if (band < 0 || band >= core.getNumBands() || maximumIndex < 2)
        return 0;

    const int type = core.getBand (band).getParameters().type;

    for (int order = 1; order <= maximumIndex - 1; ++order)
        if (Core::isAboveGlidingOrder (type, order))
            return order;

    return 0;
}

juce::PopupMenu SteepnessSelecter::createMoreMenu() const
{
    juce::PopupMenu menu;

    for (int index = 4; index < numSlopeButtons; ++index)
        if (! buttons.getUnchecked (index)->isVisible())
            menu.addItem (index, slopeMenuText (index), true, index == selectedIndex);

    // The maximum itself is left out, so 18 offers orders 8 to 17, which is 48 to 102 db.
    for (int order = numSlopeButtons; order < maximumIndex; ++order)
        menu.addItem (order, slopeMenuText (order), true, order == selectedIndex);

    if (const int rebuildOrder = findRebuildOrder(); rebuildOrder > 0)
    {
        menu.addSeparator();
        menu.addItem (rebuildItem,
                      ">= " + juce::String (rebuildOrder * dbPerOrder) + "dB crossfade-automation-mode",
                      false, false);
    }

    return menu;
}

// Dismissing the menu gives 0, which the lower bound drops. The floor of 8 in the upper bound
// keeps 4 to 7 acceptable when the maximum is lower than that.
void SteepnessSelecter::moreMenuChosen (int result, Base* base, int band, int maximum)
{
    // The menu offers the slopes from 24 dB up to below the maximum order.
    if (base == nullptr || result < 4 || result >= juce::jmax (numSlopeButtons, maximum))
        return;

    applySteepness (*base, result, band);
}

void SteepnessSelecter::applySteepness (Base& base, int selection, int band)
{
    auto& core = base.getCore();
    auto* bypass = BandParameterEdits::findBandParameter (core, band, bypassField);
    auto* order = BandParameterEdits::findBandParameter (core, band, orderField);

    if (bypass == nullptr || order == nullptr || selection < 0)
        return;

    if (selection == 0)
    {
        // Order keeps its value, and a band already bypassed gets no second write.
        if (bypass->getValue() < 0.5f)
            BandParameterEdits::writeBandFieldHeld (core, band, bypassField, 1.0f);

        return;
    }

    const int orderIndex = BandParameterEdits::getParameterIndex (core, band, orderField);

    if (auto* processor = BandParameterEdits::findVantProcessor (core))
    {
        processor->holdChangeGesture (orderIndex, HeldParameterEdit::heldGestureTicks);
        // At 48000 Hz the delay is 2400 samples.
        const auto delay = (int) std::floor (processor->getSampleRate() * jobDelaySeconds);
        // queueJob runs the queue first when it has at most one free slot, so the job is never lost.
        processor->queueJob (new Core::SetParameterAsOriginalValueNotifyingHostJob (
            *processor, orderIndex, (float) selection, core, delay));
    }

    // The job carries the plain order, but the direct write needs it converted to the parameter's
    // control value.
    BandParameterEdits::writeHeld (core, orderIndex, core.toControlValue (orderIndex, (float) selection));

    // Comes last, so that the new order is written before the band is switched on.
    if (bypass->getValue() > 0.5f)
        BandParameterEdits::writeBandFieldHeld (core, band, bypassField, 0.0f);
}

} // namespace VantLib::Equalizer::GUI
