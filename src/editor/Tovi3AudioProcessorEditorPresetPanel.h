#pragma once

#include "editor/Tovi3AudioProcessorEditor.h"
#include "gui/frame/PresetBox.h"

/** The two preset options under the preset list: "Keep Dry/Wet Settings" and "Adjust impulse
    format automatically", bound to the switches of the same meaning in the processor's
    preset-independent state (both on when absent), so they outlast preset changes.
*/
class Tovi3AudioProcessorEditor::PresetPanel : public VantLib::PresetBox::OptionalPresetPanel
{
public:
    static constexpr int preferredHeight = 50;
    static constexpr int gap = 5;

    explicit PresetPanel (Tovi3AudioProcessor& processorToUse);
    ~PresetPanel() override;

    int getPreferredHeight() override { return preferredHeight; }
    void resized() override;

    /** Binds the toggles to the current tree of the state; a missing key shows on and stays
        missing until a toggle is clicked. */
    void bindOptions();

    juce::ToggleButton& getKeepDryWetToggle() noexcept { return keepDryWetToggle; }
    juce::ToggleButton& getAdjustFormatToggle() noexcept { return adjustFormatToggle; }

private:
    void applySkin();

    VantLib::ScopedChangeListener listener{"PresetPanel"};
    juce::ToggleButton adjustFormatToggle{"Adjust impulse format automatically"};
    juce::ToggleButton keepDryWetToggle{"Keep Dry/Wet Settings"};
    Tovi3AudioProcessor& processor;
    juce::SharedResourcePointer<VantLib::SkinDb::SkinStoreInternal> skin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
