#pragma once

#include "parameters/DeferredChangeBroadcast.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace VantLib
{

/** A whole-number host parameter from a minimum to a maximum that broadcasts every change of
    its number (see DeferredChangeBroadcast): normalised values that round to the same number do
    not broadcast.

    It behaves as juce::AudioParameterInt does, with its texts (the number, and text read as a
    whole number), except that a NaN or infinite value from a host changes nothing and text is
    clamped into the range.
*/
class AudioParameterIntWithChangeBroadcoaster : public juce::RangedAudioParameter,
                                                public juce::ChangeBroadcaster
{
public:
    AudioParameterIntWithChangeBroadcoaster (const juce::ParameterID& parameterID,
                                             const juce::String& parameterName, int minimum, int maximum,
                                             int defaultValue,
                                             const juce::AudioParameterIntAttributes& attributes = {});

    ~AudioParameterIntWithChangeBroadcoaster() override;

    /** The number; lock-free. */
    int get() const noexcept { return juce::roundToInt (value.load (std::memory_order_relaxed)); }
    operator int() const noexcept { return get(); }

    /** The constructor's default, for controls that reset to it. */
    int getDefaultInt() const noexcept { return defaultInt; }

    juce::Range<int> getRange() const noexcept { return {(int) range.start, (int) range.end}; }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range;
    std::function<juce::String (int, int)> valueToText;
    std::function<int (const juce::String&)> textToValue;

    std::atomic<float> value;
    std::atomic<int> lastBroadcastValue;
    const int defaultInt;
    DeferredChangeBroadcast changeBroadcast{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioParameterIntWithChangeBroadcoaster)
};

} // namespace VantLib
