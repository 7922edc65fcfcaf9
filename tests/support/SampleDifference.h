#pragma once

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace tovi::test
{

/** The largest difference between two renders' samples; renders of other sizes fail the test. */
inline float largestSampleDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
    EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
    float largest = 0.0f;

    for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}

} // namespace tovi::test
