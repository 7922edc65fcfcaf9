#pragma once

#include "parameters/DeferredChangeBroadcast.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace VantLib
{

/** A float host parameter over a juce::NormalisableRange that broadcasts every real change of its
    value (see DeferredChangeBroadcast), so that controls follow host automation, state loads and
    each other without listening on the audio thread.

    It behaves as juce::AudioParameterFloat does, with its texts (given in the attributes, or the
    value with as many decimals as the range's interval needs, and text read as a number), except
    that a NaN or infinite value from a host changes nothing and text is clamped into the range.
*/
class AudioParameterFloatWithChangeBroadcoaster : public juce::RangedAudioParameter,
                                                  public juce::ChangeBroadcaster
{
public:
    AudioParameterFloatWithChangeBroadcoaster (const juce::ParameterID& parameterID,
                                               const juce::String& parameterName,
                                               juce::NormalisableRange<float> normalisableRange,
                                               float defaultValue,
                                               const juce::AudioParameterFloatAttributes& attributes = {});

    ~AudioParameterFloatWithChangeBroadcoaster() override;

    /** The plain value; lock-free. */
    float get() const noexcept { return value.load (std::memory_order_relaxed); }
    operator float() const noexcept { return get(); }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range;
    const float defaultValue;
    std::function<juce::String (float, int)> valueToText;
    std::function<float (const juce::String&)> textToValue;

    std::atomic<float> value;
    std::atomic<float> lastBroadcastValue;
    DeferredChangeBroadcast changeBroadcast{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioParameterFloatWithChangeBroadcoaster)
};

} // namespace VantLib
