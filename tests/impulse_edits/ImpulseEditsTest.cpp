/*
 * Checks the edits that change an impulse in place: reversing, decay, the limit on the tail peak,
 * and trimming with fades. Each test fills a buffer from a formula, runs one edit and recomputes
 * every checked sample from the same formula. Tables of cases hold the limits and the degenerate
 * inputs, such as an end before the begin. The trim test also rebuilds the fade curve itself, so
 * it fixes the exact shape and not just the direction of the fades.
 */
#include "impulse_edits/ImpulseEdits.h"

#include "impulse_edits/ImpulseTestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>

using tovi::test::makeBuffer;
using VantLib::ImpulseEdits;

namespace
{
// The value is never 0, rises along a channel and differs between channels at the same index, so a
// sample taken from the wrong place shows up.
float ramp (int ch, int i)
{
    return (float) (ch + 1) * 0.001f * (float) (i + 1);
}

double blackman (double u)
{
    const double pi = 3.14159265358979323846;
    return 0.42 - 0.5 * std::cos (2.0 * pi * u) + 0.08 * std::cos (4.0 * pi * u);
}
} // namespace

TEST (ImpulseEdits, ReverseTurnsEveryChannelAround)
{
    auto buffer = makeBuffer (2, 5, ramp);
    ImpulseEdits::reverse (buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), ramp (ch, 4 - i));

    // A single sample has no partner to swap with and must stay as it is.
    auto single = makeBuffer (1, 1, ramp);
    ImpulseEdits::reverse (single);
    EXPECT_EQ (single.getSample (0, 0), ramp (0, 0));
}

TEST (ImpulseEdits, DecayScalesBySoManyDecibelsPerSecondWithinLimits)
{
    constexpr double rate = 1000.0;

    struct Case
    {
        // `decay` is the rate asked for and `effective` the one that must be applied, which stops
        // at 24 dB per second in either direction.
        double decay, effective;
    };

    for (const auto c : {Case{-40.0, -24.0}, Case{-6.0, -6.0}, Case{10.0, 10.0}, Case{100.0, 24.0}})
    {
        auto buffer = makeBuffer (2, 3000, [] (int, int) { return 1.0f; });
        ImpulseEdits::applyDecay (buffer, c.decay, rate);

        // The tolerance scales with the expected gain, because the gains span a wide range: at 24
        // dB per second sample 2750 is 66 dB up, a factor of about 1995.
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 3000; k += 250)
                EXPECT_NEAR (buffer.getSample (ch, k), std::pow (10.0, c.effective * k / rate / 20.0),
                             1.0e-5 * std::pow (10.0, c.effective * k / rate / 20.0))
                    << c.decay << " at " << k;
    }
}

TEST (ImpulseEdits, NoDecayLeavesTheImpulseUntouched)
{
    auto buffer = makeBuffer (2, 100, ramp);
    ImpulseEdits::applyDecay (buffer, 0.0, 44100.0);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), ramp (ch, i));
}

TEST (ImpulseEdits, TailPeakIsLimitedToThreeDecibels)
{
    // +3 dB is a magnitude of 10^(3/20): a louder tail peak is brought down to it.
    constexpr double plusThreeDecibels = 1.4125375446227544;

    struct Case
    {
        const char* name;
        int peakPosition;
        float peak;
        int tailStart;
        // One factor for the whole buffer, including the samples before the tail and the channel
        // without the peak.
        double expectedGain;
    };

    const Case cases[] = {
        {"a tail peak of 2.0 after the window", 700, 2.0f, 500, plusThreeDecibels / 2.0},
        {"a tail peak of 1.3 is below +3 dB", 700, 1.3f, 500, 1.0},
        {"a loud early part is left alone", 100, 4.0f, 500, 1.0},
        {"with the tail from the start the early part counts", 100, 4.0f, 0, plusThreeDecibels / 4.0},
        {"a window beyond the end leaves no tail", 100, 4.0f, 5000, 1.0},
    };

    for (const auto& c : cases)
    {
        // The background stays within 0.05, so the single sample set next decides the peak.
        auto buffer = makeBuffer (2, 1000, [] (int, int i) { return 0.05f * std::sin ((float) i); });
        // The peak sits in the second channel only, yet both channels are expected to be scaled
        // alike, which keeps the balance between them.
        buffer.setSample (1, c.peakPosition, c.peak);
        const auto original = buffer;

        ImpulseEdits::limitTailPeak (buffer, c.tailStart);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; i += 7)
                EXPECT_NEAR (buffer.getSample (ch, i), (double) original.getSample (ch, i) * c.expectedGain,
                             1.0e-6)
                    << c.name;

        // The loop above steps by 7 and so misses position 100. The limited peak is checked here
        // on its own, and it must land on the limit itself, not just below it.
        if (c.expectedGain < 1.0)
        {
            EXPECT_NEAR (buffer.getSample (1, c.peakPosition), plusThreeDecibels, 1.0e-6) << c.name;
        }
    }
}

TEST (ImpulseEdits, TrimKeepsTheChosenPartAndFadesTheCutEnds)
{
    struct Case
    {
        const char* name;
        // Fractions of the impulse length: with 1000 samples, 0.25 means sample 250.
        double begin, end;
        // All four are in samples. A fade of 0 means that this end wasn't cut, or that only one
        // sample is left.
        int expectedStart, expectedLength, fadeIn, fadeOut;
    };

    // At 44100 Hz a fade lasts 132 samples (3 ms) unless the kept part is shorter than two fades.
    const Case cases[] = {
        {"begin at 0.1", 0.1, 1.0, 100, 900, 132, 0},
        {"end at 0.5", 0.0, 0.5, 0, 500, 0, 132},
        {"both ends", 0.25, 0.75, 250, 500, 132, 132},
        {"short part: the fades take half each", 0.4, 0.6, 400, 200, 100, 100},
        {"begin and end together leave one sample", 0.5, 0.5, 500, 1, 0, 0},
        {"end before begin leaves one sample at the begin", 0.7, 0.2, 700, 1, 0, 0},
        {"an end of almost 0 leaves the first sample", 0.0, 0.0001, 0, 1, 0, 0},
        {"begin beyond the end leaves the last sample", 3.0, 1.0, 999, 1, 0, 0},
    };

    for (const auto& c : cases)
    {
        auto buffer = makeBuffer (2, 1000, ramp);
        ImpulseEdits::trimAndFade (buffer, c.begin, c.end, 44100.0);

        ASSERT_EQ (buffer.getNumChannels(), 2) << c.name;
        // This has to be an assertion that ends the test, since the loops below index up to the
        // expected length.
        ASSERT_EQ (buffer.getNumSamples(), c.expectedLength) << c.name;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < c.expectedLength; ++i)
            {
                double factor = 1.0;

                // The fade-in runs over the rising half of the window. With 132 samples, sample 0
                // gives u = 0 and sample 131 gives 131 / 262 = 0.5, which is full level.
                if (i < c.fadeIn)
                    factor = blackman ((double) i / (2.0 * (c.fadeIn - 1)));

                const int fromEnd = c.expectedLength - c.fadeOut;

                // The falling half starts one step past the middle: with 132 samples u runs from
                // 132 / 262 to 263 / 262. The zero at u = 1 thus falls on the last sample but one,
                // and the final sample lies about 0.00005 above it.
                if (c.fadeOut > 0 && i >= fromEnd)
                    factor = blackman ((double) (c.fadeOut + i - fromEnd) / (2.0 * (c.fadeOut - 1)));

                ASSERT_NEAR (buffer.getSample (ch, i), (double) ramp (ch, c.expectedStart + i) * factor,
                             2.0e-6)
                    << c.name << ", channel " << ch << ", sample " << i;
            }
        }
    }
}

TEST (ImpulseEdits, FadeInStartsAtZeroAndFadeOutEndsJustAboveIt)
{
    auto buffer = makeBuffer (1, 1000, [] (int, int) { return 1.0f; });
    ImpulseEdits::trimAndFade (buffer, 0.1, 0.9, 44100.0);

    ASSERT_EQ (buffer.getNumSamples(), 800);
    EXPECT_NEAR (buffer.getSample (0, 0), 0.0f, 1.0e-6f);
    // Sample 131 is the last one of the 132-sample fade-in and already has full level.
    EXPECT_NEAR (buffer.getSample (0, 131), 1.0f, 1.0e-6f);
    EXPECT_GT (buffer.getSample (0, 799), 0.0f);
    EXPECT_LT (buffer.getSample (0, 799), 0.001f);
}
