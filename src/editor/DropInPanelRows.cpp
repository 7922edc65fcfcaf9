/*
 * Finds a parameter's row in a panel and changes its text or visibility. The setters do nothing
 * when the lookup gives null, so callers need not check first.
 */
#include "editor/DropInPanelRows.h"

#include "core/FrequencyText.h"

namespace DropInPanelRows
{
VantLib::ParameterSlider* findSlider (const VantLib::ParameterPanel& panel,
                                      juce::AudioProcessorParameter* parameter)
{
    if (auto* row = panel.getRowFor (parameter))
        return dynamic_cast<VantLib::ParameterSlider*> (row->getControl());

    return nullptr;
}

void setPlainValueText (const VantLib::ParameterPanel& panel, juce::RangedAudioParameter* parameter,
                        std::function<juce::String (double)> plainValueToText)
{
    if (auto* slider = findSlider (panel, parameter))
    {
        // The slider's value is normalised: with a linear range of 0 to 200, 0.5 is passed on as
        // 100. The lambda keeps the raw parameter pointer, so the parameter must outlive its use
        // by the slider.
        slider->valueToText = [parameter, plainValueToText] (double normalised)
        { return plainValueToText ((double) parameter->convertFrom0to1 ((float) normalised)); };
        slider->getSlider().updateText();
    }
}

void showFrequencyText (const VantLib::ParameterPanel& panel, juce::RangedAudioParameter* parameter)
{
    setPlainValueText (panel, parameter, [] (double hz) { return VantLib::frequencyToText (hz); });
}

void setRowVisible (VantLib::ParameterPanel& panel, juce::AudioProcessorParameter* parameter, bool visible)
{
    // A row already in the wanted state asks for no layout.
    if (auto* row = panel.getRowFor (parameter); row != nullptr && row->isVisible() != visible)
    {
        row->setVisible (visible);
        panel.triggerAsyncUpdate();
    }
}
} // namespace DropInPanelRows
