/*
 * Edits one equalizer band field as a host parameter value from 0 to 1. Drags on the control's own
 * area and drags on the knob both end in writeValue, which then lets the panel's gain-Q link
 * follow; slope choices go through SteepnessSelecter::applySteepness instead. In the other
 * direction, a change message from the core leads to refreshFromCore, which brings the knob, text,
 * link button and chooser up to date. A change gesture spans each drag, and base.panelFollowsKnob
 * is false while it lasts. Visibility is decided in resized, and the paint helpers read it from
 * there.
 */
#include "gui/equalizer/FilterBandParameterSlider.h"

#include "dsp_filters/Filter.h"
#include "equalizer/BandFields.h"
#include "equalizer/EqualizerCoreEqSettings.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "gui/equalizer/BandParameterEdits.h"
#include "gui/equalizer/Base.h"
#include "gui/equalizer/SteepnessSelecter.h"
#include "skins/SkinColourTools.h"

namespace VantLib::Equalizer::GUI
{
namespace
{
// Pixel sizes at which the layout changes. Below sliderSmallHeight the name and knob are hidden;
// up to sliderNarrowWidth the parts are stacked, and above it the knob moves to the right half.
constexpr int sliderSmallHeight = 31;
constexpr int sliderLabelHeight = 45;
constexpr int sliderNarrowWidth = 100;
constexpr int sliderLabelRow = 20;
constexpr int sliderChooserTop = 23;
constexpr int sliderLinkSize = 14;
} // namespace

using ParameterSlider = FilterBandParameterPanel::ParameterSlider;

// fieldParameter is a host parameter index. Subtracting the index of the band's field 0 leaves the
// field number: if the band starts at 40, parameter 43 is field 3.
ParameterSlider::ParameterSlider (Core& coreToEdit, Base& baseToUse, FilterBandParameterPanel& owner,
                                  int fieldParameter, int bandIndex)
    : labelTextColour (std::make_unique<SkinColourReference> ("FlatDesign_Floating_Panel_Text"))
    , core (coreToEdit)
    , base (baseToUse)
    , panel (owner)
    , band (bandIndex)
    , field (fieldParameter - BandParameterEdits::getParameterIndex (coreToEdit, bandIndex, 0))
{
    setParameterIndex (fieldParameter);

    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    addChildComponent (knob);

    slopeChooser = std::make_unique<SteepnessSelecter> (core, base, band);
    addChildComponent (*slopeChooser);

    addAndMakeVisible (nameLabel);
    addChildComponent (linkButton);
    knob.addListener (this);
    slopeChooser->addChangeListener (this);

    // The parameter can be null, in which case the knob's reset value is 0. JUCE also resets the
    // knob on a single click with alt held.
    const auto* parameter = findParameter();
    knob.setDoubleClickReturnValue (true, parameter != nullptr ? parameter->getDefaultValue() : 0.0,
                                    juce::ModifierKeys::altModifier);
    knob.setMouseDragSensitivity (knobDragPixels);

    if (isOrderControl())
    {
        slopeChooser->setVisible (true);
        nameLabel.setText ("Slope dB/Oct", juce::dontSendNotification);
    }
    else
    {
        // Starts as true so that the first refreshFromCore repeats the layout only when the
        // settings hide the sliders. An order control leaves it false, which keeps its knob hidden
        // in resized.
        knobShown = true;
        knob.setRange (0.0, 1.0, 0.0);
        const bool inEqualizer = fieldParameter >= core.getFirstParameterIndex();
        nameLabel.setText (inEqualizer ? getBandFieldName (field) : juce::String(),
                           juce::dontSendNotification);
    }

    core.addChangeListener (this);
    updateColours();
    nameLabel.setFont (juce::Font ((float) fontHeight, juce::Font::plain));
    linkButton.addListener (this);

    // Has to follow the last addChildComponent call, as it reaches only the children present now.
    for (auto* child : getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
    }

    // Fills in the first state. The core is neither the chooser nor the skin broadcaster, so the
    // call ends in refreshFromCore.
    changeListenerCallback (&core);
    skinStore->getChangeBroadcaster().addChangeListener (this);
}

// Unregisters while the members still exist. The core and the shared skin store can outlive this
// control and would otherwise call a deleted listener.
ParameterSlider::~ParameterSlider()
{
    skinStore->getChangeBroadcaster().removeChangeListener (this);
    core.removeChangeListener (this);
    slopeChooser->removeChangeListener (this);
    knob.removeListener (this);
    linkButton.removeListener (this);
}

// Includes the band check, so code behind this test can call core.getBand directly. With an
// invalid band, even the order field is shown as a knob.
bool ParameterSlider::isOrderControl() const noexcept
{
    return field == orderField && isValidBand();
}

bool ParameterSlider::isValidBand() const noexcept
{
    return band >= 0 && band < core.getNumBands();
}

juce::AudioProcessorParameter* ParameterSlider::findParameter() const
{
    return BandParameterEdits::findParameter (core, getParameterIndex());
}

void ParameterSlider::updateColours()
{
    nameLabel.setColour (juce::Label::textColourId, labelTextColour->getColour());
    knob.setColour (juce::Slider::rotarySliderFillColourId, knobFillColour.getColour());
    applySkinColoursToButton (*skinStore, linkButton, linkButtonColour.getColourId(),
                              linkButtonOnColour.getColourId(), linkButtonTextColour.getColourId(),
                              linkButtonTextColour.getColourId(), 1.0f);
    repaint();
}

// Replaces the reference only. Painted text uses it from the next repaint, but the name label
// keeps its old colour until updateColours runs.
void ParameterSlider::setLabelTextColour (const juce::Identifier& colourId, juce::Colour fallback)
{
    labelTextColour = std::make_unique<SkinColourReference> (colourId, fallback);
}

//==============================================================================
int ParameterSlider::readGainQLinkMode() const
{
    // -1 matches none of the modes 1 to 3, so an invalid band gives an empty button text and a
    // menu with nothing ticked.
    return isValidBand() ? core.getBand (band).getParameters().gainQLink : -1;
}

// Belongs at the start of a drag, before the first writeValue, so that the remembered values are
// those from before the edit.
void ParameterSlider::prepareGainQLink()
{
    if (auto* link = panel.getGainQLink())
    {
        link->setLinkedValue (readGainQLinkMode());
        link->rememberCurrentValues();
    }
}

void ParameterSlider::noteActivity()
{
    base.lastPointerActivity = juce::Time::currentTimeMillis();
}

// Common end of both drag paths. The link is applied after the write because it has to see the new
// value.
void ParameterSlider::writeValue (float normalisedValue)
{
    if (auto* parameter = findParameter())
        BandParameterEdits::write (*parameter, normalisedValue);

    if (auto* link = panel.getGainQLink())
        link->applyValueToParameter();
}

// Only records the starting point. The gesture waits for the first mouseDrag, so a plain click or
// a double-click sends the host no empty gesture.
void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    accumulatedDrag = 0.0f;
    lastPointerY = e.y;

    auto* parameter = findParameter();
    dragStartValue = parameter != nullptr ? parameter->getValue() : 0.0f;
    prepareGainQLink();
}

void ParameterSlider::dragTo (const juce::MouseEvent& e)
{
    const bool fine =
        e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown() || e.mods.isCommandDown();
    // Adds up the steps between events instead of measuring from the press, so pressing a modifier
    // halfway causes no jump. From 0.5, 40 pixels up add 0.1 and 40 more with shift add 0.01,
    // giving 0.61.
    accumulatedDrag += (float) (lastPointerY - e.y) / (fine ? fineDragPixels : normalDragPixels);
    lastPointerY = e.y;
    // Only the sum is limited, not accumulatedDrag. From 0.9, 80 pixels up reach 1.1 and write
    // 1.0; the first 40 pixels back down still write 1.0.
    writeValue (juce::jlimit (0.0f, 1.0f, dragStartValue + accumulatedDrag));
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
    {
        noteActivity();

        if (auto* parameter = findParameter())
            parameter->beginChangeGesture();
    }

    dragging = true;
    base.panelFollowsKnob = false;
    dragTo (e);
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    // The flag pairs endChangeGesture with the begin in mouseDrag; without a drag neither is sent.
    // The last position is written before the gesture closes.
    if (dragging)
    {
        dragTo (e);

        if (auto* parameter = findParameter())
            parameter->endChangeGesture();
    }

    base.panelFollowsKnob = true;
    dragging = false;
}

void ParameterSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* parameter = findParameter();
    auto& box = base.valueEntryBox;
    // The entry box belongs to base, so the parameter index travels with it as a property to tell
    // which parameter the typed text is for.
    box.getProperties().set (NonModalInputBox::parameterNumberProperty, getParameterIndex());
    box.show ("Enter " + getBandFieldName (field),
              parameter != nullptr ? parameter->getCurrentValueAsText() : "", this, &base,
              Base::valueEntryCommand, valueEntryCancelCommand);
}

//==============================================================================
void ParameterSlider::sliderDragStarted (juce::Slider*)
{
    noteActivity();

    if (auto* parameter = findParameter())
        parameter->beginChangeGesture();

    base.panelFollowsKnob = false;
    prepareGainQLink();
}

// Runs for changes made at the knob. refreshFromCore sets the knob with dontSendNotification, so
// values coming from the host are not written back from here.
void ParameterSlider::sliderValueChanged (juce::Slider*)
{
    noteActivity();
    writeValue ((float) knob.getValue());
}

void ParameterSlider::sliderDragEnded (juce::Slider*)
{
    base.panelFollowsKnob = true;

    if (auto* parameter = findParameter())
        parameter->endChangeGesture();
}

//==============================================================================
juce::PopupMenu ParameterSlider::createLinkMenu() const
{
    const int mode = readGainQLinkMode();
    juce::PopupMenu menu;
    // The item ids equal the link modes, which lets gainQLinkChosen store the result unchanged. Id
    // 0 stays free because JUCE returns it when the menu is dismissed.
    menu.addItem (1, "no Link", true, mode == 1);
    menu.addItem (2, "proportional", true, mode == 2);
    menu.addItem (3, "inversely proportional", true, mode == 3);
    return menu;
}

void ParameterSlider::gainQLinkChosen (int result, ParameterSlider* slider)
{
    // slider is null if the control was deleted while the menu was open, and result is 0 if
    // nothing was picked.
    if (slider == nullptr || result < 1 || result > 3 || ! slider->isValidBand())
        return;

    slider->core.getBand (slider->band).setGainQLink (result);
    // Refreshes at once, so the button letter does not have to wait for a message from the core.
    slider->changeListenerCallback (&slider->core);
}

void ParameterSlider::buttonClicked (juce::Button* button)
{
    if (button != &linkButton)
        return;

    noteActivity();
    juce::Component::SafePointer<ParameterSlider> safeSlider (this);
    createLinkMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&linkButton),
                                    [safeSlider] (int result)
                                    { gainQLinkChosen (result, safeSlider.getComponent()); });
}

//==============================================================================
void ParameterSlider::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == slopeChooser.get())
        SteepnessSelecter::applySteepness (base, slopeChooser->getSelection(), band);
    else if (source == &skinStore->getChangeBroadcaster())
        updateColours();
    else
        refreshFromCore();
}

void ParameterSlider::refreshFromCore()
{
    bool hasGain = false;

    if (isValidBand())
    {
        const auto& filter = core.getBand (band);
        // The lock covers the whole loop, because the type design is read through a pointer owned
        // elsewhere.
        const juce::ScopedLock bandLock (filter.getLock());

        if (const auto* design = filter.getTypeDesign())
            for (int p = design->getNumParams(); --p >= 0;)
                hasGain = hasGain || design->getParamInfo (p).id == Dsp::idGain;
    }

    // The link needs both values, so the button appears on the Q control alone and only while the
    // band's filter type has a gain parameter.
    linkButton.setVisible (base.showGainQLinkButton && field == qField && hasGain);

    const int mode = readGainQLinkMode();
    const juce::String linkText = mode == 3 ? "I" : mode == 2 ? "P" : mode == 1 ? "N" : "";

    if (linkButton.getButtonText() != linkText)
    {
        linkButton.setButtonText (linkText);
        linkButton.repaint();
    }

    if (! isOrderControl())
    {
        const bool showSlider = core.getSettings().getShowSlider();

        // resized must run here, since it turns knobShown into the knob's real visibility and
        // gives the name label its matching width.
        if (showSlider != knobShown)
        {
            knobShown = showSlider;
            resized();
            repaint();
        }
    }

    auto* parameter = findParameter();

    if (parameter != nullptr)
        knob.setValue (parameter->getValue(), juce::dontSendNotification);

    if (isOrderControl())
    {
        auto* bypass = BandParameterEdits::findBandParameter (core, band, bypassField);
        const bool bypassed = bypass != nullptr && bypass->getValue() > 0.5f;
        // A bypassed band shows as selection 0 whatever order it holds; otherwise the order itself
        // is the selection.
        const int selection = bypassed ? 0 : core.getBand (band).getParameters().order;
        slopeChooser->setSelection (selection, SteepnessSelecter::highestOrder, false);
    }

    const auto text = parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();

    // Core messages can arrive without a change to this field, so the text is compared first to
    // save repaints.
    if (text != valueText)
    {
        valueText = text;
        repaint();
    }
}

//==============================================================================
juce::Rectangle<int> ParameterSlider::getValueTextArea() const noexcept
{
    const int w = getWidth(), h = getHeight();

    if (h < sliderSmallHeight)
        return {0, 0, w, h};

    // With the knob shown, a narrow control puts the text in the bottom row and a wide one puts it
    // left of the knob: 80 by 70 gives (0, 50, 80, 20), 150 by 70 gives (5, 20, 90, 50).
    if (knob.isVisible())
        return w < sliderNarrowWidth + 1
                   ? juce::Rectangle<int> (0, h - sliderLabelRow, w, sliderLabelRow)
                   : juce::Rectangle<int> (5, sliderLabelRow, w * 3 / 5, h - sliderLabelRow);

    return {(int) (0.1 * w), sliderLabelRow, (int) (0.8 * w), h - sliderLabelRow};
}

float ParameterSlider::getValueFontHeight() const noexcept
{
    const int h = getHeight();

    // Shrinks the text with the control: a height of 15 gives 15 / 30 * 14 = 7.
    if (h < sliderSmallHeight)
        return (float) h / 30.0f * (float) fontHeight;

    if (knob.isVisible())
        return (float) fontHeight;

    return juce::jlimit (0.1f, 10000.0f, (float) h * 0.3f);
}

void ParameterSlider::paint (juce::Graphics& g)
{
    if (isOrderControl())
        return;

    const bool knobVisible = knob.isVisible();
    const bool narrow = getWidth() < sliderNarrowWidth + 1;
    // Left alignment goes with the wide knob layout of getValueTextArea; the other areas are
    // centred. Both must use the same width and height limits.
    const auto justification = getHeight() >= sliderSmallHeight && knobVisible && ! narrow
                                   ? juce::Justification::centredLeft
                                   : juce::Justification::centred;

    g.setColour (labelTextColour->getColour());
    g.setFont (juce::Font (getValueFontHeight(), juce::Font::plain));
    g.drawFittedText (valueText, getValueTextArea(), justification, 1, 0.5f);
}

void ParameterSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    // The chooser needs more room, so at a height of 40 a knob control shows its name while an
    // order control gives the chooser the full height. Visibility is set before the bounds because
    // they depend on it.
    const bool labelShown = h >= sliderLabelHeight || (h >= sliderSmallHeight && ! slopeChooser->isVisible());
    nameLabel.setVisible (labelShown);
    knob.setVisible (h >= sliderSmallHeight && knobShown);

    if (w <= sliderNarrowWidth)
    {
        nameLabel.setBounds (0, 0, w, sliderLabelRow);
        nameLabel.setJustificationType (juce::Justification::centred);
        // Leaves one row above for the name and one below for the value; jmax prevents a negative
        // height under 40 pixels.
        knob.setBounds (0, sliderLabelRow, w, juce::jmax (0, h - 2 * sliderLabelRow));
        linkButton.setBounds (w - 20, h - 20, 20, 20);
    }
    else
    {
        knob.setBounds (w / 2 + 10, 10, w - w / 2 - 20, h - 10);
        nameLabel.setBounds (0, 0, knob.isVisible() ? w * 3 / 5 : w, sliderLabelRow);
        nameLabel.setJustificationType (juce::Justification::centredLeft);

        // Under 16 pixels the button is placed just outside the control. Its visible flag is left
        // alone, as refreshFromCore controls that.
        if (h >= 16)
            linkButton.setBounds (w - sliderLinkSize, h - sliderLinkSize, sliderLinkSize,
                                  juce::jmin (w, sliderLinkSize));
        else
            linkButton.setBounds (w, h, 15, 15);
    }

    const int top = labelShown ? sliderChooserTop : 0;
    slopeChooser->setBounds (0, top, w, h - top);
}

} // namespace VantLib::Equalizer::GUI
