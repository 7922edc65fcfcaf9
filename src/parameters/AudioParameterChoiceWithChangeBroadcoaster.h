#pragma once

#include "parameters/DeferredChangeBroadcast.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace VantLib
{

/** A host parameter that chooses one of a list of texts and broadcasts every change of the
    chosen index (see DeferredChangeBroadcast): normalised values that fall on the same index do
    not broadcast.

    It behaves as juce::AudioParameterChoice does, with its texts (the chosen text, and a text
    read as its index in the list), except that a NaN or infinite value from a host changes
    nothing and a text not in the list chooses the first item.
*/
class AudioParameterChoiceWithChangeBroadcoaster : public juce::RangedAudioParameter,
                                                   public juce::ChangeBroadcaster
{
public:
    AudioParameterChoiceWithChangeBroadcoaster (const juce::ParameterID& parameterID,
                                                const juce::String& parameterName,
                                                const juce::StringArray& choices, int defaultIndex,
                                                const juce::AudioParameterChoiceAttributes& attributes = {});

    ~AudioParameterChoiceWithChangeBroadcoaster() override;

    /** The chosen index; lock-free. */
    int getIndex() const noexcept { return juce::roundToInt (value.load (std::memory_order_relaxed)); }
    operator int() const noexcept { return getIndex(); }

    juce::String getCurrentChoiceName() const { return choices[getIndex()]; }

    /** The constructor's default index, for controls that reset to it. */
    int getDefaultIndex() const noexcept { return defaultIndex; }

    const juce::StringArray choices;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range;
    std::function<juce::String (int, int)> valueToText;
    std::function<int (const juce::String&)> textToValue;

    std::atomic<float> value;
    std::atomic<int> lastBroadcastIndex;
    const int defaultIndex;
    DeferredChangeBroadcast changeBroadcast{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioParameterChoiceWithChangeBroadcoaster)
};

} // namespace VantLib
