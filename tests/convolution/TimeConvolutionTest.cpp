/*
 * Compares a time-domain convolver with a reference sum worked out directly in double precision,
 * for float and double alike. A test builds kernels and noise signals, hands the kernel to
 * prepare, runs process in one or more blocks and then checks the output against directAt, a
 * second convolver or fixed values. Since process can work in place, tests that need the original
 * input copy it first. The convolver keeps past input between calls, so blocks have to be fed in
 * signal order, and reset forgets that past.
 */
#include "convolution/TimeConvolution.h"

#include "DirectConvolution.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

using VantLib::TimeConvolution;
using namespace tovi::test;

namespace
{
// The first channel sets the length of the buffer, so it has to be the longest and the outer list
// must not be empty. Channels of 11 and 3 taps give a 2 x 11 buffer whose second channel ends in
// eight zeros.
template <typename T>
std::unique_ptr<juce::AudioBuffer<T>> kernelOf (const std::vector<std::vector<double>>& channels)
{
    auto buffer =
        std::make_unique<juce::AudioBuffer<T>> ((int) channels.size(), (int) channels.front().size());
    buffer->clear(); // shorter channels end in zeros

    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < channels[c].size(); ++i)
            buffer->setSample ((int) c, (int) i, (T) channels[c][i]);

    return buffer;
}

// Samples become T here, before a test copies its input, so the convolver and directAt read the
// same values and the conversion adds nothing to the measured error.
template <typename T>
std::vector<std::vector<T>> signalOf (int channels, int length, unsigned seed)
{
    const auto noise = whiteNoise (channels, length, seed);
    std::vector<std::vector<T>> result;

    for (const auto& channel : noise)
        result.emplace_back (channel.begin(), channel.end());

    return result;
}

/** Runs the in-place form over the signal in the given block sizes. */
template <typename T>
void processInBlocks (TimeConvolution<T>& convolution, std::vector<std::vector<T>>& signal,
                      const std::vector<int>& sizes)
{
    // A fixed array keeps this helper free of heap use, which the allocation test relies on
    // because it calls the helper under its guard. It limits the signal to 8 channels.
    T* channels[8];
    // The position advances by each block, so the sizes together must not exceed the signal
    // length. Samples past their sum keep their input values.
    int position = 0;

    for (int n : sizes)
    {
        for (size_t c = 0; c < signal.size(); ++c)
            channels[c] = signal[c].data() + position;

        convolution.process (n, channels, (int) signal.size());
        position += n;
    }
}

// Sums h[m] * x[n - m], with input before sample 0 taken as silence. The upper bound min (n, taps
// - 1) keeps both indices in range: for 3 taps and n = 1, it adds h[0] * x[1] and h[1] * x[0] and
// stops.
template <typename T>
double directAt (const std::vector<T>& x, const std::vector<double>& h, int n)
{
    double sum = 0.0;

    for (int m = 0; m <= std::min (n, (int) h.size() - 1); ++m)
        sum += h[(size_t) m] * (double) x[(size_t) (n - m)];

    return sum;
}

template <typename T>
class TimeConvolutionTest : public ::testing::Test
{
protected:
    // An absolute bound, not one relative to the sample value. Tests reach it through this->
    // because the fixture is a template, whose members are not found by plain name in a typed
    // test.
    static constexpr double tolerance = std::is_same_v<T, float> ? 1.0e-5 : 1.0e-12;
};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE (TimeConvolutionTest, Precisions);
} // namespace

TYPED_TEST (TimeConvolutionTest, computesOrdinaryConvolutionForAnyKernel)
{
    using T = TypeParam;

    const std::vector<std::vector<double>> kernels{
        {0.5},                   // one tap: a plain gain
        {1.0, 2.0, 3.0},         // asymmetric
        {0.0, 0.25, -0.5, 0.25}, // first tap 0, the rest symmetric
        {0.3, -0.1, 0.7, 0.05, -0.2, 0.9, 0.1, -0.6},
    };

    for (const auto& h : kernels)
    {
        SCOPED_TRACE ("kernel of " + std::to_string (h.size()) + " taps");
        TimeConvolution<T> convolution;
        ASSERT_TRUE (convolution.prepare (1, 1, kernelOf<T> ({h}), nullptr, 0));

        auto signal = signalOf<T> (1, 300, 1);
        // The call below overwrites the signal, and directAt needs the samples as they were before
        // it.
        const auto input = signal;
        processInBlocks (convolution, signal, blockSizes (0, 300, 2));

        for (int n = 0; n < 300; ++n)
            ASSERT_NEAR (signal[0][(size_t) n], directAt (input[0], h, n), this->tolerance) << "sample " << n;
    }
}

// Exact comparison works because 1, 2 and 3 have no rounding error in either type. The kernel is
// asymmetric on purpose: applied backwards it would give 3, 2, 1, which a symmetric kernel could
// not reveal.
TYPED_TEST (TimeConvolutionTest, aUnitImpulseReproducesTheKernelInOrder)
{
    using T = TypeParam;
    TimeConvolution<T> convolution;
    convolution.prepare (1, 1, kernelOf<T> ({{1.0, 2.0, 3.0}}), nullptr, 0);

    std::vector<T> signal{1, 0, 0, 0, 0};
    T* channels[] = {signal.data()};
    convolution.process (5, channels, 1);

    EXPECT_EQ (signal, (std::vector<T>{1, 2, 3, 0, 0}));
}

// The first two blocks are shorter than the 11-tap kernel, so history has to build up over several
// calls: sample 10 lies in the third block, yet its last tap reads sample 0 from the first.
// Equality is exact, so even a rounding difference that depends on the block split fails.
TYPED_TEST (TimeConvolutionTest, blocksOfOneSevenAndHundredEqualOneBlockOfHundredEight)
{
    using T = TypeParam;
    const std::vector<std::vector<double>> h{{0.1, 0.4, -0.3, 0.2, 0.05, -0.15, 0.6, 0.3, -0.2, 0.1, 0.02},
                                             {0.9, -0.4, 0.2}};
    auto split = signalOf<T> (2, 108, 3);
    auto whole = split;

    TimeConvolution<T> first, second;
    first.prepare (2, 2, kernelOf<T> (h), nullptr, 0);
    second.prepare (2, 2, kernelOf<T> (h), nullptr, 0);
    processInBlocks (first, split, {1, 7, 100});
    processInBlocks (second, whole, {108});

    EXPECT_EQ (split, whole);
}

// Four channels are passed after preparing for two. The extra ones must be overwritten with zeros;
// leaving their input in place would let unfiltered sound through.
TYPED_TEST (TimeConvolutionTest, channelsBeyondThePreparedOnesComeOutSilent)
{
    using T = TypeParam;
    TimeConvolution<T> convolution;
    convolution.prepare (2, 2, kernelOf<T> ({{1.0, 0.5}}), nullptr, 0);

    auto signal = signalOf<T> (4, 50, 4);
    const auto input = signal;
    processInBlocks (convolution, signal, {50});

    for (size_t c = 0; c < 2; ++c)
        for (int n = 0; n < 50; ++n)
            ASSERT_NEAR (signal[c][(size_t) n], directAt (input[c], {1.0, 0.5}, n), this->tolerance);

    for (size_t c = 2; c < 4; ++c)
        EXPECT_EQ (signal[c], std::vector<T> (50, T (0))) << "channel " << c;
}

TYPED_TEST (TimeConvolutionTest, channelsBeyondTheImpulsesLastChannelUseThatChannel)
{
    using T = TypeParam;
    const std::vector<double> mono{0.2, -0.7, 0.4};
    const std::vector<double> second{1.0, 1.0, 0.0};

    for (const auto& kernels :
         {std::vector<std::vector<double>>{mono}, std::vector<std::vector<double>>{mono, second}})
    {
        TimeConvolution<T> convolution;
        convolution.prepare (3, 3, kernelOf<T> (kernels), nullptr, 0);
        auto signal = signalOf<T> (3, 40, 5);
        const auto input = signal;
        processInBlocks (convolution, signal, {40});

        for (size_t c = 0; c < 3; ++c)
        {
            // Mirrors the expected choice of kernel channel. With one kernel, channels 0, 1 and 2
            // all use index 0; with two they use 0, 1 and 1.
            const auto& h = kernels[std::min (c, kernels.size() - 1)];

            for (int n = 0; n < 40; ++n)
                ASSERT_NEAR (signal[c][(size_t) n], directAt (input[c], h, n), this->tolerance)
                    << c << " " << n;
        }
    }
}

TYPED_TEST (TimeConvolutionTest, afterResetItBehavesLikeAFreshlyPreparedObject)
{
    using T = TypeParam;
    const std::vector<std::vector<double>> h{{0.3, 0.2, 0.1, -0.4, 0.25}};
    TimeConvolution<T> used, fresh;
    used.prepare (1, 1, kernelOf<T> (h), nullptr, 0);
    fresh.prepare (1, 1, kernelOf<T> (h), nullptr, 0);

    // With 5 taps, the first four outputs after this run would still contain its last samples if
    // reset left the history in place. Comparing with an object that has seen no input exposes
    // that, without any tolerance.
    auto history = signalOf<T> (1, 33, 6);
    processInBlocks (used, history, {33});
    used.reset();

    auto a = signalOf<T> (1, 60, 7);
    auto b = a;
    processInBlocks (used, a, {60});
    processInBlocks (fresh, b, {60});
    EXPECT_EQ (a, b);
}

TYPED_TEST (TimeConvolutionTest, separateBuffersFilterEachInputIntoItsOutput)
{
    using T = TypeParam;
    const std::vector<double> h{0.5, -0.25, 0.125};
    TimeConvolution<T> convolution;
    convolution.prepare (2, 3, kernelOf<T> ({h}), nullptr, 0);

    auto input = signalOf<T> (2, 64, 8);
    // Prefilling with 7 makes replacing and adding tell apart: replaced samples lose the 7, added
    // ones keep it on top of the filtered signal.
    std::vector<std::vector<T>> output (3, std::vector<T> (64, T (7)));
    const T* in[] = {input[0].data(), input[1].data()};
    T* out[] = {output[0].data(), output[1].data(), output[2].data()};

    // Two calls: the first replaces the outputs, the second adds (its history continues).
    convolution.process (32, in, out, true);
    // The pointers name the start of the block, so the caller moves them on by the 32 samples
    // already done.
    const T* inLater[] = {input[0].data() + 32, input[1].data() + 32};
    T* outLater[] = {output[0].data() + 32, output[1].data() + 32, output[2].data() + 32};
    convolution.process (32, inLater, outLater, false);

    for (size_t c = 0; c < 2; ++c)
        for (int n = 0; n < 64; ++n)
        {
            // The reference runs over the whole input, so samples 32 and 33 match only if the
            // second call still remembers the end of the first block.
            const double expected = directAt (input[c], h, n) + (n >= 32 ? 7.0 : 0.0);
            ASSERT_NEAR (output[c][(size_t) n], expected, this->tolerance) << c << " " << n;
        }

    // The third output has no matching input. It is cleared by the replacing call and left alone
    // by the adding one, since silence adds nothing.
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ (output[2][(size_t) n], n < 32 ? T (0) : T (7)) << "output without an input, sample " << n;
}

// Covers an object without prepare, a kernel of no samples and a kernel of no channels. Each must
// write zeros over the noise rather than pass it through, in the second block as well as the
// first.
TYPED_TEST (TimeConvolutionTest, withoutAUsableKernelTheBlockComesOutSilent)
{
    using T = TypeParam;
    TimeConvolution<T> never, empty, noChannels;
    empty.prepare (1, 1, std::make_unique<juce::AudioBuffer<T>> (1, 0), nullptr, 0);
    noChannels.prepare (1, 1, std::make_unique<juce::AudioBuffer<T>> (0, 16), nullptr, 0);

    for (auto* convolution : {&never, &empty, &noChannels})
    {
        auto signal = signalOf<T> (2, 16, 9);
        processInBlocks (*convolution, signal, {10, 6});
        EXPECT_EQ (signal, std::vector<std::vector<T>> (2, std::vector<T> (16, T (0))));
    }
}

TYPED_TEST (TimeConvolutionTest, takesOverTheImpulseAndEmptyBlocksDoNothing)
{
    using T = TypeParam;
    TimeConvolution<T> convolution;
    // Before prepare the impulse is an empty buffer, not null, so it can be queried without a null
    // check.
    ASSERT_NE (convolution.getImpulse(), nullptr);
    EXPECT_EQ (convolution.getImpulse()->getNumSamples(), 0);

    auto kernel = kernelOf<T> ({{0.5, 0.5}});
    // The address is noted before the move empties the pointer. Finding the same address
    // afterwards shows that the buffer was taken over and not copied.
    auto* raw = kernel.get();
    auto routing = std::make_unique<VantLib::ConvolutionRouting> (VantLib::ConvolutionRouting{{0, 0, 0}});
    EXPECT_TRUE (convolution.prepare (1, 1, std::move (kernel), std::move (routing), 0));
    EXPECT_EQ (convolution.getImpulse(), raw);
    ASSERT_NE (convolution.getRouting(), nullptr);
    EXPECT_EQ (convolution.getType(), 1);

    std::vector<T> signal{1, 2, 3};
    T* channels[] = {signal.data()};
    convolution.process (0, channels, 1);
    // A negative count is treated like zero: process returns with the samples untouched, not
    // silenced.
    convolution.process (-5, channels, 1);
    EXPECT_EQ (signal, (std::vector<T>{1, 2, 3}));
}

TYPED_TEST (TimeConvolutionTest, processingAllocatesNothing)
{
    using T = TypeParam;
    std::vector<double> h (255);

    for (size_t i = 0; i < h.size(); ++i)
        h[i] = std::sin ((double) i);

    TimeConvolution<T> convolution;
    convolution.prepare (2, 2, kernelOf<T> ({h}), nullptr, 0);
    auto signal = signalOf<T> (2, 4096, 10);
    std::vector<std::vector<T>> output (2, std::vector<T> (4096));
    const T* in[] = {signal[0].data(), signal[1].data()};
    T* out[] = {output[0].data(), output[1].data()};

    // The block sizes, like the buffers above, are built before the guard starts because creating
    // a vector allocates. Work added below this point is measured too.
    const auto sizes = blockSizes (0, 4096, 11);

    RealtimeGuard guard;
    processInBlocks (convolution, signal, sizes);
    convolution.process (4096, in, out, true);
    convolution.reset();
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
}
