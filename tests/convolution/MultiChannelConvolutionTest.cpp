/*
 * Checks a convolution engine that splits an impulse into up to three stages with growing
 * partition lengths and routes inputs through impulse channels to outputs. A helper turns a list
 * of routes into the engine's matrix, prepares the engine and feeds it a signal block by block.
 * Most results are compared with a direct sum or a delayed copy of the input, so mistakes at stage
 * borders, in routing or in block handling show up as sample differences. The engine keeps signal
 * history between process calls, so independent runs need a new engine or a reset.
 */
#include "convolution/MultiChannelConvolution.h"

#include "DirectConvolution.h"
#include "support/RealtimeGuard.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace TOVICONVOLUTION4;
using namespace tovi::test;

namespace
{
// Owns one prepared engine and keeps it between runs, so a second run continues from the history
// of the first unless the engine is reset.
struct Engine
{
    // The impulse needs at least one channel, and its channels must be equally long, because the
    // length handed to prepare is that of the first one.
    Engine (int numInputs, const Channels& impulse, int numOutputs, const std::vector<ReferenceRoute>& routes)
    {
        auto matrix = makeUnroutedMatrix();

        // The matrix is indexed by input and impulse channel and holds the output. One such pair
        // can therefore feed a single output, and a later route with the same pair would replace
        // the earlier one.
        for (const auto& r : routes)
            matrix[(size_t) r.input][(size_t) r.impulseChannel] = r.output;

        std::vector<const float*> channels;

        for (const auto& channel : impulse)
            channels.push_back (channel.data());

        engine.prepare (numInputs, (int) impulse.size(), numOutputs, matrix, channels.data(),
                        (int) impulse.front().size());
    }

    // Without clear, process adds to what the output buffers hold; the default of true makes each
    // block overwrite them.
    Channels run (const Channels& x, int numOutputs, const std::vector<int>& sizes, bool clear = true)
    {
        return runInBlocks (x, numOutputs, sizes,
                            [&] (int n, const float* const* in, float* const* out)
                            { engine.process (clear, n, in, out); });
    }

    MultiChannelConvolution engine;
};

// Convolving with this impulse delays the signal by position samples and changes nothing else. The
// position must lie below the length.
Channels unitImpulseAt (int position, int length)
{
    Channels h (1, std::vector<float> ((size_t) length, 0.0f));
    h[0][(size_t) position] = 1.0f;
    return h;
}

const std::vector<ReferenceRoute> monoRoute{{0, 0, 0}};
// Each entry is input, impulse channel, output: input 0 reaches outputs 0 and 1 through channels 0
// and 1, and input 1 reaches them through channels 2 and 3.
const std::vector<ReferenceRoute> multiChannelTrueStereo{{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}};
} // namespace

TEST (MultiChannelConvolution, stagePlanFollowsTheImpulseLength)
{
    struct Case
    {
        int length;
        bool middle, tail;
        int headLength, middleLength, tailLength;
    };

    // The head takes the first 1024 samples and the middle starts at the 1025th. The tail appears
    // from 49152 samples on and starts at 16384, which shortens the middle from 48127 samples to
    // 16384 - 1024 = 15360. The tail then holds the rest, for example 480000 - 16384 = 463616.
    const Case cases[] = {
        {1, false, false, 1, 0, 0},
        {1000, false, false, 1000, 0, 0},
        {1024, false, false, 1024, 0, 0},
        {1025, true, false, 1024, 1, 0},
        {49151, true, false, 1024, 48127, 0},
        {49152, true, true, 1024, 15360, 32768},
        {480000, true, true, 1024, 15360, 463616},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto plan = MultiChannelConvolution::planStages (c.length);
        const auto& head = plan[MultiChannelConvolution::headStage];
        const auto& middle = plan[MultiChannelConvolution::middleStage];
        const auto& tail = plan[MultiChannelConvolution::tailStage];

        EXPECT_TRUE (head.enabled);
        // In each stage two to the power of the exponent is twice the partition: 2^7 = 128 for 64,
        // 2^10 = 1024 for 512 and 2^14 = 16384 for 8192.
        EXPECT_EQ (head.exponent, 7);
        EXPECT_EQ (head.partition, 64);
        EXPECT_EQ (head.segmentStart, 0);
        EXPECT_EQ (head.segmentLength, c.headLength);

        EXPECT_EQ (middle.enabled, c.middle);
        EXPECT_EQ (tail.enabled, c.tail);

        // Start and length are compared just for stages that the case expects to be enabled.
        if (c.middle)
        {
            EXPECT_EQ (middle.exponent, 10);
            EXPECT_EQ (middle.partition, 512);
            EXPECT_EQ (middle.segmentStart, 1024);
            EXPECT_EQ (middle.segmentLength, c.middleLength);
        }

        if (c.tail)
        {
            EXPECT_EQ (tail.exponent, 14);
            EXPECT_EQ (tail.partition, 8192);
            EXPECT_EQ (tail.segmentStart, 16384);
            EXPECT_EQ (tail.segmentLength, c.tailLength);
        }
    }
}

TEST (MultiChannelConvolution, aUnitAtAnyImpulseSampleDelaysByExactlyThatMuch)
{
    struct Case
    {
        int position, length;
    };

    // Head, middle and tail; the stage borders; impulses with and without a tail.
    const Case cases[] = {{0, 1},       {0, 50000},    {37, 1024},     {1023, 1024},   {1024, 1025},
                          {1024, 3000}, {5000, 49151}, {16383, 49152}, {16384, 49152}, {30000, 49152}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("unit at " + std::to_string (c.position) + " of " + std::to_string (c.length));
        Engine engine (1, unitImpulseAt (c.position, c.length), 1, monoRoute);
        // The signal outlasts the delay by 3000 samples, so that many delayed samples are compared
        // even for the latest unit.
        const auto x = whiteNoise (1, c.position + 3000, 3);
        const auto y = engine.run (x, 1, blockSizes (0, (int) x[0].size()));

        for (size_t n = 0; n < x[0].size(); ++n)
        {
            // Before the unit's position the output must be silent; from there on it is the input
            // shifted by exactly that position. A stage that answered one partition late would
            // fail at its first sample.
            const float expected = n >= (size_t) c.position ? x[0][n - (size_t) c.position] : 0.0f;
            ASSERT_NEAR (y[0][n], expected, 2.0e-6) << "sample " << n;
        }
    }
}

// The parameter is the block size handed to blockSizes.
class MultiChannelConvolutionBlocks : public ::testing::TestWithParam<int>
{
};

TEST_P (MultiChannelConvolutionBlocks, matchesDirectConvolution)
{
    // Head, middle and tail present; 3 inputs and 3 outputs so that a single transform is used
    // beside a paired one; two routes meet on output 1.
    const std::vector<ReferenceRoute> routes{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {2, 0, 1}};
    const auto h = whiteNoise (3, 50000, 11, 0.05f);
    // At 24000 samples the signal runs past 16384, where the tail stage begins to contribute.
    const auto x = whiteNoise (3, 24000, 12);

    Engine engine (3, h, 3, routes);
    const auto y = engine.run (x, 3, blockSizes (GetParam(), 24000));
    const auto m = measureAgainstDirect (y, x, h, routes, samplePositions (24000, 1100, 200, 13));

    // Both bounds are relative to the output itself, so they hold at whatever level the noise has.
    // The first limits the overall error, the second a single bad sample that the average would
    // hide.
    EXPECT_LE (m.rmsError, 1.0e-5 * m.rmsOutput);
    EXPECT_LE (m.maxError, 1.0e-4 * m.peakOutput);
}

// 0 stands for random block sizes from 1 to 4096.
INSTANTIATE_TEST_SUITE_P (BlockSizes, MultiChannelConvolutionBlocks,
                          ::testing::Values (0, 1, 63, 64, 65, 4096),
                          [] (const auto& paramInfo) {
                              // Each parameter needs a distinct test name made of letters and
                              // digits, so 0 becomes "random" and 64 becomes "fixed64".
                              return paramInfo.param == 0 ? std::string ("random")
                                                          : "fixed" + std::to_string (paramInfo.param);
                          });

TEST (MultiChannelConvolution, everyRoutingShapeOfAnOutputPairMatchesDirectConvolution)
{
    struct Case
    {
        const char* name;
        int numInputs, numImpulseChannels, numOutputs;
        std::vector<ReferenceRoute> routes;
    };

    // Outputs are summed in pairs: inputs feeding both outputs of a pair, only one of them, one
    // output through two impulse channels, a pair with one silent output and a last single output.
    const Case cases[] = {
        {"true stereo", 2, 4, 2, multiChannelTrueStereo},
        {"one input into both outputs, one of them twice",
         2,
         3,
         2,
         {{0, 0, 0}, {0, 1, 1}, {0, 2, 0}, {1, 1, 1}}},
        {"each output its own input", 2, 2, 2, {{0, 1, 1}, {1, 0, 0}}},
        {"first output of the pair silent", 2, 2, 3, {{0, 0, 1}, {1, 1, 1}, {0, 1, 2}, {1, 0, 2}}},
        {"mono into three outputs", 1, 3, 3, {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Head, middle and tail all present.
        const auto h = whiteNoise (c.numImpulseChannels, 50000, 71, 0.05f);
        // Longer than 16384 samples, so every stage contributes to the output before the signal
        // ends.
        const auto x = whiteNoise (c.numInputs, 20000, 72);

        Engine engine (c.numInputs, h, c.numOutputs, c.routes);
        const auto y = engine.run (x, c.numOutputs, blockSizes (0, 20000, 73));
        const auto m = measureAgainstDirect (y, x, h, c.routes, samplePositions (20000, 1100, 150, 74));

        EXPECT_LE (m.rmsError, 1.0e-5 * m.rmsOutput);
        EXPECT_LE (m.maxError, 1.0e-4 * m.peakOutput);
    }
}

TEST (MultiChannelConvolution, aTenSecondTrueStereoImpulseMatchesDirectConvolutionThroughItsWholeTail)
{
    // Sparse impulses, so that the reference stays cheap while the output runs through every
    // partition of every stage; the signal is longer than the impulse.
    constexpr int impulseLength = 480000, signalLength = 500000;
    std::mt19937 random (81);
    // Positions are drawn from the whole impulse, both ends included.
    std::uniform_int_distribution<int> position (0, impulseLength - 1);
    std::uniform_real_distribution<float> amplitude (-0.5f, 0.5f);
    Channels h (4, std::vector<float> ((size_t) impulseLength, 0.0f));
    std::vector<std::vector<int>> taps (4);

    for (size_t j = 0; j < h.size(); ++j)
    {
        // The first and last sample are set in every channel, so the start of the head and the
        // very end of the tail are exercised whatever the random positions are.
        taps[j] = {0, impulseLength - 1};

        for (int t = 0; t < 48; ++t)
            taps[j].push_back (position (random));

        for (int m : taps[j])
            h[j][(size_t) m] = amplitude (random);
    }

    for (auto& channelTaps : taps)
    {
        // Random positions can coincide. The impulse holds one value per position, so a tap listed
        // twice would be counted twice in the reference sum and once by the engine.
        std::sort (channelTaps.begin(), channelTaps.end());
        channelTaps.erase (std::unique (channelTaps.begin(), channelTaps.end()), channelTaps.end());
    }

    const auto x = whiteNoise (2, signalLength, 82);

    for (const int blockSize : {64, 256, 1024, 0})
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize));
        // A new engine for each block size keeps the history of the previous run out of this one.
        Engine engine (2, h, 2, multiChannelTrueStereo);
        const auto y = engine.run (x, 2, blockSizes (blockSize, signalLength, 83));
        double worst = 0.0, peak = 0.0;

        for (size_t o = 0; o < 2; ++o)
            for (int n = 0; n < signalLength; n += 997)
            {
                double expected = 0.0;

                for (const auto& route : multiChannelTrueStereo)
                    if ((size_t) route.output == o)
                        for (int m : taps[(size_t) route.impulseChannel])
                            if (m <= n)
                                expected += (double) h[(size_t) route.impulseChannel][(size_t) m] *
                                            (double) x[(size_t) route.input][(size_t) (n - m)];

                worst = std::max (worst, std::abs ((double) y[o][(size_t) n] - expected));
                peak = std::max (peak, std::abs (expected));
            }

        // The error is measured against the largest expected value of both outputs together.
        EXPECT_LE (worst, 1.0e-4 * peak);
    }
}

TEST (MultiChannelConvolution, withoutClearTheOutputIsAddedToWhatTheBuffersHold)
{
    const auto h = whiteNoise (4, 3000, 21, 0.1f);
    const auto x = whiteNoise (2, 5000, 22);
    const auto sizes = blockSizes (0, 5000);

    // This run gives the plain filtered signal. The second engine gets the same input in the same
    // blocks, so the two results may differ just by what its buffers held before.
    Engine cleared (2, h, 2, multiChannelTrueStereo);
    const auto y = cleared.run (x, 2, sizes, true);

    Engine adding (2, h, 2, multiChannelTrueStereo);
    Channels z (2, std::vector<float> (5000));
    std::vector<const float*> in (2);
    std::vector<float*> out (2);
    int position = 0;

    for (size_t c = 0; c < 2; ++c)
        std::fill (z[c].begin(), z[c].end(), 0.25f * (float) (c + 1));

    for (int n : sizes)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            // The engine sees each block from its first sample, so both pointers advance by what
            // has been processed so far.
            in[c] = x[c].data() + position;
            out[c] = z[c].data() + position;
        }

        adding.engine.process (false, n, in.data(), out.data());
        position += n;
    }

    for (size_t c = 0; c < 2; ++c)
        for (size_t n = 0; n < 5000; ++n)
            ASSERT_NEAR (z[c][n], y[c][n] + 0.25f * (float) (c + 1), 1.0e-5) << c << " " << n;
}

TEST (MultiChannelConvolution, afterResetTheOutputIsThatOfAFreshEngine)
{
    const auto h = whiteNoise (1, 20000, 31, 0.05f);
    const auto first = whiteNoise (1, 7000, 32);
    const auto second = whiteNoise (1, 9000, 33);

    Engine engine (1, h, 1, monoRoute);
    // The result is dropped; the run serves to fill the engine with history. Any of it that
    // survived the reset would be added to the second output, while the reference knows the second
    // signal alone.
    engine.run (first, 1, blockSizes (0, 7000, 4));
    engine.engine.reset();
    const auto y = engine.run (second, 1, blockSizes (0, 9000, 5));

    const auto m = measureAgainstDirect (y, second, h, monoRoute, samplePositions (9000, 1100, 200, 34));
    EXPECT_LE (m.rmsError, 1.0e-5 * m.rmsOutput);
    EXPECT_LE (m.maxError, 1.0e-4 * m.peakOutput);
}

TEST (MultiChannelConvolution, partitionsCoverTheSegmentWithTheLastOneZeroPadded)
{
    const auto h = whiteNoise (1, 1000, 41);
    Engine engine (1, h, 1, monoRoute);
    // 1000 samples need 15 full partitions of 64, which cover 960, and a sixteenth with the
    // remaining 40 samples and 24 zeros. No middle stage exists, as the length does not exceed
    // 1024.
    EXPECT_EQ (engine.engine.getStage (MultiChannelConvolution::headStage)->getPartitionCount(), 16);
    EXPECT_EQ (engine.engine.getStage (MultiChannelConvolution::middleStage), nullptr);

    const auto x = whiteNoise (1, 2500, 42);
    const auto y = engine.run (x, 1, blockSizes (0, 2500));
    const auto m = measureAgainstDirect (y, x, h, monoRoute, samplePositions (2500, 2500, 0, 43));
    // A last partition with leftovers instead of zeros would add echoes beyond the impulse's end
    // and exceed this bound.
    EXPECT_LE (m.maxError, 1.0e-4 * m.peakOutput);
}

TEST (MultiChannelConvolution, stagesTakeTheirBuffersInOrderUnderDescriptiveNames)
{
    // 100 samples make two partitions of 64, hence the entries b:0 and b:1 below.
    Engine engine (1, whiteNoise (1, 100, 51), 1, monoRoute);
    const auto* head = engine.engine.getStage (MultiChannelConvolution::headStage);
    auto allocations = head->getMemory().getAllocations();
    // The records come newest first; reversing them gives the order in which the buffers were
    // taken.
    std::reverse (allocations.begin(), allocations.end());

    // The names are compared character by character, so the unusual spellings and spacing are part
    // of what is fixed here. A change to a name, a size or the order of allocation breaks the
    // test.
    const std::vector<std::string> expected{"Basis 7 Workarea, Singles: 128",
                                            "Basis 7 Sintable, Singles: 128",
                                            "Basis 7Channel: 0 Inputbuffer, Singles: 256 Channel0",
                                            "Basis 7Channel: 0 InConvertbuffer, Singles: 256 Channel0",
                                            "Basis 7Channel: 0 workbuffer, Singles: 256 Channel0",
                                            "Basis 7Channel: 0 Outputbuffer1, Singles: 256 Channel0",
                                            "Basis 7Channel: 0 Outputbuffer2, Singles: 256 Channel0",
                                            "Basis 7Channel: 0 OutConverbuffer, Singles: 256 Channel0",
                                            "SB ch:0 b:0",
                                            "SB ch:0 b:1",
                                            "SB ch:0 b:0",
                                            "SB ch:0 b:1"};

    // Stops here on a mismatch, because the loop below indexes both lists with the same counter.
    ASSERT_EQ (allocations.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (allocations[i].name, expected[i]);
}

TEST (MultiChannelConvolution, processingAllocatesNothing)
{
    const auto h = whiteNoise (4, 60000, 61, 0.01f);
    const auto x = whiteNoise (2, 40000, 62);
    Engine engine (2, h, 2, multiChannelTrueStereo);
    Channels y (2, std::vector<float> (40000));
    std::vector<const float*> in (2);
    std::vector<float*> out (2);
    // Block sizes, pointers and output buffers are all made before the guard, so that the test's
    // own allocations are not counted against the engine.
    const auto sizes = blockSizes (0, 40000, 63);

    RealtimeGuard guard;
    int position = 0;

    for (int n : sizes)
    {
        for (size_t c = 0; c < 2; ++c)
        {
            in[c] = x[c].data() + position;
            out[c] = y[c].data() + position;
        }

        engine.engine.process (true, n, in.data(), out.data());
        position += n;
    }

    // The reset runs while the guard is alive, so it must not allocate either.
    engine.engine.reset();
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
}
