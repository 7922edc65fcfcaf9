#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace VantLib
{

/** Converts an impulse to another sample rate, channel by channel, in double precision.

    The result has trunc(numSamples ÷ sourceRate × targetRate) samples, its sample 0 at the
    source's time 0. With keepLevel the samples are scaled by sourceRate ÷ targetRate, so that the
    impulse's energy per second stays the same. Equal rates, or a rate that is not a finite number
    above 0 (a file without a rate), give an exact copy and resampled = false.
*/
std::unique_ptr<juce::AudioBuffer<float>> resampleAudioBuffer (const juce::AudioBuffer<float>& source,
                                                               bool keepLevel, bool& resampled,
                                                               double sourceRate, double targetRate);

} // namespace VantLib
