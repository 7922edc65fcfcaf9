/*
 * Builds the panel's controls, ties the setting controls to the model's parameter tree and lays
 * the visible ones out in two rows. The constructor fills the owning array first, then listens for
 * tree replacement and binds once. The two host-parameter sliders get their parameter when they
 * are made and take no part in rebinding.
 */
#include "editor/MainParameterPanel.h"

#include "editor/EditorParameters.h"
#include "editor/SettingsBinding.h"

#include <cmath>

MainParameterPanel::MainParameterPanel (Tovi3AudioProcessor& processorToUse)
    : processor (processorToUse)
{
    // The order of these calls is the layout order, since resized() walks the array from front to
    // back.
    addParameterSlider ("PREDELAY");
    decaySlider = addSettingSlider ("Decay", -24.0, 24.0, " dB/s");
    pitchSlider = addSettingSlider ("Pitch", -12.0, 12.0, " ST");
    thresholdSlider = addSettingSlider ("ER Threshold", -1.0, 1.0, {});
    directModeButton = addChoiceButton ({"Direct\nNone", "Direct\nAll", "Direct\nLR/RL"});
    directionButton = addChoiceButton ({"Forward", "Reverse"});
    addParameterSlider ("STEROIN");

    for (auto* control : controls)
        addAndMakeVisible (control);

    auto& parameters = processor.getMainData().getParameters();
    listener.listenTo (parameters.stateReplacedBroadcaster, [this] { bindSettings(); });
    bindSettings();
}

MainParameterPanel::~MainParameterPanel()
{
    // The callback reaches the sliders through raw pointers, so it must be gone before the
    // controls are deleted.
    listener.removeAllBroadcasters();

    while (! controls.isEmpty())
        controls.removeLast();
}

VantLib::ParameterSlider* MainParameterPanel::addParameterSlider (const juce::String& parameterId)
{
    auto* parameter = EditorParameters::find (processor, parameterId);
    jassert (parameter != nullptr);
    auto control = std::make_unique<VantLib::ParameterSlider> (parameter, false);
    // The array owns the control; the returned pointer is a plain view of it, and the cast holds
    // because the object was made as this type just above.
    return static_cast<VantLib::ParameterSlider*> (controls.add (std::move (control)));
}

VantLib::ParameterSlider* MainParameterPanel::addSettingSlider (const juce::String& name, double minimum,
                                                                double maximum, const juce::String& suffix)
{
    auto* control = static_cast<VantLib::ParameterSlider*> (
        controls.add (std::make_unique<VantLib::ParameterSlider> (name, false)));
    auto& slider = control->getSlider();
    // The range must be set before bindSettings() connects a value: a juce slider starts at 0 to
    // 10 and would constrain a stored -12.
    slider.setRange (minimum, maximum, 0.1);
    slider.setTextValueSuffix (suffix);
    slider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    return control;
}

VantLib::ParameterChoiceButton* MainParameterPanel::addChoiceButton (const juce::StringArray& choices)
{
    auto* control = static_cast<VantLib::ParameterChoiceButton*> (
        controls.add (std::make_unique<VantLib::ParameterChoiceButton> ("", choices, 1)));
    control->setControlBorder ({0, 0, 20, 0});
    return control;
}

void MainParameterPanel::bindSettings()
{
    auto& parameters = processor.getMainData().getParameters();

    // The sliders store only the values the user sets.
    SettingsBinding::bindSlider (parameters, "Pitch", 0.0, pitchSlider->getSlider());
    // Property names differ from the captions: "Decay" is stored as DecayPerSecond.
    SettingsBinding::bindSlider (parameters, "DecayPerSecond", 0.0, decaySlider->getSlider());
    SettingsBinding::bindSlider (parameters, "EarlyReflectionsThreshold", 0.0, thresholdSlider->getSlider());
    SettingsBinding::bind (parameters, "DirectImpulseMode", 2, directModeButton->getValueObject());
    SettingsBinding::bind (parameters, "Direction", 1, directionButton->getValueObject());
}

int MainParameterPanel::marginFor (int width) noexcept
{
    return juce::jmin (width / 40, 10);
}

void MainParameterPanel::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (w <= 0)
        return;

    const auto m = marginFor (w);
    int visible = 0;

    for (auto* control : controls)
        visible += control->isVisible() ? 1 : 0;

    // Half the visible controls, rounded up: seven give four columns, so rows of four and three.
    // At least one column keeps the division below valid when nothing is visible.
    const auto columns = juce::jmax (1, (int) std::ceil (visible * 0.5));
    // With w = 400 and m = 10 this is (400 - 80) / 4 = 80. Rounding down keeps a full row from
    // wrapping early.
    const auto itemWidth = (float) ((w - 2 * m * columns) / columns);

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::wrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (auto* control : controls)
        if (control->isVisible())
            box.items.add (juce::FlexItem (*control)
                               .withFlex (1.0f, 1.0f, 0.0f)
                               .withWidth (itemWidth)
                               .withMargin ({(float) (2 * m), 0.0f, 0.0f, (float) (2 * m)}));

    // Items carry 2m on the top and left only, so shifting the area by -m leaves m at the outer
    // edges and 2m between items. At w = 400 the first item starts at 10 and the last ends at 390.
    box.performLayout (juce::Rectangle<int> (-m, -m, w, h));
}
