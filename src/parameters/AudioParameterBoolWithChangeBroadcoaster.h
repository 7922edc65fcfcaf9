#pragma once

#include "parameters/DeferredChangeBroadcast.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace VantLib
{

/** A switch host parameter that broadcasts every change of its on/off state (see
    DeferredChangeBroadcast); values of 0.5 and above count as on.

    It behaves as juce::AudioParameterBool does, with its texts ("On" and "Off"; "on", "yes",
    "true" and "off", "no", "false" read back, else a number), except that a NaN or infinite value
    from a host changes nothing and other values are clamped to 0 ... 1.
*/
class AudioParameterBoolWithChangeBroadcoaster : public juce::RangedAudioParameter,
                                                 public juce::ChangeBroadcaster
{
public:
    AudioParameterBoolWithChangeBroadcoaster (const juce::ParameterID& parameterID,
                                              const juce::String& parameterName, bool defaultValue,
                                              const juce::AudioParameterBoolAttributes& attributes = {});

    ~AudioParameterBoolWithChangeBroadcoaster() override;

    /** On or off; lock-free. */
    bool get() const noexcept { return value.load (std::memory_order_relaxed) >= 0.5f; }
    operator bool() const noexcept { return get(); }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const juce::NormalisableRange<float> range{0.0f, 1.0f, 1.0f};
    const bool defaultValue;
    std::function<juce::String (bool, int)> valueToText;
    std::function<bool (const juce::String&)> textToValue;

    std::atomic<float> value;
    std::atomic<bool> lastBroadcastValue;
    DeferredChangeBroadcast changeBroadcast{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioParameterBoolWithChangeBroadcoaster)
};

} // namespace VantLib
