/*
 * Builds the modulation controls, ties them to the stored settings and swaps the chosen effect's
 * own rows in and out. The controls come first in the constructor, since binding, styling and
 * layout all reach them. A replaced settings tree runs bindSettings again, as the values would
 * otherwise stay on the old one. effectValue shares its key with the effect box and drives
 * switchEffect, so a choice in the box and a change of the stored key take the same path.
 */
#include "editor/ModulationPanel.h"

#include "editor/RandomModulationDropInPanel.h"
#include "editor/SettingsBinding.h"
#include "editor/TremoloDropInPanel.h"
#include "editor/TwoLineLayout.h"
#include "gui/frame/DisableKeyboardTool.h"
#include "gui/looks/ColourHelpers.h"

#include <cmath>

namespace
{
/** A stored effect as a whole number; anything that is no finite number is no effect. */
int modulationEffectOf (const juce::var& stored)
{
    // Limited before the cast, because converting a double outside the range of int is undefined:
    // 1e12 becomes 100 and -5 becomes -1, neither of which is an effect, while 2.9 is cut to 2.
    const auto value = (double) stored;
    return std::isfinite (value) ? (int) juce::jlimit (-1.0, 100.0, value) : 0;
}

VantLib::ParameterSlider* addModulationSlider (juce::OwnedArray<juce::Component>& controls, const char* name,
                                               double maximum, double interval, const char* suffix,
                                               double defaultValue)
{
    // The array owns the control once it is added; the returned pointer is for access only. The
    // range has to be set here, before bindSettings runs, because bindSlider keeps the range it
    // finds.
    auto* control = new VantLib::ParameterSlider (name, false);
    auto& slider = control->getSlider();
    slider.setRange (0.0, maximum, interval);
    slider.setTextValueSuffix (suffix);
    slider.setDoubleClickReturnValue (true, defaultValue);
    controls.add (control);
    return control;
}

constexpr double modulationDelayDefault = 250.0, modulationRiseDefault = 3.0;
} // namespace

ModulationPanel::ModulationPanel (Tovi3AudioProcessor& processorToUse)
    : processor (processorToUse)
    , parameters (processor.getMainData().getParameters())
{
    // Ids count from 1, so the effect box gives 1, 2 and 3, the values of the Effect enum. These
    // ids are what gets stored: reordering the items would change the meaning of saved settings.
    targetBox.addItemList ({"Off", "Head", "Tail", "Full"}, 1);
    effectBox.addItemList ({"Off", "Amplitude Modulation", "Random Modulation & Delay"}, 1);
    addAndMakeVisible (targetBox);
    addAndMakeVisible (effectBox);

    insertPosition = new VantLib::ParameterChoiceButton ({}, {"Pre", "Post"}, 0);
    insertPosition->setControlBorder ({0, 0, 20, 0});
    controls.add (insertPosition);
    startSlider = addModulationSlider (controls, "Start", 2000.0, 1.0, "ms", modulationDelayDefault);
    depthSlider = addModulationSlider (controls, "Depth", 24.0, 0.1, "db/s", modulationRiseDefault);
    gainSlider = new VantLib::ParameterSlider (&processor.getModulationGainParameter(), false);
    controls.add (gainSlider);

    for (auto* control : controls)
        addAndMakeVisible (control);

    listener.addAndInvoke (parameters.stateReplacedBroadcaster, [this] { bindSettings(); });
    valueListener.addListener (&effectValue, [this] { switchEffect(); });
    switchEffect();
    listener.addAndInvoke (skinStore->getChangeBroadcaster(), [this] { styleComboBoxes(); });
}

ModulationPanel::~ModulationPanel()
{
    // The listeners go first, so that no callback reaches a panel whose controls are already gone.
    listener.removeAllBroadcasters();
    valueListener.removeAll();
    dropInPanel.reset();
    effectValue.referTo (juce::Value());

    for (int i = controls.size(); --i >= 0;)
        controls.remove (i);
}

void ModulationPanel::bindSettings()
{
    using SettingsBinding::bind;
    bind (parameters, "ModulationTarget", 1, targetBox.getSelectedIdAsValue());
    bind (parameters, "ModulationEffect", 1, effectBox.getSelectedIdAsValue());
    SettingsBinding::bindSlider (parameters, "ModulationDelayMs", modulationDelayDefault,
                                 startSlider->getSlider());
    SettingsBinding::bindSlider (parameters, "ModulationRise", modulationRiseDefault,
                                 depthSlider->getSlider());
    bind (parameters, "ModulationInsertPosition", 1, insertPosition->getValueObject());
    bind (parameters, "ModulationEffect", 1, effectValue);
}

void ModulationPanel::switchEffect()
{
    const auto chosen = modulationEffectOf (effectValue.getValue());

    // currentEffect starts at 0, so a stored "Off" (1) passes once and is laid out, and later
    // calls with the same effect leave the existing rows alone.
    if (chosen == currentEffect)
        return;

    currentEffect = chosen;

    // The new panel is built before the assignment deletes the old one, so both exist for a
    // moment.
    if (chosen == randomModulationEffect)
        dropInPanel =
            std::make_unique<RandomModulationDropInPanel> (processor.getRandomModulationDropIn(), processor);
    else if (chosen == tremoloEffect)
        dropInPanel = std::make_unique<TremoloDropInPanel> (processor.getTremoloDropIn(), processor);
    else
        dropInPanel.reset();

    if (dropInPanel != nullptr)
    {
        addAndMakeVisible (*dropInPanel);
        VantLib::DisableKeyboardTool().disableKeyboardFocusOfChildren (*this);
    }

    resized();
    styleComboBoxes();
}

void ModulationPanel::styleComboBoxes()
{
    using namespace VantLib::SkinColourIds;
    VantLib::styleComboBoxesFromSkin (*skinStore, *this, FlatDesign_Combo_Box_Background,
                                      FlatDesign_Combo_Box_Button, FlatDesign_Combo_Box_Text,
                                      FlatDesign_Combo_Box_Outline);
}

void ModulationPanel::resized()
{
    // At 400 by 200, top is 35, the boxes are 30 high, column is 133 and right starts at x 143
    // with a width of 257. At a width of 9, column is 2 and gap shrinks to 7, which leaves right a
    // width of 0, not a negative one.
    const auto width = getWidth(), height = getHeight();
    const auto top = juce::jmin (height, 35);
    const auto comboHeight = top >= 5 ? top - 5 : 0;
    const auto column = juce::jmin (width, (int) ((float) width * 0.3333f));
    const auto gap = juce::jmin (10, width - column);
    const auto right = juce::Rectangle<int> (column + gap, top, width - column - gap, height - top);

    targetBox.setBounds (0, 0, column, comboHeight);
    effectBox.setBounds (right.getX(), 0, right.getWidth(), comboHeight);

    if (column != 0)
        layoutInTwoLines (juce::Array<juce::Component*> (controls.begin(), controls.size()),
                          {-5, top - 5, column + 5, height - top + 5});

    if (dropInPanel != nullptr)
    {
        // setBounds calls resized only when the size changes, so the explicit call lays the rows
        // out even when the bounds stay as they were.
        dropInPanel->setLines (2);
        dropInPanel->setBounds (right);
        dropInPanel->resized();
    }
}
