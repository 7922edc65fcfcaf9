/*
 * Checks the design of windowed-sinc kernels and the partitioned FFT convolution that can run
 * them. The designs are judged by their taps, their returned delay and their gain from a direct
 * DFT; the convolution is judged against a plain time-domain sum, computed in double. Signals come
 * from seeded generators, so a failing sample can be found again. The convolution keeps its
 * history between process calls, which is why it is fed in calls of uneven length and why reset
 * has a test of its own.
 */
#include "oversampling/FrequencyDomainFIRFilter.h"
#include "oversampling/WindowedSinc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

using VantLib::designStageKernel;
using VantLib::designWindowedSinc;
using VantLib::FrequencyDomainFIRFilter;
using VantLib::getStageKernelLength;
using VantLib::SincWindow;

namespace
{
constexpr double pi = 3.141592653589793238;

/** The kernel's gain in dB at f cycles per sample, by a direct DFT. */
template <typename T>
double gainDb (const std::vector<T>& taps, double f)
{
    // At f = 0 the rotation is 1 and the result is the plain sum of the taps, so 0 dB means they
    // add up to 1.
    std::complex<double> sum;

    for (size_t n = 0; n < taps.size(); ++n)
        sum += (double) taps[n] * std::polar (1.0, -2.0 * pi * f * (double) n);

    return 20.0 * std::log10 (std::abs (sum));
}

template <typename T>
std::vector<T> randomSignal (int length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<T> signal ((size_t) length);

    for (auto& x : signal)
        x = (T) uniform (random);

    return signal;
}

/** y[n] = sum h[m] x[n - m], in double. */
template <typename T>
std::vector<double> directConvolution (const std::vector<T>& x, const std::vector<T>& h)
{
    std::vector<double> y (x.size());

    // The bound m <= n treats the signal before its first sample as silence, and the result stops
    // at the input's length, so the tail of the convolution is dropped.
    for (size_t n = 0; n < x.size(); ++n)
        for (size_t m = 0; m < h.size() && m <= n; ++m)
            y[n] += (double) h[m] * (double) x[n - m];

    return y;
}
} // namespace

//==============================================================================
TEST (StageKernel, factorTwoAtFullCutOffIsAHalfBandFilterCentredOnTap64)
{
    const int length = getStageKernelLength (2, 64);
    ASSERT_EQ (length, 128);

    // The fill of -1 proves that tap 0 is actually written as 0 and not merely left alone.
    std::vector<double> taps ((size_t) length, -1.0);
    const int delay = designStageKernel (taps.data(), length, 2, 1.0);

    EXPECT_EQ (delay, 64);
    EXPECT_EQ (taps[0], 0.0) << "an even kernel keeps tap 0 at 0";
    EXPECT_NEAR (taps[64], 0.5, 1e-12) << "the centre of a half-band sinc is 2b";

    // With tap 0 at zero, the other 127 taps lie symmetrically about tap 64: tap 1 pairs with tap
    // 127. Starting at 1 also keeps the index 128 - n inside the kernel.
    for (int n = 1; n < length; ++n)
    {
        if (n != 64)
        {
            ASSERT_LT (std::abs (taps[(size_t) n]), taps[64]) << n;
        }

        ASSERT_NEAR (taps[(size_t) n], taps[(size_t) (128 - n)], 1e-12) << "linear phase about tap 64";

        // At full cut-off b is 0.25 and the sinc at offset m is sin (pi m / 2) / (pi m), which
        // vanishes for m = 2, 4 and so on but not for odd m.
        if (n != 64 && (n - 64) % 2 == 0)
        {
            ASSERT_NEAR (taps[(size_t) n], 0.0, 1e-7) << "a half-band filter is zero at even offsets";
        }
    }

    EXPECT_NEAR (gainDb (taps, 0.0), 0.0, 0.01);
    EXPECT_NEAR (gainDb (taps, 0.25), -6.02, 0.1) << "half gain at the host Nyquist frequency";
}

TEST (StageKernel, passesTheHostBandAndStopsAboveTheCutOff)
{
    // Factor 4, cut-off 0.93 x the host Nyquist: 0.11625 cycles per raised-rate sample.
    const int length = getStageKernelLength (4, 64);
    std::vector<float> taps ((size_t) length);
    const int delay = designStageKernel (taps.data(), length, 4, 0.93);

    EXPECT_EQ (delay, 128);

    // The probes stop at 0.08 and start again at 0.14, leaving out the transition band around the
    // cut-off, where neither limit would hold.
    for (double f : {0.0, 0.01, 0.05, 0.08})
        EXPECT_NEAR (gainDb (taps, f), 0.0, 0.01) << f;

    for (double f : {0.14, 0.2, 0.3, 0.45, 0.5})
        EXPECT_LT (gainDb (taps, f), -70.0) << f;
}

TEST (StageKernel, oddLengthsCentreOnTheMiddleTap)
{
    const int length = getStageKernelLength (3, 85);
    ASSERT_EQ (length, 255);

    std::vector<float> taps ((size_t) length);
    // An odd length has a true middle, (255 - 1) / 2 = 127, so the delay is a whole number of
    // samples without giving up a tap.
    EXPECT_EQ (designStageKernel (taps.data(), length, 3, 0.93), 127);
    EXPECT_NE (taps[0], 0.0f) << "no tap is left out";

    for (int n = 0; n < length; ++n)
        ASSERT_LE (std::abs (taps[(size_t) n]), taps[127]);

    EXPECT_NEAR (gainDb (taps, 0.0), 0.0, 0.01);
}

TEST (StageKernel, lengthsBelowThreeOrBeyondAnIntDesignNothing)
{
    // The products are 0, 2, 2, -128 and one too large for an int; a length of 3 is the smallest
    // accepted.
    EXPECT_EQ (getStageKernelLength (2, 0), 0);
    EXPECT_EQ (getStageKernelLength (1, 2), 0);
    EXPECT_EQ (getStageKernelLength (2, 1), 0);
    EXPECT_EQ (getStageKernelLength (-2, 64), 0);
    EXPECT_EQ (getStageKernelLength (256, std::numeric_limits<int>::max()), 0);
    EXPECT_EQ (getStageKernelLength (1, 3), 3);

    std::vector<float> taps (4, 7.0f);
    EXPECT_EQ (designStageKernel (taps.data(), 2, 1, 0.93), -1);
    EXPECT_EQ (designStageKernel (taps.data(), 0, 2, 0.93), -1);
    // This function reports no result, so the untouched 7s are the sign that it refused the
    // length.
    designWindowedSinc (taps.data(), 2, SincWindow::blackman, 0.25);

    for (float tap : taps)
        EXPECT_EQ (tap, 7.0f) << "nothing written";
}

TEST (WindowedSinc, eachWindowHasItsEndAndCentreValues)
{
    struct Case
    {
        SincWindow window;
        double endValue;
    };

    // A sinc of cut-off 0.1 over 21 taps: the window is the ratio to the bare sinc.
    const int length = 21;
    const double b = 0.1;
    const double bareSincAtEnd = std::sin (2.0 * pi * b * -10.0) / (pi * -10.0);

    for (const auto& c :
         {Case{SincWindow::blackman, 0.0}, Case{SincWindow::hann, 0.0}, Case{SincWindow::hamming, 0.08}})
    {
        std::vector<double> taps ((size_t) length);
        designWindowedSinc (taps.data(), length, c.window, b);

        EXPECT_NEAR (taps[0] / bareSincAtEnd, c.endValue, 1e-6) << (int) c.window;
        EXPECT_NEAR (taps[20], taps[0], 1e-12) << (int) c.window;
        // At offset 0 the sinc takes its limit 2b, here 0.2, and tap 10 is the middle of 21.
        EXPECT_NEAR (taps[10], 2.0 * b, 1e-7) << "the window is 1 at the centre";
    }
}

//==============================================================================
TEST (FrequencyDomainFIRFilter, partitionsFollowTheBlockSizeOfEachFactor)
{
    struct Case
    {
        int factor, taps, blockSize, fftSize, partitions, ringSize;
    };

    // The expected layouts fit partitions = taps / (fftSize - blockSize) + 1 in whole numbers: 128
    // / 384 + 1 = 1, but 256 / 256 + 1 = 2. The ring holds fftSize / blockSize - 1 blocks for each
    // partition, so 3 x 1 in the first case and 1 x 2 in the others.
    for (const auto& c : {Case{2, 128, 128, 512, 1, 3}, Case{4, 256, 256, 512, 2, 2},
                          Case{8, 512, 512, 1024, 2, 2}, Case{16, 1024, 1024, 2048, 2, 2}})
    {
        // Zero taps will do, since just the layout is looked at and no audio is run.
        std::vector<float> taps ((size_t) c.taps, 0.0f);
        FrequencyDomainFIRFilter<float> filter (taps.data(), c.taps, 64 * c.factor, 2);

        EXPECT_EQ (filter.getPartitionBlockSize(), c.blockSize) << c.factor;
        EXPECT_EQ (filter.getFftSize(), c.fftSize) << c.factor;
        EXPECT_EQ (filter.getNumPartitions(), c.partitions) << c.factor;
        EXPECT_EQ (filter.getRingSize(), c.ringSize) << c.factor;
    }

    std::vector<float> taps (10, 0.0f);
    EXPECT_EQ (FrequencyDomainFIRFilter<float> (taps.data(), 10, 100, 1).getPartitionBlockSize(), 128)
        << "rounded up to a power of two";
}

namespace
{
struct ConvolutionCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    int numTaps;
    int blockSize;
};

class FrequencyDomainFIRFilterConvolution : public ::testing::TestWithParam<ConvolutionCase>
{
};

/** Runs the filter over two channels in calls of varying length and compares with the direct
    convolution of each channel. */
template <typename T>
void expectDirectConvolution (const ConvolutionCase& c, double tolerance)
{
    const int length = 2000;
    const auto taps = randomSignal<T> (c.numTaps, 1);
    const std::vector<std::vector<T>> inputs{randomSignal<T> (length, 2), randomSignal<T> (length, 3)};

    FrequencyDomainFIRFilter<T> filter (taps.data(), c.numTaps, c.blockSize, 2);
    // The filter works in place on this copy, while inputs stays intact for the reference
    // convolution.
    auto outputs = inputs;
    T* channels[] = {outputs[0].data(), outputs[1].data()};
    // The calls range from one sample through parts of a block to several blocks and a remainder,
    // so block boundaries fall at changing places within them. The list repeats until the signal
    // is used up, with the last call cut to fit: for a block size of 512 the fourth call shrinks
    // from 1541 to 1480.
    const int callLengths[] = {1, 7, c.blockSize, 3 * c.blockSize + 5, 2, c.blockSize - 1, 300};

    for (int start = 0, call = 0; start < length; ++call)
    {
        const int n = std::min (callLengths[call % 7], length - start);
        const juce::dsp::AudioBlock<T> block (channels, 2, (size_t) start, (size_t) n);
        filter.process (block, block);
        start += n;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto expected = directConvolution (inputs[(size_t) ch], taps);

        // Output and reference are compared at the same index, so the filter may add no delay of
        // its own.
        for (int n = 0; n < length; ++n)
            ASSERT_NEAR ((double) outputs[(size_t) ch][(size_t) n], expected[(size_t) n], tolerance)
                << "channel " << ch << " sample " << n;
    }
}
} // namespace

TEST_P (FrequencyDomainFIRFilterConvolution, equalsTheDirectConvolutionInCallsOfAnyLength)
{
    expectDirectConvolution<float> (GetParam(), 2e-4);
    expectDirectConvolution<double> (GetParam(), 2e-4);
}

// The 768 taps are exactly twice the 512 - 128 = 384 of a partition at block size 128, the edge
// case with no remainder. With 1500 taps, just the last 501 of the 2000 outputs draw on the whole
// kernel.
INSTANTIATE_TEST_SUITE_P (Kernels, FrequencyDomainFIRFilterConvolution,
                          ::testing::Values (ConvolutionCase{"shortKernelThreeBlocksPerPartition", 100, 128},
                                             ConvolutionCase{"severalPartitionsOfThreeBlocks", 900, 64},
                                             ConvolutionCase{"kernelFillingWholePartitions", 768, 128},
                                             ConvolutionCase{"severalPartitionsOfOneBlock", 700, 256},
                                             ConvolutionCase{"kernelLongerThanTheSignalPart", 1500, 512}),
                          [] (const ::testing::TestParamInfo<ConvolutionCase>& paramInfo)
                          { return std::string (paramInfo.param.name); });

TEST (FrequencyDomainFIRFilter, resetClearsTheHistory)
{
    const auto taps = randomSignal<float> (300, 4);
    FrequencyDomainFIRFilter<float> filter (taps.data(), 300, 128, 1);

    auto noise = randomSignal<float> (500, 5);
    float* channel = noise.data();
    // The noise leaves both input history and pending output behind for the reset to clear.
    filter.process (juce::dsp::AudioBlock<float> (&channel, 1, 500),
                    juce::dsp::AudioBlock<float> (&channel, 1, 500));
    filter.reset();

    std::vector<float> impulse (400, 0.0f);
    impulse[0] = 1.0f;
    channel = impulse.data();
    filter.process (juce::dsp::AudioBlock<float> (&channel, 1, 400),
                    juce::dsp::AudioBlock<float> (&channel, 1, 400));

    // The response to a unit impulse is the kernel itself. The 100 samples after its 300 taps must
    // be silent, which exposes leftover noise as well as a tail wrapped round by the FFT.
    for (int n = 0; n < 400; ++n)
        ASSERT_NEAR (impulse[(size_t) n], n < 300 ? taps[(size_t) n] : 0.0f, 1e-5f) << n;
}
