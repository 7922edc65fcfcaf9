#pragma once

#include "gui/widgets/ParameterPanel.h"
#include "gui/widgets/ParameterSlider.h"

#include <functional>

/** What the modulation effects' panels do to their rows; a parameter without a row, or whose row
    holds no slider, is passed over. */
namespace DropInPanelRows
{
VantLib::ParameterSlider* findSlider (const VantLib::ParameterPanel& panel,
                                      juce::AudioProcessorParameter* parameter);

/** Gives the parameter's slider a text made from the parameter's plain value. */
void setPlainValueText (const VantLib::ParameterPanel& panel, juce::RangedAudioParameter* parameter,
                        std::function<juce::String (double)> plainValueToText);

/** The frequency text ("24.00kHz", "0.70Hz") of the plain value. */
void showFrequencyText (const VantLib::ParameterPanel& panel, juce::RangedAudioParameter* parameter);

/** Shows or hides the parameter's row; a change asks the panel for a new layout. */
void setRowVisible (VantLib::ParameterPanel& panel, juce::AudioProcessorParameter* parameter, bool visible);
} // namespace DropInPanelRows
