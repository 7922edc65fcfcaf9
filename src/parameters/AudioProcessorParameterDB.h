#pragma once

#include "parameters/AudioProcessorParameterValueSnapper.h"
#include "parameters/DeferredChangeBroadcast.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <optional>

namespace VantLib
{

/** A level in decibels between a minimum and a maximum, with silence (minus infinity) at the
    normalised value 0; its text is the level with two decimals and "dB", or "-oo dB". Like the
    other parameter classes it broadcasts every change (see DeferredChangeBroadcast).

    The level and the silence flag are one atomic value (minus infinity stands for silence), so no
    thread ever sees a new level with an old flag. A NaN or infinite value from a host changes
    nothing.
*/
class AudioProcessorParameterDB : public juce::AudioProcessorParameterWithID,
                                  public juce::ChangeBroadcaster,
                                  public AudioProcessorParameterValueSnapper
{
public:
    /** nameAndId is both the identifier and the name. The minimum must lie below the maximum. */
    AudioProcessorParameterDB (const juce::String& nameAndId, double minimumDecibels, double maximumDecibels,
                               double defaultDecibels);

    ~AudioProcessorParameterDB() override;

    /** The level; minus infinity at silence. Lock-free. */
    float getDecibels() const noexcept { return decibels.load (std::memory_order_relaxed); }
    bool isMinusInfinity() const noexcept { return std::isinf (getDecibels()); }

    double getMinimumDecibels() const noexcept { return minimum; }
    double getMaximumDecibels() const noexcept { return maximum; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumLength) const override;
    juce::String getLabel() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    float snapValue (float normalisedValue, double step) const override;

private:
    /** The level a normalised value stands for: minus infinity at 0 and below, the maximum above
        1; none for NaN or an infinity. Levels go through float precision. */
    std::optional<float> toDecibels (float normalisedValue) const noexcept;
    float toNormalised (double level) const noexcept;

    const double minimum, maximum, span;
    std::atomic<float> decibels;
    const float defaultValue;
    DeferredChangeBroadcast changeBroadcast{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorParameterDB)
};

} // namespace VantLib
