/*
 * Checks the sample rate converter through its block interface: where an impulse lands, how many
 * samples come out, what invalid rates do and what clear removes. Tests that look at the signal
 * collect it with convert, which feeds blocks and then silence, and find the impulse with
 * peakIndex. The others call process directly and look at the count it returns.
 */
#include "platform/Resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using VantLib::Platform::Resampler;

namespace
{
/** Drives a converter the way the impulse code does: blocks of at most `block` samples, zeros
    after the input, until `wanted` output samples are collected. */
std::vector<double> convert (Resampler& r, const std::vector<double>& input, size_t wanted, int block = 1024)
{
    std::vector<double> out, zeros ((size_t) block, 0.0);
    size_t pos = 0;

    // The guard bounds the number of calls, so a converter that returns no samples ends the loop
    // with a short result instead of hanging the test.
    for (int guard = 0; out.size() < wanted && guard < 100000; ++guard)
    {
        // The last input block may be shorter: 4777 samples in blocks of 100 give 47 full blocks
        // and one of 77. After that come full blocks of zeros, which push the filter's remainder
        // out.
        const auto n =
            (int) std::min<size_t> ((size_t) block, pos < input.size() ? input.size() - pos : (size_t) block);
        const double* in = pos < input.size() ? input.data() + pos : zeros.data();
        pos += (size_t) n;

        const double* produced = nullptr;
        const int made = r.process (in, n, produced);
        // Copied before the next call to process, and cut so that the result never grows beyond
        // the wanted length.
        out.insert (out.end(), produced, produced + std::min<size_t> ((size_t) made, wanted - out.size()));
    }

    return out;
}

// Compares magnitudes, so a negative peak counts too. The first of equal peaks wins, and an empty
// vector gives 0.
size_t peakIndex (const std::vector<double>& v)
{
    size_t best = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (std::abs (v[i]) > std::abs (v[best]))
            best = i;
    return best;
}
} // namespace

TEST (Resampler, unitImpulsePeaksWhereTheTargetRateMapsItWithoutAddedDelay)
{
    struct Case
    {
        double source, target;
        int position;
        int block;
    };
    const Case cases[] = {{44100.0, 48000.0, 0, 1024},    {44100.0, 48000.0, 1000, 1024},
                          {48000.0, 44100.0, 5000, 1024}, {96000.0, 44100.0, 3333, 512},
                          {22050.0, 96000.0, 777, 100},   {48000.0, 48000.0, 250, 1024}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.source) + " -> " + std::to_string (c.target) + " at " +
                      std::to_string (c.position));
        Resampler r (c.source, c.target, c.block);
        ASSERT_TRUE (r.isValid());

        std::vector<double> input ((size_t) c.position + 4000, 0.0);
        input[(size_t) c.position] = 1.0;

        // Position 1000 from 44100 to 48000 is 1088.4, so the peak is expected at 1088, give or
        // take one sample.
        const auto expected = std::llround (c.position * c.target / c.source);
        const auto out = convert (r, input, (size_t) expected + 2000, c.block);
        EXPECT_NEAR ((double) peakIndex (out), (double) expected, 1.0);
    }
}

TEST (Resampler, producesTheTargetRatesNumberOfSamplesOverALongRun)
{
    Resampler r (44100.0, 48000.0, 1024);
    std::vector<double> block (1024, 0.25);
    long total = 0;

    for (int i = 0; i < 441; ++i) // 451584 input samples
    {
        const double* out = nullptr;
        total += r.process (block.data(), 1024, out);
    }

    // What is still inside the filter stays behind, a few hundred samples at most.
    const double expected = 441.0 * 1024.0 * 48000.0 / 44100.0;
    // The expected total is 491520. The converter may not invent samples, so the upper limit is
    // tight, while the lower one leaves room for the filter's delay.
    EXPECT_LE ((double) total, expected + 1.0);
    EXPECT_GT ((double) total, expected - 2000.0);
}

TEST (Resampler, invalidRatesGiveAConverterThatProducesNothing)
{
    const double bad[] = {0.0, -44100.0, std::nan (""), INFINITY};
    std::vector<double> block (64, 1.0);

    for (double rate : bad)
    {
        // Each bad rate is tried on both sides, paired with a valid one.
        for (auto [source, target] : {std::pair{rate, 48000.0}, std::pair{48000.0, rate}})
        {
            Resampler r (source, target, 64);
            EXPECT_FALSE (r.isValid());
            const double* out = nullptr;
            EXPECT_EQ (r.process (block.data(), 64, out), 0);
        }
    }
}

TEST (Resampler, clearForgetsEarlierInput)
{
    Resampler r (48000.0, 44100.0, 1024);
    std::vector<double> noise (1024);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::sin ((double) i * 0.7) * 0.9;

    const double* out = nullptr;
    r.process (noise.data(), 1024, out);
    r.clear();

    std::vector<double> input (3000, 0.0);
    input[500] = 1.0;
    const auto converted = convert (r, input, 2500);
    EXPECT_NEAR ((double) peakIndex (converted), std::round (500.0 * 44100.0 / 48000.0), 1.0);
    // The impulse comes out near sample 459, so the first sample is silent unless some of the sine
    // survived clear.
    EXPECT_LT (std::abs (converted[0]), 1.0e-6);
}
