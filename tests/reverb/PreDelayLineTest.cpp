#include "reverb/PreDelayLine.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr double preDelayLineSampleRate = 48000.0;
constexpr int preDelayLineBlockSize = 32;

/** Runs a ramp (sample n has the value n, so that reading between samples is exact) through the
    line in blocks, calling beforeBlock with each block's first sample. */
std::vector<float> runRamp (PreDelayLine& line, int length, const std::function<void (int)>& beforeBlock)
{
    std::vector<float> output ((size_t) length);

    for (int start = 0; start < length; start += preDelayLineBlockSize)
    {
        beforeBlock (start);
        float samples[preDelayLineBlockSize];

        for (int k = 0; k < preDelayLineBlockSize; ++k)
            samples[k] = (float) (start + k);

        float* channels[] = {samples};
        line.process (juce::dsp::AudioBlock<float> (channels, 1, (size_t) preDelayLineBlockSize));
        std::copy (samples, samples + preDelayLineBlockSize, output.begin() + start);
    }

    return output;
}
} // namespace

TEST (PreDelayLine, delayBeforeTheRingIsMadeIsZero)
{
    PreDelayLine line;
    line.setDelayMilliseconds (20.0f);
    EXPECT_EQ (line.getTargetDelaySamples(), 0);
    EXPECT_FALSE (line.isGliding());

    line.prepare (2, 64, preDelayLineSampleRate);
    line.setGlideLength (0);
    line.setDelayMilliseconds (20.0f);
    EXPECT_EQ (line.getTargetDelaySamples(), 960);
}

TEST (PreDelayLine, aChangeDuringAGlideGlidesOnFromTheDelayReached)
{
    PreDelayLine line;
    line.prepare (1, preDelayLineBlockSize, preDelayLineSampleRate);
    line.setGlideLength (100);

    constexpr int firstMove = 256, secondMove = firstMove + 64;
    const auto output = runRamp (line, 640,
                                 [&] (int start)
                                 {
                                     if (start == firstMove)
                                         line.setDelayMilliseconds (1.0f); // 48 samples
                                     if (start == secondMove)
                                         line.setDelayMilliseconds (2.0f); // 96 samples
                                 });

    // The delay after each step of the glides: from 0 towards 48, and from where that stood
    // after 64 steps towards 96.
    const double reached = 48.0 * 64.0 / 100.0;
    const auto delayAt = [&] (int n)
    {
        if (n < firstMove)
            return 0.0;

        if (n < secondMove)
            return 48.0 * (n - firstMove + 1) / 100.0;

        const int j = n - secondMove;
        return j < 100 ? reached + (96.0 - reached) * (j + 1) / 100.0 : 96.0;
    };

    for (int n = 0; n < 640; ++n)
        ASSERT_NEAR (output[(size_t) n], n - delayAt (n), 2.0e-3) << n;
}

TEST (PreDelayLine, shortDelaysGlideWithoutReadingAhead)
{
    // Below two samples the interpolation moves back; it still reads at the delay reached.
    PreDelayLine line;
    line.prepare (1, preDelayLineBlockSize, preDelayLineSampleRate);
    line.setGlideLength (64);

    const auto output = runRamp (line, 256,
                                 [&] (int start)
                                 {
                                     if (start == 128)
                                         line.setDelayMilliseconds (3.0f / 48.0f); // 3 samples
                                 });

    for (int n = 128; n < 256; ++n)
    {
        const double delay = n - 128 < 64 ? 3.0 * (n - 127) / 64.0 : 3.0;
        ASSERT_NEAR (output[(size_t) n], n - delay, 1.0e-3) << n;
    }
}
