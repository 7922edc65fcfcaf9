/*
 * Tests the convolution interface for float and double samples, from set-up and status codes to
 * filtered output, the direct path and the factory. prepare takes over the impulse buffer and an
 * optional routing, drops channels that no route uses, renumbers the rest and records a status.
 * Audio then passes through process, either in place or from separate inputs to outputs in the
 * caller's numbering. Helpers build those owned arguments, run a signal in blocks and compare the
 * result with direct convolution. A block that cannot be processed, for example after a failed
 * prepare, must come out silent.
 */
#include "convolution/OptimizedConvolution.h"

#include "DirectConvolution.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <optional>

using namespace VantLib;
using namespace tovi::test;
using TOVICONVOLUTION4::MultiChannelConvolution;

namespace
{
// Serves to state signal and impulse lengths in seconds; it is not passed to the convolution.
constexpr double sampleRate = 48000.0;

// Builds a new buffer for each prepare call, which takes ownership of it. The first channel's
// length sizes the buffer, so the channels must be equally long; an empty list gives a buffer
// without channels or samples.
std::unique_ptr<juce::AudioBuffer<float>> optimizedBufferOf (const Channels& channels)
{
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (
        (int) channels.size(), channels.empty() ? 0 : (int) channels.front().size());

    for (size_t c = 0; c < channels.size(); ++c)
        buffer->copyFrom ((int) c, 0, channels[c].data(), (int) channels[c].size());

    return buffer;
}

// Copies the list, because prepare takes ownership of what it is given while the shared constants
// are used by several tests.
std::unique_ptr<ConvolutionRouting> routingOf (const ConvolutionRouting& routes)
{
    return std::make_unique<ConvolutionRouting> (routes);
}

// Carries the same three fields over into the type that the reference convolution takes, in the
// caller's channel numbering.
std::vector<ReferenceRoute> referenceOf (const ConvolutionRouting& routes)
{
    std::vector<ReferenceRoute> result;

    for (const auto& r : routes)
        result.push_back ({r.input, r.impulseChannel, r.output});

    return result;
}

/** A room-like impulse: noise under an exponential decay, so head, middle and tail all matter. */
Channels decayingImpulse (int channels, int length, unsigned seed)
{
    auto h = whiteNoise (channels, length, seed, 0.1f);

    for (auto& channel : h)
        for (size_t n = 0; n < channel.size(); ++n)
            channel[n] *= (float) std::exp (-(double) n / (0.5 * sampleRate));

    return h;
}

Channels optimizedUnitImpulseAt (int position, int length)
{
    Channels h (1, std::vector<float> ((size_t) length, 0.0f));
    h[0][(size_t) position] = 1.0f;
    return h;
}

/** Runs the in-place form over y in the given block sizes; allocates nothing itself. */
void processInPlace (Convolution<float>& convolution, Channels& y, const std::vector<int>& sizes)
{
    // A plain array on the stack, so that a realtime guard around this call counts the
    // convolution's allocations and not the helper's. y must have no more than maxChannels
    // channels.
    float* channels[TOVICONVOLUTION4::maxChannels];
    int position = 0;

    for (int n : sizes)
    {
        for (size_t c = 0; c < y.size(); ++c)
            channels[c] = y[c].data() + position;

        convolution.process (n, channels, (int) y.size());
        position += n;
    }
}

Channels runInPlace (Convolution<float>& convolution, const Channels& x, const std::vector<int>& sizes)
{
    // Works on a copy, since in-place processing overwrites its input and the caller still needs x
    // for the reference.
    Channels y = x;
    processInPlace (convolution, y, sizes);
    return y;
}

const ConvolutionRouting optimizedTrueStereo{{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}};

/** Positions at the stage borders plus a random spread over the whole signal. */
std::vector<int> checkedPositions (int length, unsigned seed)
{
    auto positions = samplePositions (length, 1100, 150, seed);

    // The positions lie around 1024 and 16384, where the middle and tail begin, around 49152, the
    // length from which a tail exists, and around 96000, the end of a two-second impulse. Those
    // beyond a shorter signal are skipped, as they would index past its end.
    for (int n : {1023, 1024, 1025, 16383, 16384, 16385, 49151, 49152, 95999, 96000, 96001})
        if (n < length)
            positions.push_back (n);

    return positions;
}

// Relative bounds: the RMS error may reach a hundred-thousandth of the output's RMS, and a single
// sample may be off by a ten-thousandth of the peak.
void expectWithinTheAccuracyBounds (const ErrorMeasure& m)
{
    EXPECT_LE (m.rmsError, 1.0e-5 * m.rmsOutput);
    EXPECT_LE (m.maxError, 1.0e-4 * m.peakOutput);
}
} // namespace

TEST (OptimizedConvolution, trueStereoTwoSecondImpulseMatchesDirectConvolutionInRandomBlocks)
{
    const auto h = decayingImpulse (4, (int) (2 * sampleRate), 1);
    // The signal is longer than the 96000 samples of the impulse, so later outputs depend on the
    // impulse in its full length.
    const auto x = whiteNoise (2, (int) (5 * sampleRate), 2);

    std::unique_ptr<Convolution<float>> convolution;
    // Goes through the factory and the base class, so the virtual interface is covered as well as
    // the filter.
    Convolution<float>::create (convolution, Convolution<float>::partitionedType);
    // Set-up must succeed before anything is compared, as a failed one would just give silence.
    ASSERT_TRUE (convolution->prepare (2, 2, optimizedBufferOf (h), routingOf (optimizedTrueStereo), 0));

    const auto y = runInPlace (*convolution, x, blockSizes (0, (int) x[0].size(), 3));
    expectWithinTheAccuracyBounds (measureAgainstDirect (y, x, h, referenceOf (optimizedTrueStereo),
                                                         checkedPositions ((int) x[0].size(), 4)));
}

// The parameter is a fixed block size; random sizes have a test of their own above.
class OptimizedConvolutionFixedBlocks : public ::testing::TestWithParam<int>
{
};

TEST_P (OptimizedConvolutionFixedBlocks, trueStereoTwoSecondImpulseMatchesDirectConvolution)
{
    // One second of noise reaches well into the tail stage (from 16384 samples on).
    const auto h = decayingImpulse (4, (int) (2 * sampleRate), 1);
    // The output ends after 48000 samples, so the second half of the impulse is prepared but
    // cannot be heard here.
    const auto x = whiteNoise (2, (int) sampleRate, 5);

    OptimizedConvolution<float> convolution;
    ASSERT_TRUE (convolution.prepare (2, 2, optimizedBufferOf (h), routingOf (optimizedTrueStereo), 0));

    const auto y = runInPlace (convolution, x, blockSizes (GetParam(), (int) x[0].size()));
    expectWithinTheAccuracyBounds (measureAgainstDirect (y, x, h, referenceOf (optimizedTrueStereo),
                                                         checkedPositions ((int) x[0].size(), 6)));
}

// 63, 64 and 65 lie around the head's partition length of 64, 1 is the smallest block, and 4096
// spans many head partitions at once.
INSTANTIATE_TEST_SUITE_P (BlockSizes, OptimizedConvolutionFixedBlocks,
                          ::testing::Values (1, 63, 64, 65, 4096),
                          [] (const auto& paramInfo) { return "size" + std::to_string (paramInfo.param); });

TEST (OptimizedConvolution, hasNoLatencyAtAnyStage)
{
    struct Case
    {
        int position, length;
    };

    // Each unit sits on the first sample of a stage: 0 for the head, 1024 for the middle and 16384
    // for the tail. That is where a stage has the least time to deliver its result.
    for (const auto& c : {Case{0, 1}, Case{1024, 2048}, Case{16384, 49152}})
    {
        SCOPED_TRACE ("unit at " + std::to_string (c.position));
        OptimizedConvolution<float> convolution;
        ASSERT_TRUE (convolution.prepare (
            1, 1, optimizedBufferOf (optimizedUnitImpulseAt (c.position, c.length)), nullptr, 0));

        // Leaves 2000 samples after the delay to compare.
        const auto x = whiteNoise (1, c.position + 2000, 7);
        const auto y = runInPlace (convolution, x, blockSizes (0, (int) x[0].size(), 8));

        // The only delay allowed is the unit's own position; until then the output must be silent.
        for (size_t n = 0; n < x[0].size(); ++n)
            ASSERT_NEAR (y[0][n], n >= (size_t) c.position ? x[0][n - (size_t) c.position] : 0.0f, 2.0e-6)
                << n;
    }
}

TEST (OptimizedConvolution, plansItsStagesFromTheImpulseLength)
{
    struct Case
    {
        int length;
        std::vector<std::pair<int, int>> segments; // start and length of head, middle, tail
    };

    // One pair per stage that should exist. At 49152 samples the middle shrinks from 48127 to
    // 15360, because the tail takes over from 16384.
    const Case cases[] = {
        {1024, {{0, 1024}}},
        {1025, {{0, 1024}, {1024, 1}}},
        {49151, {{0, 1024}, {1024, 48127}}},
        {49152, {{0, 1024}, {1024, 15360}, {16384, 32768}}},
    };

    const int partitions[] = {64, 512, 8192};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        OptimizedConvolution<float> convolution;
        ASSERT_TRUE (convolution.prepare (1, 1, optimizedBufferOf (whiteNoise (1, c.length, 9)), nullptr, 0));
        const auto* engine = convolution.getEngine();
        const auto& plan = engine->getStagePlan();

        for (size_t s = 0; s < 3; ++s)
        {
            const auto* stage = engine->getStage ((MultiChannelConvolution::StageIndex) s);
            // A stage must exist exactly when the case lists a segment for it, so 1024 samples
            // leave the middle and tail null. The assertion also protects the indexing of segments
            // below.
            ASSERT_EQ (stage != nullptr, s < c.segments.size()) << "stage " << s;

            if (stage != nullptr)
            {
                EXPECT_EQ (plan[s].segmentStart, c.segments[s].first) << "stage " << s;
                EXPECT_EQ (stage->getSegmentLength(), c.segments[s].second) << "stage " << s;
                EXPECT_EQ (stage->getPartitionLength(), partitions[s]);
            }
        }
    }
}

// Several cases contain two faults at once, which fixes which one is reported. Routing entries are
// checked first, in list order, and then the counts of the whole set-up.
TEST (OptimizedConvolution, reportsEverySetUpFaultWithItsStatusInOrder)
{
    struct Case
    {
        const char* what;
        int numInputs, numOutputs, impulseChannels, impulseLength;
        // No value means that prepare gets no routing at all. That differs from an empty list,
        // which routes nothing and so leaves no inputs.
        std::optional<ConvolutionRouting> routing;
        int status;
    };

    using C = OptimizedConvolution<float>;
    // 65 different inputs, one more than allowed, all through impulse channel 0 into output 0.
    // Every entry is within the caller's channel counts, so the limit itself is what fails.
    ConvolutionRouting manyInputs;

    for (int i = 0; i < 65; ++i)
        manyInputs.push_back ({i, 0, 0});

    // A route through an impulse channel that does not exist is no range error: {0, 1, 1} with a
    // single impulse channel still names output 1 but brings it no signal, so the status is that
    // of an unfed output. Entries with a negative field are skipped, and if none remain there are
    // no inputs.
    const Case cases[] = {
        {"true stereo", 2, 2, 4, 100, optimizedTrueStereo, C::statusPrepared},
        {"negative fields are ignored", 1, 1, 1, 100, ConvolutionRouting{{-1, 0, 0}, {0, 0, 0}, {0, 0, -3}},
         C::statusPrepared},
        {"empty routing list", 2, 2, 1, 100, ConvolutionRouting{}, C::statusNoInputs},
        {"only negative entries", 2, 2, 1, 100, ConvolutionRouting{{0, -1, 0}}, C::statusNoInputs},
        {"no inputs", 0, 2, 1, 100, std::nullopt, C::statusNoInputs},
        {"no inputs before no impulse channels", 0, 2, 0, 100, std::nullopt, C::statusNoInputs},
        {"no impulse channels", 2, 2, 0, 100, std::nullopt, C::statusNoImpulseChannels},
        {"no impulse channels before no outputs", 2, 0, 0, 100, std::nullopt, C::statusNoImpulseChannels},
        {"no outputs", 2, 0, 1, 100, std::nullopt, C::statusNoOutputs},
        {"no outputs before no samples", 2, 0, 1, 0, std::nullopt, C::statusNoOutputs},
        {"no impulse samples", 1, 1, 1, 0, std::nullopt, C::statusNoImpulseSamples},
        {"no samples before too many inputs", 65, 65, 1, 0, std::nullopt, C::statusNoImpulseSamples},
        {"too many inputs", 65, 65, 1, 10, std::nullopt, C::statusTooManyInputs},
        {"too many inputs before too many impulse channels", 65, 65, 65, 10, std::nullopt,
         C::statusTooManyInputs},
        {"too many impulse channels", 2, 2, 65, 10, std::nullopt, C::statusTooManyImpulseChannels},
        {"too many outputs", 1, 65, 1, 10, std::nullopt, C::statusTooManyOutputs},
        {"too many outputs before an unfed output", 2, 65, 1, 10, std::nullopt, C::statusTooManyOutputs},
        {"one input, two outputs, no routing", 1, 2, 1, 100, std::nullopt, C::statusOutputNotFed},
        {"route through a missing impulse channel", 1, 2, 1, 100, ConvolutionRouting{{0, 0, 0}, {0, 1, 1}},
         C::statusOutputNotFed},
        {"route through impulse channel 64", 1, 1, 1, 100, ConvolutionRouting{{0, 64, 0}},
         C::statusOutputNotFed},
        {"input out of range", 2, 2, 4, 100, ConvolutionRouting{{0, 0, 0}, {2, 0, 1}},
         C::statusInputOutOfRange},
        {"output out of range", 1, 4, 1, 100, ConvolutionRouting{{0, 0, 7}}, C::statusOutputOutOfRange},
        {"entries are checked in list order", 2, 2, 1, 100, ConvolutionRouting{{0, 0, 5}, {9, 0, 0}},
         C::statusOutputOutOfRange},
        {"routing checks come before the engine checks", 2, 2, 0, 0, ConvolutionRouting{{3, 0, 0}},
         C::statusInputOutOfRange},
        {"more than 64 routed inputs", 65, 1, 1, 10, manyInputs, C::statusTooManyInputs},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OptimizedConvolution<float> convolution;
        // Only the shape of the impulse buffer matters for the status, so its samples are not set.
        const bool prepared = convolution.prepare (
            c.numInputs, c.numOutputs,
            std::make_unique<juce::AudioBuffer<float>> (c.impulseChannels, c.impulseLength),
            c.routing.has_value() ? routingOf (*c.routing) : nullptr, 0);
        EXPECT_EQ (convolution.getStatus(), c.status);
        EXPECT_EQ (prepared, c.status == C::statusPrepared);

        // Whatever the set-up, processing is safe; a failed one gives silence.
        const int channels = std::max ({c.numInputs, c.numOutputs, 1});
        // Starts at 1.0, so that zeros afterwards prove that process wrote them and did not just
        // leave the block alone.
        Channels y ((size_t) channels, std::vector<float> (64, 1.0f));
        std::vector<float*> pointers;

        for (auto& channel : y)
            pointers.push_back (channel.data());

        convolution.process (64, pointers.data(), channels);
        convolution.reset();

        if (! prepared)
        {
            for (const auto& channel : y)
                EXPECT_EQ (channel, std::vector<float> (64, 0.0f));
        }
    }
}

TEST (OptimizedConvolution, anImpulseMissingEntirelyIsReportedAsHavingNoChannels)
{
    OptimizedConvolution<float> convolution;
    // A null impulse takes the same path to a status as a buffer without channels, so callers need
    // not tell the two apart.
    EXPECT_FALSE (convolution.prepare (1, 1, nullptr, nullptr, 0));
    EXPECT_EQ (convolution.getStatus(), OptimizedConvolution<float>::statusNoImpulseChannels);
    EXPECT_EQ (convolution.getImpulse(), nullptr);
}

TEST (OptimizedConvolution, unusedChannelsAreDroppedAndTheRestRenumbered)
{
    // Input 2 through impulse channel 0 to output 5, of 3 inputs and 6 outputs.
    const auto h = whiteNoise (1, 300, 10, 0.2f);
    OptimizedConvolution<float> convolution;
    // After renumbering, input 2 and output 5 are both channel 0 of the engine, while the lists of
    // used channels keep the caller's numbers to map them back.
    ASSERT_TRUE (convolution.prepare (3, 6, optimizedBufferOf (h), routingOf ({{2, 0, 5}}), 0));

    EXPECT_EQ (convolution.getUsedInputs(), std::vector<int>{2});
    EXPECT_EQ (convolution.getUsedOutputs(), std::vector<int>{5});
    EXPECT_EQ (convolution.getUnusedOutputs(), (std::vector<int>{0, 1, 2, 3, 4}));
    // The stored routing is the renumbered one, not the list that was handed in.
    EXPECT_EQ (*convolution.getRouting(), (ConvolutionRouting{{0, 0, 0}}));
    EXPECT_EQ (convolution.getEngine()->getNumInputs(), 1);
    EXPECT_EQ (convolution.getEngine()->getNumOutputs(), 1);

    const auto x = whiteNoise (3, 500, 11);
    // Filled with 3.0, so the outputs without a route pass only if process clears them itself.
    Channels y (6, std::vector<float> (500, 3.0f));
    const float* in[] = {x[0].data(), x[1].data(), x[2].data()};
    std::vector<float*> out;

    for (auto& channel : y)
        out.push_back (channel.data());

    convolution.process (500, in, out.data(), true);

    for (size_t o = 0; o < 5; ++o)
        EXPECT_EQ (y[o], std::vector<float> (500, 0.0f)) << "output " << o;

    // The reference gets just the one input and output in use, so its route is {0, 0, 0} as well.
    const auto m = measureAgainstDirect ({y[5]}, {x[2]}, h, {{0, 0, 0}}, samplePositions (500, 500, 0, 12));
    EXPECT_LE (m.maxError, 1.0e-4 * m.peakOutput);
}

TEST (OptimizedConvolution, trueStereoKeepsEveryChannel)
{
    OptimizedConvolution<float> convolution;
    // All inputs and outputs occur in the routing, so nothing is dropped and the order stays.
    ASSERT_TRUE (convolution.prepare (2, 2, optimizedBufferOf (whiteNoise (4, 100, 13)),
                                      routingOf (optimizedTrueStereo), 0));
    EXPECT_EQ (convolution.getEngine()->getNumInputs(), 2);
    EXPECT_EQ (convolution.getEngine()->getNumOutputs(), 2);
    EXPECT_EQ (convolution.getUsedInputs(), (std::vector<int>{0, 1}));
    EXPECT_EQ (convolution.getUsedOutputs(), (std::vector<int>{0, 1}));
    EXPECT_TRUE (convolution.getUnusedOutputs().empty());
}

TEST (OptimizedConvolution, withoutRoutingEachInputUsesTheMatchingOrLastImpulseChannel)
{
    const auto h = whiteNoise (1, 2000, 14, 0.1f);
    const auto x = whiteNoise (2, 3000, 15);
    OptimizedConvolution<float> convolution;
    // Without a routing, input 0 goes to output 0 and input 1 to output 1. There is a single
    // impulse channel, so input 1 falls back to channel 0, which the reference states as {1, 0,
    // 1}.
    ASSERT_TRUE (convolution.prepare (2, 2, optimizedBufferOf (h), nullptr, 0));

    const auto y = runInPlace (convolution, x, blockSizes (0, 3000, 16));
    const auto m =
        measureAgainstDirect (y, x, h, {{0, 0, 0}, {1, 0, 1}}, samplePositions (3000, 1100, 100, 17));
    expectWithinTheAccuracyBounds (m);
}

TEST (OptimizedConvolution, preparingAgainReplacesListsAndRouting)
{
    OptimizedConvolution<float> convolution;
    ASSERT_TRUE (
        convolution.prepare (3, 6, optimizedBufferOf (whiteNoise (2, 100, 18)), routingOf ({{2, 0, 5}}), 0));
    // The first set-up left input 2, output 5 and five unused outputs behind. Lists that were
    // appended to instead of replaced would still contain them.
    ASSERT_TRUE (convolution.prepare (2, 2, optimizedBufferOf (whiteNoise (2, 100, 19)),
                                      routingOf ({{0, 1, 0}, {1, 0, 1}}), 0));

    EXPECT_EQ (convolution.getUsedInputs(), (std::vector<int>{0, 1}));
    EXPECT_EQ (convolution.getUsedOutputs(), (std::vector<int>{0, 1}));
    EXPECT_TRUE (convolution.getUnusedOutputs().empty());

    // The engine's matrix is indexed by input and impulse channel and holds the output: {0, 1, 0}
    // puts 0 at [0][1], and {1, 0, 1} puts 1 at [1][0].
    auto expected = TOVICONVOLUTION4::makeUnroutedMatrix();
    expected[0][1] = 0;
    expected[1][0] = 1;
    EXPECT_EQ (convolution.getEngine()->getRouting(), expected);
}

TEST (OptimizedConvolution, inPlaceProcessingSilencesABlockOfTheWrongChannelCount)
{
    OptimizedConvolution<float> convolution;
    ASSERT_TRUE (convolution.prepare (2, 2, optimizedBufferOf (whiteNoise (1, 100, 20)), nullptr, 0));

    // One channel too few and one too many for a set-up of two. Neither can be matched to the
    // engine, so the block is silenced and the noise must not pass through unfiltered.
    for (int channels : {1, 3})
    {
        auto y = whiteNoise (channels, 64, 21);
        std::vector<float*> pointers;

        for (auto& channel : y)
            pointers.push_back (channel.data());

        convolution.process (64, pointers.data(), channels);

        for (const auto& channel : y)
            EXPECT_EQ (channel, std::vector<float> (64, 0.0f));
    }
}

TEST (OptimizedConvolution, beforeAnyPrepareTheBlockComesOutSilent)
{
    OptimizedConvolution<float> convolution;
    EXPECT_EQ (convolution.getImpulse(), nullptr);
    EXPECT_EQ (convolution.getType(), 2);
    // Without an engine there is nothing to clear, and the call must simply return.
    convolution.reset();

    auto y = whiteNoise (2, 32, 22);
    float* channels[] = {y[0].data(), y[1].data()};
    // Both channels start as noise, so silence has to be written.
    convolution.process (32, channels, 2);
    EXPECT_EQ (y, Channels (2, std::vector<float> (32, 0.0f)));
}

TEST (OptimizedConvolution, emptyBlocksChangeNothing)
{
    OptimizedConvolution<float> convolution;
    ASSERT_TRUE (convolution.prepare (1, 1, optimizedBufferOf (whiteNoise (1, 100, 23)), nullptr, 0));
    auto y = whiteNoise (1, 8, 24);
    const auto before = y;
    float* channels[] = {y[0].data()};

    // Clearing is requested as well, yet with zero or a negative count no sample may be touched,
    // neither in place nor with separate buffers nor on the direct path.
    for (int n : {0, -1})
    {
        convolution.process (n, channels, 1);
        convolution.process (n, channels, channels, true);
        convolution.addDirect (n, channels, channels, true);
    }

    EXPECT_EQ (y, before);
}

TEST (OptimizedConvolution, directPathFollowsTheRoutingInTheCallersNumbering)
{
    OptimizedConvolution<float> convolution;
    // Inputs 0 and 2 and outputs 3 and 5 are in use, so the engine's numbers differ from the
    // caller's. addDirect must still read and write the caller's channels.
    ASSERT_TRUE (convolution.prepare (3, 6, optimizedBufferOf (whiteNoise (2, 100, 25)),
                                      routingOf ({{2, 0, 5}, {2, 1, 3}, {0, 0, 3}}), 0));

    const auto x = whiteNoise (3, 16, 26);
    Channels y (6, std::vector<float> (16, 1.0f));
    const float* in[] = {x[0].data(), x[1].data(), x[2].data()};
    std::vector<float*> out;

    for (auto& channel : y)
        out.push_back (channel.data());

    // The direct path adds the unfiltered input along each route; the impulse channel plays no
    // part in the sum.
    convolution.addDirect (16, in, out.data(), false);

    for (size_t n = 0; n < 16; ++n)
    {
        EXPECT_FLOAT_EQ (y[5][n], 1.0f + x[2][n]);
        // Two routes end at output 3, so it gets both inputs on top of the 1.0 it held.
        EXPECT_FLOAT_EQ (y[3][n], 1.0f + x[2][n] + x[0][n]);
        // No route leads here and clear is off, so the buffer keeps its value.
        EXPECT_EQ (y[0][n], 1.0f);
    }

    // With clear set, the sums of the first call are wiped before the input is added, and outputs
    // without a route become zero.
    convolution.addDirect (16, in, out.data(), true);

    for (size_t n = 0; n < 16; ++n)
    {
        EXPECT_FLOAT_EQ (y[5][n], x[2][n]);
        EXPECT_EQ (y[0][n], 0.0f);
    }
}

TEST (OptimizedConvolution, directPathWithoutRoutingPairsEachInputWithItsOutput)
{
    OptimizedConvolution<float> convolution;
    ASSERT_TRUE (convolution.prepare (2, 2, optimizedBufferOf (whiteNoise (1, 100, 27)), nullptr, 0));
    const auto x = whiteNoise (2, 16, 28);
    Channels y (2, std::vector<float> (16));
    const float* in[] = {x[0].data(), x[1].data()};
    float* out[] = {y[0].data(), y[1].data()};

    convolution.addDirect (16, in, out, true);
    // Compared exactly: adding a sample to a cleared zero loses nothing.
    EXPECT_EQ (y, x);
}

TEST (OptimizedConvolution, blocksLongerThanTheScratchAreProcessedInPieces)
{
    const auto h = decayingImpulse (1, 20000, 29);
    const auto x = whiteNoise (1, 30000, 30);
    OptimizedConvolution<float> convolution;
    ASSERT_TRUE (convolution.prepare (1, 1, optimizedBufferOf (h), nullptr, 0));

    auto y = x;
    // Made before the guard starts. Both blocks are longer than the internal scratch, so each call
    // has to split its block and carry the filter's history from piece to piece.
    const std::vector<int> sizes{10000, 20000};
    {
        // The inner scope ends the guard before the comparison below, which allocates.
        RealtimeGuard guard;
        processInPlace (convolution, y, sizes);
        EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    }

    expectWithinTheAccuracyBounds (
        measureAgainstDirect (y, x, h, {{0, 0, 0}}, samplePositions (30000, 1100, 150, 31)));
}

TEST (OptimizedConvolution, processingAllocatesNothingForBlocksUpToTheScratchSize)
{
    const auto h = decayingImpulse (4, 60000, 32);
    const auto x = whiteNoise (2, 60000, 33);
    OptimizedConvolution<float> convolution;
    ASSERT_TRUE (convolution.prepare (2, 2, optimizedBufferOf (h), routingOf (optimizedTrueStereo), 0));

    // Holds just one block of 4096; this test looks at allocation, not at the output.
    Channels y (2, std::vector<float> (4096));
    float* out[] = {y[0].data(), y[1].data()};
    const float* in[] = {x[0].data(), x[1].data()};
    auto inPlace = x;
    const auto sizes = blockSizes (0, 60000, 34);

    // Everything the calls need exists by now. What follows covers the in-place form, separate
    // buffers with and without clear, the direct path and reset.
    RealtimeGuard guard;
    processInPlace (convolution, inPlace, sizes);
    convolution.process (4096, in, out, true);
    convolution.process (4096, in, out, false);
    convolution.addDirect (4096, in, out, false);
    convolution.reset();
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
}

TEST (OptimizedConvolution, separateBuffersAddWithoutClear)
{
    const auto h = whiteNoise (4, 3000, 35, 0.05f);
    const auto x = whiteNoise (2, 4000, 36);
    OptimizedConvolution<float> convolution;
    ASSERT_TRUE (convolution.prepare (2, 2, optimizedBufferOf (h), routingOf (optimizedTrueStereo), 0));

    // Starts at 0.5, which must still be there under the filtered signal. It is subtracted below,
    // so that the rest can be held to the usual accuracy bounds.
    Channels y (2, std::vector<float> (4000, 0.5f));
    const float* in[] = {x[0].data(), x[1].data()};
    float* out[] = {y[0].data(), y[1].data()};
    // The whole signal goes in as a single block.
    convolution.process (4000, in, out, false);

    for (auto& channel : y)
        for (auto& v : channel)
            v -= 0.5f;

    expectWithinTheAccuracyBounds (measureAgainstDirect (y, x, h, referenceOf (optimizedTrueStereo),
                                                         samplePositions (4000, 1100, 100, 37)));
}

//==============================================================================
TEST (OptimizedConvolutionDouble, filtersThroughTheFloatEngineAndReportsItsKind)
{
    const auto hFloat = decayingImpulse (4, 60000, 40);
    const auto x = whiteNoise (2, 24000, 41);

    // Filled from the same float values as the reference impulse. The conversion to double is
    // exact, so both sides filter with identical numbers.
    auto impulse = std::make_unique<juce::AudioBuffer<double>> (4, 60000);

    for (int c = 0; c < 4; ++c)
        for (int n = 0; n < 60000; ++n)
            impulse->setSample (c, n, (double) hFloat[(size_t) c][(size_t) n]);

    std::unique_ptr<Convolution<double>> convolution;
    Convolution<double>::create (convolution, Convolution<double>::partitionedType);
    EXPECT_EQ (convolution->getType(), Convolution<double>::partitionedType);
    ASSERT_TRUE (convolution->prepare (2, 2, std::move (impulse), routingOf (optimizedTrueStereo), 0));
    ASSERT_NE (convolution->getImpulse(), nullptr);

    // Both channels are first created from input 0; the next line then gives the second one its
    // own signal.
    std::vector<std::vector<double>> y (2, std::vector<double> (x[0].begin(), x[0].end()));
    y[1].assign (x[1].begin(), x[1].end());
    std::vector<double*> channels (2);
    int position = 0;

    for (int n : blockSizes (0, 24000, 42))
    {
        // process works in place, so the pointers move on past the samples already filtered.
        channels[0] = y[0].data() + position;
        channels[1] = y[1].data() + position;
        convolution->process (n, channels.data(), 2);
        position += n;
    }

    // Narrowed back to float for the reference, whose tolerance is far wider than the rounding
    // this adds.
    Channels yFloat;

    for (const auto& channel : y)
        yFloat.emplace_back (channel.begin(), channel.end());

    expectWithinTheAccuracyBounds (measureAgainstDirect (yFloat, x, hFloat, referenceOf (optimizedTrueStereo),
                                                         samplePositions (24000, 1100, 150, 43)));
}

TEST (OptimizedConvolutionDouble, separateBuffersRoutingAndDirectPathFollowTheFloatKind)
{
    auto impulse = std::make_unique<juce::AudioBuffer<double>> (1, 50);
    // A new AudioBuffer does not set its samples, so it is cleared before the single value is
    // placed.
    impulse->clear();
    impulse->setSample (0, 3, 0.5);

    OptimizedConvolution<double> convolution;
    ASSERT_TRUE (convolution.prepare (3, 6, std::move (impulse), routingOf ({{2, 0, 5}}), 0));

    std::vector<std::vector<double>> x (3, std::vector<double> (20)), y (6, std::vector<double> (20, 2.0));
    // A unit on input 2 makes the expected output the impulse itself: 0.5 at sample 3 and zero
    // elsewhere.
    x[2][0] = 1.0;
    const double* in[] = {x[0].data(), x[1].data(), x[2].data()};
    std::vector<double*> out;

    for (auto& channel : y)
        out.push_back (channel.data());

    convolution.process (20, in, out.data(), true);

    for (size_t n = 0; n < 20; ++n)
    {
        // Output 5 is the only routed one; the other five must lose the 2.0 they started with.
        EXPECT_NEAR (y[5][n], n == 3 ? 0.5 : 0.0, 1.0e-6) << n;

        for (size_t o = 0; o < 5; ++o)
            EXPECT_EQ (y[o][n], 0.0);
    }

    // Adds the unfiltered unit without clearing. Sample 0 was zero after filtering, so it becomes
    // 1.0.
    convolution.addDirect (20, in, out.data(), false);
    EXPECT_NEAR (y[5][0], 1.0, 1.0e-6);
}

TEST (OptimizedConvolutionDouble, failedSetUpsReportTheirStatusAndGiveSilence)
{
    OptimizedConvolution<double> convolution;
    // One input without a routing feeds output 0 and leaves output 1 without a signal.
    EXPECT_FALSE (
        convolution.prepare (1, 2, std::make_unique<juce::AudioBuffer<double>> (1, 10), nullptr, 0));
    // The double variant reports the same status values as the float one, so the constants can be
    // compared across the two.
    EXPECT_EQ (convolution.getStatus(), OptimizedConvolution<float>::statusOutputNotFed);

    std::vector<double> y (16, 1.0);
    double* channels[] = {y.data()};
    convolution.process (16, channels, 1);
    EXPECT_EQ (y, std::vector<double> (16, 0.0));
}

TEST (Convolution, factoryMakesTheTimeDomainKindForTypeOneAndThePartitionedKindOtherwise)
{
    // Type 1 alone selects the time-domain kind. The values 0, 3 and -1 stand for unknown types,
    // which fall back to the partitioned kind like 2 does, so create leaves a usable object for
    // each of them.
    for (int type : {0, 1, 2, 3, -1})
    {
        std::unique_ptr<Convolution<float>> single;
        std::unique_ptr<Convolution<double>> twice;
        Convolution<float>::create (single, type);
        Convolution<double>::create (twice, type);
        const int expected = type == 1 ? 1 : 2;
        EXPECT_EQ (single->getType(), expected) << type;
        EXPECT_EQ (twice->getType(), expected) << type;
    }
}
