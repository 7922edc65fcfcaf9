#pragma once

#include "equalizer/EqualizerCore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace VantLib::Equalizer
{

/** One field of one band as a host parameter. It holds no value of its own: getValue converts
    the band's current field to 0 ... 1 and setValue writes the band and realises it at once.

    A host value outside 0 ... 1 is clamped and NaN is ignored; getValue never returns NaN. On the
    audio thread neither waits for the band lock (see Core::Filter). Change messages sent from the
    audio thread reach the message thread through the core's timer.
*/
class Core::EqualizerAudioProcessorParameter final : public juce::AudioProcessorParameterWithID
{
public:
    EqualizerAudioProcessorParameter (const juce::String& parameterId, const juce::String& parameterName,
                                      Core& core, int bandIndex, int fieldIndex);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue.load(); }
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override { return false; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;

    int getBandIndex() const noexcept { return bandIndex; }
    int getFieldIndex() const noexcept { return fieldIndex; }

    /** Takes the band's current value as the default (after a layout). */
    void captureDefaultValue() noexcept { defaultValue.store (getValue()); }

private:
    std::atomic<float> defaultValue{0.0f};
    Core& core;
    const int bandIndex;
    const int fieldIndex;

    JUCE_DECLARE_NON_COPYABLE (EqualizerAudioProcessorParameter)
};

} // namespace VantLib::Equalizer
