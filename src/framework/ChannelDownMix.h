#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace VantLib
{

// Each helper folds all channels of source into channel 0 of target, sample by sample, over the
// source's length (target must be at least as long; a shorter target limits the fold to its
// length). A source without channels leaves target untouched.

/** The largest channel value, floored at 0. */
void channelMaximumToMono (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& target);

/** The smallest channel value (no floor). */
void channelMinimumToMono (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& target);

/** The mean of the channels: their sum, then every target channel scaled by 1 / channel count. */
void channelSumToMono (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& target);

} // namespace VantLib
