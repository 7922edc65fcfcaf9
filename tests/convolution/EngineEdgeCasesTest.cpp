#include "convolution/OptimizedConvolution.h"
#include "platform/ProcessorFeatures.h"

#include "DirectConvolution.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

using namespace VantLib;
using namespace tovi::test;

namespace
{
const ConvolutionRouting edgeTrueStereo{{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}};
const std::vector<ReferenceRoute> edgeTrueStereoReference{{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}};

std::unique_ptr<juce::AudioBuffer<float>> edgeBufferOf (const Channels& channels)
{
    auto buffer =
        std::make_unique<juce::AudioBuffer<float>> ((int) channels.size(), (int) channels[0].size());

    for (size_t c = 0; c < channels.size(); ++c)
        buffer->copyFrom ((int) c, 0, channels[c].data(), (int) channels[c].size());

    return buffer;
}

/** The engine's accuracy bound against the direct convolution, as for every other impulse. */
void expectMatchesDirect (const Channels& y, const Channels& x, const Channels& h)
{
    const auto length = (int) x[0].size();
    auto positions = samplePositions (length, 1100, 200, 5);

    for (int n : {1023, 1024, 1025, 1088, 16383, 16384, 16385, 49151, 49152, 49153})
        if (n < length)
            positions.push_back (n);

    const auto m = measureAgainstDirect (y, x, h, edgeTrueStereoReference, positions);
    EXPECT_LE (m.rmsError, 1.0e-5 * m.rmsOutput);
    EXPECT_LE (m.maxError, 1.0e-4 * m.peakOutput);
}

/** Every path this processor runs, the best last so that later tests keep it. */
std::vector<Platform::VectorPath> pathsToTry()
{
    std::vector<Platform::VectorPath> paths{Platform::VectorPath::sse};

    if (Platform::getBestVectorPath() != Platform::VectorPath::sse)
        paths.push_back (Platform::getBestVectorPath());

    return paths;
}

/** Restores the run's path when a test has forced others. */
struct ScopedVectorPath
{
    ~ScopedVectorPath() { Platform::setVectorPath (original); }
    Platform::VectorPath original = Platform::getVectorPath();
};
} // namespace

TEST (EngineEdgeCases, awkwardImpulseLengthsAndBlockSizesMatchDirectConvolutionOnEveryPath)
{
    // One sample; a head partition and one more; the head segment and one more; the longest
    // impulse without a tail stage and the first with one. Blocks of one sample and of four times
    // the size the wrapper prepares for.
    const int prepared = OptimizedConvolution<float>::defaultMaxBlockSize;
    const ScopedVectorPath restore;

    for (auto path : pathsToTry())
    {
        Platform::setVectorPath (path);

        for (int length : {1, 64, 65, 1024, 1025, 49151, 49152})
            for (int blockSize : {1, 4 * prepared})
            {
                SCOPED_TRACE (std::string (Platform::getVectorPathName (path)) + ", impulse " +
                              std::to_string (length) + ", block " + std::to_string (blockSize));
                const auto h = whiteNoise (4, length, (unsigned) length, 0.1f);
                const auto x = whiteNoise (2, length + 3 * prepared + 100, 7);

                OptimizedConvolution<float> convolution;
                ASSERT_TRUE (convolution.prepare (2, 2, edgeBufferOf (h),
                                                  std::make_unique<ConvolutionRouting> (edgeTrueStereo), 0));
                const auto y = runInBlocks (x, 2, blockSizes (blockSize, (int) x[0].size()),
                                            [&] (int n, const float* const* in, float* const* out)
                                            { convolution.process (n, in, out, true); });
                expectMatchesDirect (y, x, h);
            }
    }
}

TEST (EngineEdgeCases, denormalInputIsTakenAsSilenceAndTheCallersModeIsKept)
{
    // Flush-to-zero and denormals-are-zero hold during every call: input far below the smallest
    // normal float comes out as exact silence instead of costing denormal arithmetic, on every
    // path; signal around it still matches the direct convolution.
    const ScopedVectorPath restore;

    for (auto path : pathsToTry())
    {
        SCOPED_TRACE (Platform::getVectorPathName (path));
        Platform::setVectorPath (path);
        const auto h = whiteNoise (4, 60000, 11, 0.5f);
        auto x = whiteNoise (2, 70000, 12, FLT_MIN);

        OptimizedConvolution<float> convolution;
        ASSERT_TRUE (convolution.prepare (2, 2, edgeBufferOf (h),
                                          std::make_unique<ConvolutionRouting> (edgeTrueStereo), 0));

#if defined(__SSE__) || defined(_M_X64)
        const auto callersMode = _mm_getcsr();
#endif
        auto process = [&] (int n, const float* const* in, float* const* out)
        { convolution.process (n, in, out, true); };
        const auto silence = runInBlocks (x, 2, blockSizes (64, (int) x[0].size()), process);

#if defined(__SSE__) || defined(_M_X64)
        EXPECT_EQ (_mm_getcsr(), callersMode);
#endif

        for (const auto& channel : silence)
            for (float v : channel)
                ASSERT_EQ (v, 0.0f);

        // Noise with a stretch of denormals in the middle, through a fresh engine.
        const auto noise = whiteNoise (2, 70000, 13);

        for (size_t c = 0; c < x.size(); ++c)
            for (size_t n = 0; n < x[c].size(); ++n)
                if (n < 20000 || n >= 40000)
                    x[c][n] = noise[c][n];

        convolution.reset();
        expectMatchesDirect (runInBlocks (x, 2, blockSizes (64, (int) x[0].size()), process), x, h);
    }
}

TEST (EngineEdgeCases, processingAllocatesNothingOnEveryPath)
{
    const ScopedVectorPath restore;

    for (auto path : pathsToTry())
    {
        SCOPED_TRACE (Platform::getVectorPathName (path));
        Platform::setVectorPath (path);
        const auto h = whiteNoise (4, 60000, 21, 0.1f);
        const auto x = whiteNoise (2, 40000, 22);
        OptimizedConvolution<float> convolution;
        ASSERT_TRUE (convolution.prepare (2, 2, edgeBufferOf (h),
                                          std::make_unique<ConvolutionRouting> (edgeTrueStereo), 0));
        Channels y (2, std::vector<float> (x[0].size()));
        const float* in[2];
        float* out[2];
        const auto sizes = blockSizes (0, (int) x[0].size(), 23);

        AllocationCounter counter;
        int position = 0;

        for (int n : sizes)
        {
            for (size_t c = 0; c < 2; ++c)
            {
                in[c] = x[c].data() + position;
                out[c] = y[c].data() + position;
            }

            convolution.process (n, in, out, true);
            position += n;
        }

        EXPECT_EQ (counter.getTotal(), 0);
    }
}
