/*
 * Checks the three-band damping of an impulse, from stored amounts to filtered samples. Amounts
 * are first turned into decibels per second, then `apply` splits each channel at 200 Hz and 4000
 * Hz and lets each band fade or grow at its own rate. Expected values come from closed formulas
 * for the band shares and the decay, so the tests don't depend on the filter code. The remaining
 * tests cover the edges: zero amounts, silence and cancellation.
 */
#include "impulse_edits/ImpulseDamping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using VantLib::BuildCancellation;
using VantLib::ImpulseDamping;

namespace
{
constexpr double dampingPi = 3.14159265358979323846;
constexpr double lowMid = 200.0, midHigh = 4000.0;

/** The power of a bilinear first-order Butterworth low pass at f, which a forward and a backward
    pass apply; the high pass gives the rest. */
double lowPassPower (double f, double cutoff, double rate)
{
    // Both tangents carry the bilinear transform's frequency warping, so the ratio is exactly 1 at
    // the cutoff and the power there is 0.5. Towards half the sample rate the upper tangent grows
    // without bound and the power goes to 0.
    const double ratio = std::tan (dampingPi * f / rate) / std::tan (dampingPi * cutoff / rate);
    return 1.0 / (1.0 + ratio * ratio);
}

double decibelsToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}
} // namespace

TEST (ImpulseDamping, StoredAmountsBecomeDecibelsPerSecond)
{
    // The current format holds the change over the whole impulse.
    const auto current = ImpulseDamping::toDecibelsPerSecond ({-12.0, 6.0, 30.0}, false, 2.0);
    EXPECT_DOUBLE_EQ (current.low, -6.0);
    EXPECT_DOUBLE_EQ (current.mid, 3.0);
    EXPECT_DOUBLE_EQ (current.high, 15.0);

    // With the old-format flag set the amounts already are rates, so they come back unchanged and
    // the length of 4 s plays no part.
    const auto old = ImpulseDamping::toDecibelsPerSecond ({20.0, -3.0, 0.0}, true, 4.0);
    EXPECT_DOUBLE_EQ (old.low, 20.0);
    EXPECT_DOUBLE_EQ (old.mid, -3.0);
    EXPECT_DOUBLE_EQ (old.high, 0.0);

    // 20 dB per second over 4 s is 80 dB, more than can be stored.
    const auto rewritten = ImpulseDamping::toCurrentFormat (old, 4.0);
    // The product of rate and length is limited to 60 dB either way: 20 * 4 = 80 becomes 60, while
    // -3 * 4 = -12 fits and is kept.
    EXPECT_DOUBLE_EQ (rewritten.low, 60.0);
    EXPECT_DOUBLE_EQ (rewritten.mid, -12.0);
    EXPECT_DOUBLE_EQ (rewritten.high, 0.0);
    EXPECT_DOUBLE_EQ (ImpulseDamping::toCurrentFormat ({-100.0, 0.0, 0.0}, 1.0).low, -60.0);

    // A length of 0 s gives no rate to divide by, so the result must be all zeros rather than
    // infinities.
    EXPECT_TRUE (ImpulseDamping::toDecibelsPerSecond ({-12.0, 6.0, 30.0}, false, 0.0).isZero());
}

TEST (ImpulseDamping, AllAmountsZeroLeaveTheImpulseBitIdentical)
{
    juce::AudioBuffer<float> impulse (2, 1000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            impulse.setSample (ch, i, std::sin (0.37f * (float) i + (float) ch));

    const auto original = impulse;
    ASSERT_TRUE (ImpulseDamping::apply (impulse, {}, lowMid, midHigh, 44100.0, {}));

    // Comparing bytes instead of using a tolerance proves that the samples weren't split into
    // bands and summed again, which would round some of them.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (
            std::memcmp (impulse.getReadPointer (ch), original.getReadPointer (ch), sizeof (float) * 1000),
            0);
}

TEST (ImpulseDamping, HighBandDecaysAtItsRate)
{
    // Full-scale alternation lies at half the sample rate: only the high band passes it.
    constexpr double rate = 44100.0;
    constexpr int length = 88200;
    juce::AudioBuffer<float> impulse (1, length);

    for (int i = 0; i < length; ++i)
        impulse.setSample (0, i, (i % 2 == 0) ? 1.0f : -1.0f);

    // 88200 samples at 44100 Hz last 2 s, so -12 dB over the impulse is -6 dB per second. At
    // sample 44100 the level should therefore be -6 dB.
    const auto perSecond = ImpulseDamping::toDecibelsPerSecond ({0.0, 0.0, -12.0}, false, length / rate);
    ASSERT_TRUE (ImpulseDamping::apply (impulse, perSecond, lowMid, midHigh, rate, {}));

    // The filters settle within a few hundred samples of either end.
    for (int i = 500; i < length - 500; ++i)
    {
        const double expectedDb = -6.0 * i / rate;
        const double actualDb = 20.0 * std::log10 (std::abs ((double) impulse.getSample (0, i)));
        ASSERT_NEAR (actualDb, expectedDb, 0.1) << i;
        // The sign must still alternate in step with the index. A shift by a single sample or an
        // inverted band would keep the level but flip every sign.
        ASSERT_EQ (impulse.getSample (0, i) > 0.0f, i % 2 == 0) << i;
    }
}

TEST (ImpulseDamping, EachBandKeepsItsShareOfASineAndDecaysAtItsOwnRate)
{
    constexpr double rate = 48000.0;
    constexpr int length = 48000;
    // The three rates differ in size and one is positive, so a band that used its neighbour's rate
    // would miss the expected values.
    const ImpulseDamping::Amounts perSecond{-30.0, -10.0, 5.0};

    // One frequency lies inside each band: 100 Hz below 200 Hz, 1000 Hz between the two cutoffs
    // and 8000 Hz above 4000 Hz.
    for (const double frequency : {100.0, 1000.0, 8000.0})
    {
        juce::AudioBuffer<float> impulse (2, length);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                impulse.setSample (ch, i, (float) std::sin (2.0 * dampingPi * frequency * i / rate + ch));

        ASSERT_TRUE (ImpulseDamping::apply (impulse, perSecond, lowMid, midHigh, rate, {}));

        // Zero-phase filtering scales the sine by each band's power response.
        const double low = lowPassPower (frequency, lowMid, rate);
        // The mid band is what the first split leaves, low-passed at the upper cutoff. The low
        // band doesn't go through that second split, so the three shares add up to slightly more
        // than 1. At 100 Hz the excess is about 0.0005.
        const double mid = (1.0 - low) * lowPassPower (frequency, midHigh, rate);
        const double high = 1.0 - lowPassPower (frequency, midHigh, rate);

        for (int ch = 0; ch < 2; ++ch)
        {
            // A tenth of a second is skipped at either end, where the filters still settle. The
            // step of 37 shares no factor with the sine periods of 480, 48 and 6 samples, so the
            // checks land on changing phases.
            for (int i = 4800; i < length - 4800; i += 37)
            {
                const double t = i / rate;
                const double gain = low * decibelsToGain (perSecond.low * t) +
                                    mid * decibelsToGain (perSecond.mid * t) +
                                    high * decibelsToGain (perSecond.high * t);
                const double expected = gain * std::sin (2.0 * dampingPi * frequency * i / rate + ch);
                ASSERT_NEAR (impulse.getSample (ch, i), expected, 2.0e-3) << frequency << " Hz at " << i;
            }
        }
    }
}

TEST (ImpulseDamping, StopsWhenCancelled)
{
    juce::AudioBuffer<float> impulse (4, 1000);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);

    int checks = 0;
    // The callback answers false twice and true on the third call. A final count of exactly 3
    // shows that `apply` gave up at the first true answer and didn't ask again.
    const BuildCancellation cancelled ([&checks] { return ++checks > 2; });

    EXPECT_FALSE (ImpulseDamping::apply (impulse, {-6.0, 0.0, 0.0}, lowMid, midHigh, 44100.0, cancelled));
    EXPECT_EQ (checks, 3);
}

TEST (ImpulseDamping, SilenceStaysSilent)
{
    juce::AudioBuffer<float> impulse (2, 500);
    impulse.clear();

    // All three amounts are nonzero, so the shortcut for zero amounts can't explain the result.
    // The exact comparison with 0 below also fails on NaN.
    ASSERT_TRUE (ImpulseDamping::apply (impulse, {-6.0, 3.0, -60.0}, lowMid, midHigh, 44100.0, {}));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ (impulse.getSample (ch, i), 0.0f);
}
