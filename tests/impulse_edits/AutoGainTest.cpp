/*
 * Checks the noise source and the gain factor that is measured for an impulse. The noise tests tie
 * the generator to juce::Random bit for bit and bound its floats. The gain tests build small
 * impulses with makeImpulse, pass them to AutoGain::compute with a method and a cancellation, and
 * compare the optional result with factors worked out by hand. A white-noise factor is 0.25118864
 * divided by the measured level, which gives about 0.4351 for a unit impulse.
 */
#include "impulse_edits/AutoGain.h"
#include "core/NoiseGenerator48.h"

#include <gtest/gtest.h>

#include <cmath>

using VantLib::AudioSampleBufferVant;
using VantLib::AutoGain;
using VantLib::BuildCancellation;

namespace
{
constexpr double autoGainRate = 44100.0;

/** numSamples of silence with the given samples set in every channel. */
AudioSampleBufferVant makeImpulse (int numChannels, int numSamples,
                                   std::initializer_list<std::pair<int, float>> set)
{
    AudioSampleBufferVant impulse (numChannels, numSamples, autoGainRate);
    // Samples that the set does not name have to be zero; an empty set then gives pure silence.
    impulse.samples.clear();

    for (int ch = 0; ch < numChannels; ++ch)
        for (const auto& [position, value] : set)
            impulse.samples.setSample (ch, position, value);

    return impulse;
}

/** Uniform noise in [-1, 1) has a level of 1 / sqrt (3). */
const double whiteNoiseGainOfUnitImpulse = 0.25118864 * std::sqrt (3.0);
} // namespace

TEST (NoiseGenerator48, DrawsTheSameBitsAsTheFortyEightBitGeneratorOfJuce)
{
    VantLib::NoiseGenerator48 generator;
    juce::Random reference (0);

    // The default generator has to start in the state that juce::Random has after seed 0. Each
    // draw builds on the state left by the one before, so the first mismatch ends the test.
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ (generator.nextBits(), (std::uint32_t) reference.nextInt()) << k;
}

TEST (NoiseGenerator48, FloatsLieInTheUnitInterval)
{
    VantLib::NoiseGenerator48 generator;
    double sum = 0.0;

    for (int k = 0; k < 100000; ++k)
    {
        const float u = generator.nextFloat();
        ASSERT_GE (u, 0.0f);
        ASSERT_LE (u, 1.0f);
        sum += (double) u;
    }

    // The mean of 100000 uniform draws has a standard error of about 0.0009, so 0.005 leaves more
    // than five of them.
    EXPECT_NEAR (sum / 100000.0, 0.5, 0.005);
}

TEST (AutoGain, FactorByMethod)
{
    struct Case
    {
        const char* name;
        int method;
        AudioSampleBufferVant impulse;
        double expected, tolerance;
    };

    // Silence has no level to divide by, so each method has a fixed answer for it: 100, 16 or 1,
    // and a tolerance of 0 demands exactly that. Halving the impulse to -0.5 halves the level and
    // doubles the factor to about 0.870; the sign plays no part.
    Case cases[] = {
        {"white noise through a unit impulse", AutoGain::rmsWhiteNoise, makeImpulse (1, 1, {{0, 1.0f}}),
         0.4355, 0.001},
        {"white noise through a unit impulse, analytic", AutoGain::rmsWhiteNoise,
         makeImpulse (2, 100, {{0, 1.0f}}), whiteNoiseGainOfUnitImpulse, 0.0015},
        {"white noise through half a unit impulse", AutoGain::rmsWhiteNoise,
         makeImpulse (1, 10, {{3, -0.5f}}), 2.0 * whiteNoiseGainOfUnitImpulse, 0.003},
        {"normalized to a peak of 0.5", AutoGain::normalized, makeImpulse (2, 100, {{7, 0.25f}, {50, -0.5f}}),
         2.0, 1.0e-6},
        {"weighted unit impulse", AutoGain::weighted, makeImpulse (1, 100, {{0, 1.0f}}), 1.7, 1.0e-6},
        {"silence, normalized", AutoGain::normalized, makeImpulse (2, 100, {}), 100.0, 0.0},
        {"silence, white noise", AutoGain::rmsWhiteNoise, makeImpulse (2, 100, {}), 16.0, 0.0},
        {"silence, weighted", AutoGain::weighted, makeImpulse (2, 100, {}), 1.0, 0.0},
        {"loud, normalized, at most 100 times down", AutoGain::normalized,
         makeImpulse (1, 10, {{0, 5000.0f}}), 0.001, 1.0e-7},
        {"method 0 acts as weighted", 0, makeImpulse (1, 100, {{0, 1.0f}}), 1.7, 1.0e-6},
        {"method 7 acts as weighted", 7, makeImpulse (1, 100, {{0, 1.0f}}), 1.7, 1.0e-6},
        {"no channels, white noise measures 1", AutoGain::rmsWhiteNoise,
         AudioSampleBufferVant (0, 0, autoGainRate), 0.25118864, 1.0e-7},
        {"no samples, white noise measures 1", AutoGain::rmsWhiteNoise,
         AudioSampleBufferVant (2, 0, autoGainRate), 0.25118864, 1.0e-7},
    };

    for (auto& c : cases)
    {
        const auto gain = AutoGain::compute (c.impulse, c.method, {});
        // The assertion has to come before the lines that dereference the optional.
        ASSERT_TRUE (gain.has_value()) << c.name;
        EXPECT_TRUE (std::isfinite (*gain)) << c.name;
        EXPECT_NEAR (*gain, c.expected, c.tolerance) << c.name;
    }
}

TEST (AutoGain, WhiteNoiseIsMeasuredOnceTheWholeImpulseRings)
{
    // 2.5 s: the one-second noise block runs three times. A second unit sample at 2.2 s reaches the
    // last run from 0.2 s on, so that run's mean square is (0.2 × 1 + 0.8 × 2) / 3 for uniform
    // noise; two runs would not hear it at all (1 / 3), four runs all through (2 / 3).
    const auto impulse = makeImpulse (1, 110250, {{0, 1.0f}, {97020, 1.0f}});
    const auto gain = AutoGain::compute (impulse, AutoGain::rmsWhiteNoise, {});

    ASSERT_TRUE (gain.has_value());
    // Three runs give about 0.324, two would give 0.435 and four 0.308, so the tolerance of 0.002
    // tells them apart.
    EXPECT_NEAR (*gain, 0.25118864 / std::sqrt (1.8 / 3.0), 0.002);
}

TEST (AutoGain, CancelledWhiteNoiseMeasureGivesNoFactor)
{
    int checks = 0;
    const BuildCancellation cancelled ([&checks] { return ++checks > 3; });

    EXPECT_FALSE (
        AutoGain::compute (makeImpulse (2, 44100, {{0, 1.0f}}), AutoGain::rmsWhiteNoise, cancelled));
    // The callback answers false three times and true on the fourth call. A count of exactly 4
    // shows that the measure polls while it works and stops asking once it is told to cancel.
    EXPECT_EQ (checks, 4);
}
