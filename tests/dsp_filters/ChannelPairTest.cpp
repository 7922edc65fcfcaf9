/*
 * Holds the filter paths that handle channels in pairs, or several cascades side by side, to the
 * bit-exact result of a plain recurrence computed one sample and one stage at a time. Noise goes
 * through both versions, cut into blocks of uneven length, so history must carry over from block
 * to block. A scope object switches the handling of denormal numbers for filter and reference
 * alike. The side-by-side checks also compare the peak reported for each block, and run with wide
 * registers allowed and forbidden.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/ButterworthDesigns.h"
#include "dsp_filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

using namespace Dsp;

namespace
{
using PairBandPass = FilterDesign<Butterworth::Design::BandPass<12>, 8>;

/** The plain recurrence of direct form II in double, one stage after the other, for one channel. */
template <typename Sample>
class PairReference
{
public:
    // Sizes the delays from the current stage count and keeps only a reference to the cascade. The
    // design must therefore be set before this runs, and the cascade must outlive the object.
    explicit PairReference (const Cascade& c)
        : cascade (c)
        , delay1 ((size_t) c.getNumStages(), 0.0)
        , delay2 ((size_t) c.getNumStages(), 0.0)
    {
    }

    // Filters one sample and advances the history, so the samples of a channel have to be passed
    // in order, each exactly once. Values stay in double from stage to stage and are converted to
    // Sample at the end.
    Sample next (Sample input)
    {
        double x = (double) input;

        for (int i = 0; i < cascade.getNumStages(); ++i)
        {
            const auto& s = cascade[i];
            const auto k = (size_t) i;
            // The order of the operations is part of the expected result: regrouping the sums
            // could change the last bit and break the exact comparisons.
            const double w = x - s.a1 * delay1[k] - s.a2 * delay2[k];
            x = s.b0 * w + s.b1 * delay1[k] + s.b2 * delay2[k];
            // The older delay has to take its value before the newer one is overwritten.
            delay2[k] = delay1[k];
            delay1[k] = w;
        }

        return (Sample) x;
    }

private:
    const Cascade& cascade;
    std::vector<double> delay1, delay2;
};

/** Flush-to-zero and denormals-are-zero for a scope, as the analyser thread runs. */
class PairFlushToZero
{
public:
    explicit PairFlushToZero (bool on)
    {
#if defined(__SSE2__)
        // Read even when nothing is switched on, because the destructor writes it back in either
        // case.
        previous = _mm_getcsr();

        if (on)
            _mm_setcsr (previous | 0x8040);
#else
        (void) on;
#endif
    }

    ~PairFlushToZero()
    {
#if defined(__SSE2__)
        _mm_setcsr (previous);
#endif
    }

private:
    unsigned int previous = 0;
};

// Each channel gets noise from its own seed, so an exchange of two channels would show. Scaling
// happens in double before the conversion: a scale of 1.0e-39 lands in the denormal range of
// float, while 1.0e-310 is denormal in double but becomes 0 in float.
template <typename Sample>
std::vector<std::vector<Sample>> pairSignals (int numChannels, int length, double scale)
{
    std::vector<std::vector<Sample>> channels;

    for (int c = 0; c < numChannels; ++c)
    {
        std::vector<Sample> channel;

        for (double x : dsp_test::noise (length, (unsigned) c + 3))
            channel.push_back ((Sample) (x * scale));

        channels.push_back (channel);
    }

    return channels;
}

/** Filters numChannels channels through the design in the given block lengths and compares every
    output sample to the reference, bit for bit. */
template <typename Sample>
void checkAgainstReference (int order, int numChannels, std::initializer_list<int> blocks, double scale,
                            bool flushToZero)
{
    // Comes first, so that signals, reference and filter all run under the same floating-point
    // mode; it ends with the function.
    const PairFlushToZero ftz (flushToZero);
    PairBandPass filter;
    filter.setParams (dsp_test::paramsFor (
        filter,
        {{idSampleRate, 48000.0}, {idFrequency, 1000.0}, {idBandwidthHz, 400.0}, {idOrder, (double) order}}));
    const auto& cascade = filter.getDesign().getCascade();
    // A band pass has one stage per order, which lets the cases choose the stage count through the
    // order.
    ASSERT_EQ (cascade.getNumStages(), order);

    int length = 0;

    for (int n : blocks)
        length += n;

    // The filter works in place, so the expected output below has to be computed from these
    // signals before the first process call.
    auto channels = pairSignals<Sample> (numChannels, length, scale);
    std::vector<PairReference<Sample>> references;
    std::vector<std::vector<Sample>> expected;

    for (int c = 0; c < numChannels; ++c)
    {
        references.emplace_back (cascade);
        expected.emplace_back();

        for (Sample x : channels[(size_t) c])
            expected.back().push_back (references.back().next (x));
    }

    int start = 0;

    // The reference ran through the whole signal in one go. Cutting it into blocks here means that
    // a match requires the filter to keep its history across calls, including one of zero samples.
    for (int n : blocks)
    {
        std::vector<Sample*> pointers;

        for (auto& channel : channels)
            pointers.push_back (channel.data() + start);

        filter.process (n, numChannels, pointers.data());
        start += n;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto& got = channels[(size_t) c];
        const auto& want = expected[(size_t) c];
        // Comparing bytes is stricter than ==, which would treat 0 and -0 as equal and would never
        // match two NaNs.
        ASSERT_EQ (std::memcmp (got.data(), want.data(), want.size() * sizeof (Sample)), 0)
            << "order " << order << ", channel " << c << " of " << numChannels << ", scale " << scale
            << (flushToZero ? ", flush to zero" : "");
    }
}
} // namespace

TEST (FilterDesignChannelPairs, everyChannelEqualsThePlainRecurrenceToTheBit)
{
    struct Case
    {
        int order, numChannels;
        double scale;
        bool flushToZero;
    };

    // Stage counts around the groups the pairs run in, odd channel counts, and inputs in the
    // denormal range of float and of double, with and without flush-to-zero.
    const Case cases[] = {
        {1, 2, 1.0, false},     {2, 2, 1.0, false},      {3, 3, 1.0, false},     {4, 2, 1.0, false},
        {5, 5, 1.0, false},     {9, 2, 1.0, false},      {12, 4, 0.5, false},    {2, 1, 1.0, false},
        {2, 8, 1.0, false},     {2, 2, 1.0e-39, false},  {2, 2, 1.0e-39, true},  {2, 3, 1.0e-310, false},
        {2, 3, 1.0e-310, true}, {4, 2, 1.0e-300, false}, {4, 2, 1.0e-300, true},
    };

    for (const auto& c : cases)
    {
        // Blocks that end inside and across the pairs' internal chunks, and an empty one.
        const auto blocks = {1, 255, 0, 256, 300, 1000, 7};
        // The same cases run for both sample types, because a scale that is denormal in one type
        // is not denormal in the other.
        checkAgainstReference<float> (c.order, c.numChannels, blocks, c.scale, c.flushToZero);
        checkAgainstReference<double> (c.order, c.numChannels, blocks, c.scale, c.flushToZero);
    }
}

TEST (FilterDesignChannelPairs, aChannelGivenTwiceIsFilteredTwiceInTurn)
{
    PairBandPass filter;
    filter.setParams (dsp_test::paramsFor (
        filter, {{idSampleRate, 48000.0}, {idFrequency, 1000.0}, {idBandwidthHz, 400.0}, {idOrder, 2.0}}));

    auto signal = pairSignals<float> (1, 500, 1.0)[0];
    // Two references with the same coefficients but separate histories stand for the two channels
    // of the filter.
    PairReference<float> first (filter.getDesign().getCascade()), second (filter.getDesign().getCascade());
    std::vector<float> expected;

    for (float x : signal)
        expected.push_back (second.next (first.next (x)));

    // Both channels of a pair point to one buffer. The second channel must read what the first has
    // written, so the result is second(first(x)); working on both in step would give each the
    // original input instead.
    float* pointers[] = {signal.data(), signal.data()};
    filter.process ((int) signal.size(), 2, pointers);
    EXPECT_EQ (signal, expected);
}

namespace
{
// One run of several cascades over a common stereo input. Without outputs, only the peaks are
// compared.
struct SideBySideCase
{
    std::vector<int> orders; // one band pass per entry
    bool withOutputs;
    double scale;
    bool flushToZero;
};

// Builds one band pass per entry of orders, feeds them all the same two input channels and
// compares each output sample and block peak with a separate reference per cascade and channel.
// The first mismatch leaves this function only, so the caller goes on to the next case.
void checkSideBySide (const SideBySideCase& c)
{
    const PairFlushToZero ftz (c.flushToZero);
    std::vector<std::unique_ptr<PairBandPass>> filters;
    std::vector<Cascade::SideBySide> cascades;
    std::vector<std::array<PairReference<float>, 2>> references;

    for (size_t i = 0; i < c.orders.size(); ++i)
    {
        auto filter = std::make_unique<PairBandPass>();
        // Frequency and width grow with the index, for example 300 and 100 Hz for the first and
        // 1000 and 150 Hz for the second, so results that end up at the wrong cascade do not
        // match.
        filter->setParams (dsp_test::paramsFor (*filter, {{idSampleRate, 48000.0},
                                                          {idFrequency, 300.0 + 700.0 * (double) i},
                                                          {idBandwidthHz, 100.0 + 50.0 * (double) i},
                                                          {idOrder, (double) c.orders[i]}}));
        const auto& cascade = filter->getDesign().getCascade();
        ASSERT_EQ (cascade.getNumStages(), c.orders[i]);

        Cascade::SideBySide entry;
        // The entry holds plain pointers into the filter: its cascade, and the states of channels
        // 0 and 1, where the history lives between calls.
        entry.cascade = &cascade;
        entry.states[0] = filter->getChannelStates (0);
        entry.states[1] = filter->getChannelStates (1);
        cascades.push_back (entry);
        references.push_back ({PairReference<float> (cascade), PairReference<float> (cascade)});
        // Moving the unique_ptr does not move the filter it owns, so the pointers and references
        // taken above stay valid for as long as this vector lives.
        filters.push_back (std::move (filter));
    }

    const auto blocks = {1, 255, 0, 300, 1000, 7};
    int length = 0;

    for (int n : blocks)
        length += n;

    const auto input = pairSignals<float> (2, length, c.scale);
    std::vector<std::vector<float>> outputs (2 * cascades.size(), std::vector<float> ((size_t) length));
    int start = 0;

    for (int n : blocks)
    {
        // Output pointers are set again for each block, since they must advance with start.
        // Channel c of cascade i writes to buffer 2 * i + c; a null pointer asks for no output.
        for (size_t i = 0; i < cascades.size(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                cascades[i].outputs[channel] =
                    c.withOutputs ? outputs[2 * i + (size_t) channel].data() + start : nullptr;

        Cascade::processSideBySide (cascades.data(), (int) cascades.size(), input[0].data() + start,
                                    input[1].data() + start, n);

        for (size_t i = 0; i < cascades.size(); ++i)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                // Starts from 0 for each block, as the reported peak covers one call and not the
                // whole run. An empty block must therefore report 0.
                float peak = 0.0f;

                for (int k = start; k < start + n; ++k)
                {
                    // Evaluated even without outputs: the reference needs every sample for its
                    // history, and the peak is taken from its values.
                    const float want =
                        references[i][(size_t) channel].next (input[(size_t) channel][(size_t) k]);
                    peak = std::max (peak, std::abs (want));

                    if (c.withOutputs)
                    {
                        ASSERT_EQ (outputs[2 * i + (size_t) channel][(size_t) k], want)
                            << "cascade " << i << ", channel " << channel << ", sample " << k;
                    }
                }

                ASSERT_EQ (cascades[i].peaks[channel], peak)
                    << "cascade " << i << ", channel " << channel << ", block from " << start;
            }
        }

        start += n;
    }
}
} // namespace

TEST (CascadeSideBySide, everyOutputAndPeakEqualsThePlainRecurrenceToTheBit)
{
    // Runs of equal stage counts of four, two and one, stage counts beyond the side-by-side limit,
    // with and without outputs, and denormal-range inputs with and without flush-to-zero.
    const SideBySideCase cases[] = {
        {{2, 2, 2, 2, 2, 2, 2, 1}, false, 1.0, false},
        {{2, 2, 2, 2, 2, 2, 2, 1}, true, 1.0, false},
        {{1, 1, 3, 3, 3, 4, 4, 4, 4, 5, 6, 2}, true, 0.5, false},
        {{1, 1, 3, 3, 3, 4, 4, 4, 4, 5, 6, 2}, false, 0.5, false},
        {{2}, false, 1.0, false},
        {{2, 2, 2, 2}, false, 1.0e-39, false},
        {{2, 2, 2, 2}, false, 1.0e-39, true},
        {{2, 2, 5}, true, 1.0e-39, false},
        {{2, 2, 5}, true, 1.0e-39, true},
    };

    for (bool wide : {true, false})
    {
        // The switch is static and so applies to every cascade, not to one object. Both settings
        // must give the same bits.
        Cascade::setWideRegistersAllowed (wide);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message()
                          << c.orders.size() << " cascades, outputs " << c.withOutputs << ", scale "
                          << c.scale << ", flush to zero " << c.flushToZero << ", wide registers " << wide);
            checkSideBySide (c);
        }
    }

    // Restores the setting after the loop, which ends with wide registers forbidden, so that later
    // tests in the same process do not inherit it.
    Cascade::setWideRegistersAllowed (true);
}
