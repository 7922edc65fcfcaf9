/*
 * Edits an impulse in place: reversal, exponential decay, a limit on the tail's peak, and trimming
 * with short fades. The methods share no state and can be called independently. Trimming is the
 * one edit that changes the buffer's length, so sample positions worked out before it no longer
 * fit afterwards.
 */
#include "impulse_edits/ImpulseEdits.h"

#include "impulse_edits/SampleIndex.h"
#include "platform/VectorOps.h"
#include "windows/AnalysisWindows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VantLib
{
using Platform::VectorOps;

void ImpulseEdits::reverse (juce::AudioBuffer<float>& impulse)
{
    if (impulse.getNumChannels() < 1 || impulse.hasBeenCleared() || impulse.getNumSamples() < 2)
        return;

    for (int ch = 0; ch < impulse.getNumChannels(); ++ch)
    {
        auto* data = impulse.getWritePointer (ch);
        std::reverse (data, data + impulse.getNumSamples());
    }
}

void ImpulseEdits::applyDecay (juce::AudioBuffer<float>& impulse, double decibelsPerSecond, double sampleRate)
{
    const double decay = juce::jlimit (-maxDecayPerSecond, maxDecayPerSecond, decibelsPerSecond);

    if (decay == 0.0)
        return;

    // Gain factor per sample, multiplied up in double so that rounding errors stay small over long
    // impulses. Each channel restarts at 1, which keeps the channels in balance.
    const double step = std::pow (10.0, decay / sampleRate / 20.0);

    for (int ch = 0; ch < impulse.getNumChannels(); ++ch)
    {
        auto* data = impulse.getWritePointer (ch);
        double gain = 1.0;

        for (int k = 0; k < impulse.getNumSamples(); ++k)
        {
            data[k] *= (float) gain;
            gain *= step;
        }
    }
}

void ImpulseEdits::limitTailPeak (juce::AudioBuffer<float>& impulse, int tailStart)
{
    if (impulse.hasBeenCleared() || impulse.getNumChannels() < 1)
        return;

    // A tailStart at or past the end leaves an empty range with peak 0, whose logarithm is minus
    // infinity, so no gain is applied.
    const int start = juce::jlimit (0, impulse.getNumSamples(), tailStart);
    const float peak = impulse.getMagnitude (start, impulse.getNumSamples() - start);
    const double peakDb = 20.0 * std::log10 ((double) peak);

    // A tail peak of 2.0 is about 6.02 dB, giving a gain of about 0.71 and a new peak of about
    // 1.41. The gain covers all samples, so the balance of tail and start is kept.
    if (peak > 0.1f && peakDb > 3.0)
        impulse.applyGain ((float) std::pow (10.0, (3.0 - peakDb) / 20.0));
}

void ImpulseEdits::trimAndFade (juce::AudioBuffer<float>& impulse, double beginPosition, double endPosition,
                                double sampleRate)
{
    const int numSamples = impulse.getNumSamples();

    if (numSamples < 1)
        return;

    const int begin = truncateToIndex (beginPosition * numSamples, 0, numSamples);
    const int end = truncateToIndex (numSamples * endPosition, 0, numSamples);
    const int length = end - begin;
    // An empty or inverted range keeps one sample at begin, moved back inside the buffer if begin
    // equals numSamples. For 1000 samples, 0.25 to 0.75 keeps 500 from index 250.
    const int start = length > 0 ? begin : std::min (begin, numSamples - 1);
    const int kept = length > 0 ? length : 1;

    for (int ch = 0; ch < impulse.getNumChannels(); ++ch)
    {
        auto* data = impulse.getWritePointer (ch);
        // Source and destination can overlap, hence memmove; the move must precede setSize, which
        // cuts off the end.
        std::memmove (data, data + start, sizeof (float) * (size_t) kept);
    }

    impulse.setSize (impulse.getNumChannels(), kept, true);

    // 144 samples at 48000 Hz, but at most half of what is kept, so the two fades never overlap.
    // Lengths of 0 and 1 return below, before scale would divide by zero.
    const int fadeLength = std::min (truncateToIndex (sampleRate * 0.003, 0, kept), kept / 2);

    if (fadeLength <= 1)
        return;

    // The rising half of a Blackman window fades in; the falling half fades out.
    const BlackmanWindow2 window;
    const float scale = 1.0f / (float) (fadeLength - 1);

    for (int ch = 0; ch < impulse.getNumChannels(); ++ch)
    {
        auto* data = impulse.getWritePointer (ch);

        if (beginPosition > 0.0)
            for (int i = 0; i < fadeLength; ++i)
                data[i] = window.windowValue (data[i], (float) i * 0.5f, scale);

        if (endPosition < 1.0)
        {
            auto* tail = data + kept - fadeLength;

            for (int i = 0; i < fadeLength; ++i)
                tail[i] = window.windowValue (tail[i], (float) (fadeLength + i) * 0.5f, scale);
        }
    }
}

} // namespace VantLib
