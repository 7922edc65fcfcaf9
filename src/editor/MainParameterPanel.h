#pragma once

#include "gui/frame/FoldableComponentContent.h"
#include "gui/widgets/ParameterChoiceButton.h"
#include "gui/widgets/ParameterSlider.h"
#include "reverb/Tovi3AudioProcessor.h"
#include "shared/ScopedChangeListener.h"

/** The "Basic" panel: the seven controls that shape the reverb as a whole. Pre-delay and
    "Stereo-In" are host parameters; decay, pitch, early-reflection threshold, direct-impulse
    mode and direction are settings of the convolution model, which the kernel build reads.

    The settings' controls share one value with their property; a missing property shows
    its default and stays missing until the user sets it, and the bindings are made again whenever the model's
    parameter tree is replaced (a preset or a state was loaded). Message thread only.
*/
class MainParameterPanel : public VantLib::FoldableComponentContent
{
public:
    explicit MainParameterPanel (Tovi3AudioProcessor& processor);
    ~MainParameterPanel() override;

    void resized() override;

    /** The outer margin of a panel this wide: a fortieth of the width, at most 10 pixels. */
    static int marginFor (int width) noexcept;

    /** The controls in display order: pre-delay, decay, pitch, early-reflection threshold,
        direct-impulse mode, direction, "Stereo-In". */
    const juce::OwnedArray<juce::Component>& getControls() const noexcept { return controls; }

    VantLib::ParameterChoiceButton& getDirectModeButton() noexcept { return *directModeButton; }
    VantLib::ParameterChoiceButton& getDirectionButton() noexcept { return *directionButton; }
    VantLib::ParameterSlider& getPitchSlider() noexcept { return *pitchSlider; }
    VantLib::ParameterSlider& getDecaySlider() noexcept { return *decaySlider; }
    VantLib::ParameterSlider& getThresholdSlider() noexcept { return *thresholdSlider; }

private:
    VantLib::ParameterSlider* addSettingSlider (const juce::String& name, double minimum, double maximum,
                                                const juce::String& suffix);
    VantLib::ParameterChoiceButton* addChoiceButton (const juce::StringArray& choices);
    VantLib::ParameterSlider* addParameterSlider (const juce::String& parameterId);
    void bindSettings();

    Tovi3AudioProcessor& processor;
    juce::OwnedArray<juce::Component> controls;
    VantLib::ParameterChoiceButton* directModeButton = nullptr;
    VantLib::ParameterChoiceButton* directionButton = nullptr;
    VantLib::ParameterSlider* pitchSlider = nullptr;
    VantLib::ParameterSlider* decaySlider = nullptr;
    VantLib::ParameterSlider* thresholdSlider = nullptr;
    VantLib::ScopedChangeListener listener{"MainParameterPanel"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainParameterPanel)
};
