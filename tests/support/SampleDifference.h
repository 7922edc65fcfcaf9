#pragma once

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace tovi::test
{

/** The largest difference between one channel of two buffers, over the samples both have. */
inline float largestChannelDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                       int channel)
{
    float largest = 0.0f;

    for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}

/** The largest difference between two buffers' samples, over the channels and samples both have. */
inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
        largest = juce::jmax (largest, largestChannelDifference (a, b, c));

    return largest;
}

/** The same, for two renders that must be of one size: renders of other sizes fail the test. */
inline float largestSampleDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
    EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
    return largestDifference (a, b);
}

} // namespace tovi::test
