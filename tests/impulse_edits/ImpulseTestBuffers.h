#pragma once

// Small impulses and envelopes for the tests of the impulse edits.

#include "impulse_edits/Envelope.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tovi::test
{

/** numChannels channels, sample i of channel c = value (c, i). */
template <typename Function>
juce::AudioBuffer<float> makeBuffer (int numChannels, int numSamples, Function value)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, value (c, i));

    return buffer;
}

/** An envelope as the model makes it: a start-pinned point at y0 and an end-pinned one at y1. */
inline VantLib::Envelope lineEnvelope (double y0, double y1)
{
    VantLib::Envelope envelope;
    envelope.addPoint (true, false, 0.0, y0);
    envelope.addPoint (false, true, 1.0, y1);
    return envelope;
}

} // namespace tovi::test
