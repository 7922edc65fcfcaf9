/*
 * Compares the Butterworth designs with closed-form magnitudes, both through response and through
 * processed audio, and pins down their behaviour at the limits. A table of factories lets a test
 * run over the designs through the common Filter interface, while a Setting supplies one set of
 * values that is turned into the design's parameters and into the expected power. The remaining
 * tests build a FilterDesign directly to check order limits, normalisation, rejected settings,
 * channel counts, reset and allocation. Coefficients come from setParams and the history from
 * process, so a test that compares two runs needs fresh or reset filters.
 */
#include "FilterTestSupport.h"
#include "support/RealtimeGuard.h"

#include "dsp_filters/ButterworthDesigns.h"
#include "dsp_filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace Dsp;
using namespace Dsp::Butterworth::Design;
using dsp_test::pi;

namespace
{
// Names the analytic curve a design is held to. The deprecated and new variants of a design share
// one value, because they differ in sign or phase but not in magnitude.
enum class Shape
{
    lowPass,
    highPass,
    bandPass,
    bandStop,
    lowShelf,
    highShelf,
    bandShelf
};

// Holds a factory instead of a filter, so that each use starts with a new object and carries no
// coefficients or history over from another test.
struct DesignCase
{
    const char* what;
    std::function<std::unique_ptr<Filter>()> make;
    Shape shape;
};

template <class Design, int Channels = 8>
std::unique_ptr<Filter> make()
{
    return std::make_unique<FilterDesign<Design, Channels>>();
}

const DesignCase designCases[] = {
    {"LowPass", make<LowPass<50>>, Shape::lowPass},
    {"HighPass_deprecated", make<HighPass_deprecated<50>>, Shape::highPass},
    {"HighPass_new", make<HighPass_new<50>>, Shape::highPass},
    {"BandPass", make<BandPass<50>>, Shape::bandPass},
    {"BandStop", make<BandStop<50>>, Shape::bandStop},
    {"LowShelf_deprecated", make<LowShelf_deprecated<50>>, Shape::lowShelf},
    {"LowShelf_new", make<LowShelf_new<50>>, Shape::lowShelf},
    {"HighShelf_deprecated", make<HighShelf_deprecated<50>>, Shape::highShelf},
    {"HighShelf_new", make<HighShelf_new<50>>, Shape::highShelf},
    {"BandShelf", make<BandShelf<50>>, Shape::bandShelf},
};

// With these defaults the centre lies at 3000 / 48000 = 0.0625 cycles per sample and the width is
// 0.03125. The frequency lists below include 0.0625 to hit that point.
struct Setting
{
    double sampleRate = 48000.0, frequency = 3000.0, bandwidth = 1500.0, gainDb = 9.0;
    int order = 4;
};

// Builds a parameter set for a design known only as a Filter. Designs differ in which parameters
// they have, so bandwidth and gain are written only where the design reports an index for them.
Params paramsOf (Filter& filter, const Setting& s)
{
    // Has to come before paramIndex is read below. A negative index there means that the design
    // lacks the parameter, and using it as a subscript would reach outside the set.
    filter.findParamIndices();
    auto params = dsp_test::paramsFor (
        filter,
        {{idSampleRate, s.sampleRate}, {idFrequency, s.frequency}, {idOrder, static_cast<double> (s.order)}});

    if (filter.paramIndex[idBandwidthHz] >= 0)
        params[filter.paramIndex[idBandwidthHz]] = s.bandwidth;

    if (filter.paramIndex[idGain] >= 0)
        params[filter.paramIndex[idGain]] = s.gainDb;

    return params;
}

// Returns the squared magnitude expected at w radians per sample. The frequency is first mapped to
// that of the low-pass prototype, then the prototype's power is evaluated there, so a shelf and a
// pass filter of the same kind share the mapping and differ only in the second step. Callers
// compare the result with std::norm, or take its square root for a magnitude.
double analyticPower (Shape shape, const Setting& s, double w)
{
    const double fc = s.frequency / s.sampleRate, fw = s.bandwidth / s.sampleRate;

    switch (shape)
    {
        case Shape::lowPass:
            return dsp_test::butterworthPower (dsp_test::lowPassPrototypeFrequency (w, fc), s.order);
        case Shape::highPass:
            return dsp_test::butterworthPower (dsp_test::highPassPrototypeFrequency (w, fc), s.order);
        case Shape::bandPass:
            return dsp_test::butterworthPower (dsp_test::bandPassPrototypeFrequency (w, fc, fw), s.order);
        case Shape::bandStop:
            return dsp_test::butterworthPower (dsp_test::bandStopPrototypeFrequency (w, fc, fw), s.order);
        case Shape::lowShelf:
            return dsp_test::butterworthShelfPower (dsp_test::lowPassPrototypeFrequency (w, fc), s.order,
                                                    s.gainDb);
        case Shape::highShelf:
            return dsp_test::butterworthShelfPower (dsp_test::highPassPrototypeFrequency (w, fc), s.order,
                                                    s.gainDb);
        case Shape::bandShelf:
            return dsp_test::butterworthShelfPower (dsp_test::bandPassPrototypeFrequency (w, fc, fw), s.order,
                                                    s.gainDb);
    }

    // The switch returns for every enumerator; this line only gives the function a value on the
    // remaining path.
    return 0.0;
}

// Puts a unit impulse into one channel and silence into the others, runs all channels of the
// filter together and returns the chosen one. The at calls throw for a channel out of range or a
// length of zero. The result is the true impulse response only if the filter has no history yet.
std::vector<double> impulseResponse (Filter& filter, int channel, int length)
{
    std::vector<std::vector<double>> buffers (static_cast<size_t> (filter.getNumChannels()),
                                              std::vector<double> (static_cast<size_t> (length), 0.0));
    buffers.at (static_cast<size_t> (channel)).at (0) = 1.0;

    std::vector<double*> pointers;
    for (auto& b : buffers)
        pointers.push_back (b.data());

    filter.process (length, static_cast<int> (pointers.size()), pointers.data());
    return buffers[static_cast<size_t> (channel)];
}

// The signal is taken by value, so the in-place filtering leaves the caller's data alone. The
// filter's history is not cleared: a second call continues where the first one stopped.
std::vector<double> filtered (Filter& filter, std::vector<double> signal)
{
    double* channel = signal.data();
    filter.process (static_cast<int> (signal.size()), 1, &channel);
    return signal;
}
} // namespace

TEST (ButterworthDesign, lowPassOfOrderFourIsThreeDecibelsDownAtItsCutoff)
{
    FilterDesign<LowPass<50>, 1> design;
    design.setParams (
        dsp_test::paramsFor (design, {{idSampleRate, 48000}, {idFrequency, 1000}, {idOrder, 4}}));

    // At the cutoff a Butterworth low pass has half its power at any order, and 10 log10(0.5) is
    // -3.0103 dB. The response method takes cycles per sample, hence the division by the sample
    // rate.
    EXPECT_NEAR (dsp_test::decibels (std::abs (design.response (1000.0 / 48000.0))), -3.0103, 0.001);
    EXPECT_NEAR (std::abs (design.response (0.0)), 1.0, 1e-12);
}

TEST (ButterworthDesign, everyDesignHasTheAnalyticMagnitudeOfItsBilinearButterworthResponse)
{
    for (const auto& c : designCases)
    {
        for (int order : {1, 2, 3, 4, 7, 12})
        {
            Setting setting;
            setting.order = order;

            auto design = c.make();
            design->setParams (paramsOf (*design, setting));

            for (double f : {0.002, 0.02, 0.05, 0.0625, 0.07, 0.09, 0.15, 0.3, 0.45, 0.498})
            {
                const double expected = analyticPower (c.shape, setting, 2.0 * pi * f);
                const double measured = std::norm (design->response (f));
                // The tolerance is relative, with a small absolute part for frequencies deep in a
                // stop band, where the expected power is so close to 0 that a relative bound alone
                // would reject plain rounding.
                EXPECT_NEAR (measured, expected, 1e-9 * expected + 1e-15)
                    << c.what << " order " << order << " at " << f;
            }
        }
    }
}

TEST (ButterworthDesign, processedAudioFollowsTheDesignedResponse)
{
    for (const auto& c : designCases)
    {
        Setting setting;
        setting.order = 5;

        auto design = c.make();
        design->setParams (paramsOf (*design, setting));

        // A channel other than the first also shows that the coefficients reach the later channels
        // with their own history.
        const int channel = 5;
        // The transform of an impulse response equals the frequency response only once the tail
        // has died out, so the length must be long against the decay of the slowest pole.
        const auto response = impulseResponse (*design, channel, 8192);

        for (double f : {0.01, 0.055, 0.0625, 0.08, 0.2, 0.4})
        {
            const double expected = std::sqrt (analyticPower (c.shape, setting, 2.0 * pi * f));
            EXPECT_NEAR (std::abs (dsp_test::dftAt (response, 2.0 * pi * f)), expected, 1e-9)
                << c.what << " at " << f;
        }
    }
}

TEST (ButterworthDesign, deprecatedHighPassIsTheExactNegativeAtOddOrdersAndEqualAtEvenOrders)
{
    const auto input = dsp_test::noise (512);

    for (int order : {1, 2, 3, 6, 9})
    {
        FilterDesign<HighPass_new<50>, 1> fresh;
        FilterDesign<HighPass_deprecated<50>, 1> old;
        fresh.setParams (dsp_test::paramsFor (fresh, {{idFrequency, 700}, {idOrder, order}}));
        old.setParams (dsp_test::paramsFor (old, {{idFrequency, 700}, {idOrder, order}}));

        // The magnitude check holds for both signs; the check on the real part below shows that
        // the new form passes the Nyquist frequency with +1 and not -1.
        EXPECT_NEAR (std::abs (fresh.response (0.5)), 1.0, 1e-12);
        EXPECT_NEAR (fresh.response (0.5).real(), 1.0, 1e-9);

        const auto a = filtered (fresh, input);
        const auto b = filtered (old, input);

        // Exact equality is possible because negating the feed-forward coefficients changes only
        // the sign of each product and sum, not its rounding. Odd orders have one first-order
        // stage, where the two forms differ; even orders have none.
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (b[i], order % 2 != 0 ? -a[i] : a[i]) << "order " << order << " sample " << i;
    }
}

TEST (ButterworthDesign, deprecatedShelvesShareTheMagnitudeButNotThePhaseAtOddOrders)
{
    FilterDesign<LowShelf_new<50>, 1> fresh;
    FilterDesign<LowShelf_deprecated<50>, 1> old;
    fresh.setParams (dsp_test::paramsFor (fresh, {{idFrequency, 700}, {idOrder, 3}, {idGain, 9}}));
    old.setParams (dsp_test::paramsFor (old, {{idFrequency, 700}, {idOrder, 3}, {idGain, 9}}));

    // Dividing two responses subtracts their phases, and arg gives the difference within -pi to
    // pi. The largest value over the frequencies is kept, since the phases may nearly agree at
    // single points.
    double largestPhaseDifference = 0.0;

    for (double f : {0.001, 0.01, 0.05, 0.2, 0.45})
    {
        EXPECT_NEAR (std::abs (fresh.response (f)), std::abs (old.response (f)), 1e-12);
        largestPhaseDifference =
            std::max (largestPhaseDifference, std::abs (std::arg (fresh.response (f) / old.response (f))));
    }

    EXPECT_GT (largestPhaseDifference, 0.1);
}

TEST (ButterworthDesign, firstOrderLowPassAndHighPassAtOneCutoffSumToTheInput)
{
    const auto input = dsp_test::noise (2048);

    // Gives both filters the same first-order cutoff and returns the largest deviation of their
    // summed outputs from the input. In the prototype the two are 1 / (1 + s) and s / (1 + s),
    // which add up to 1.
    auto sumError = [&input] (Filter& low, Filter& high)
    {
        for (auto* f : {&low, &high})
            f->setParams (
                dsp_test::paramsFor (*f, {{idSampleRate, 44100}, {idFrequency, 1234}, {idOrder, 1}}));

        const auto a = filtered (low, input);
        const auto b = filtered (high, input);
        double largest = 0.0;

        for (size_t i = 0; i < input.size(); ++i)
            largest = std::max (largest, std::abs (a[i] + b[i] - input[i]));

        return largest;
    };

    // The first pair has filtered a signal by the time the second check runs, so that check takes
    // a new low pass whose history is empty.
    FilterDesign<LowPass<1>, 1> low;
    FilterDesign<HighPass_new<1>, 1> high;
    EXPECT_LT (sumError (low, high), 1e-6);

    // The reciprocal-zero form inverts the high pass, so that sum is not flat.
    FilterDesign<LowPass<1>, 1> otherLow;
    FilterDesign<HighPass_deprecated<1>, 1> inverted;
    EXPECT_GT (sumError (otherLow, inverted), 0.1);
}

TEST (ButterworthDesign, orderIsTruncatedTowardZeroAndKeptWithinTheDesignsRange)
{
    struct Case
    {
        double given;
        int used;
    };

    // Fractions are cut off, so 4.99 gives 4. Values below 1 and NaN end at 1, values above the
    // limit at 50. The entry 1.0e12 does not fit an int, and converting such a value in C++ is
    // undefined, so limiting has to happen before the conversion.
    const Case cases[] = {{2.9, 2},   {4.99, 4},  {1.0, 1},
                          {0.0, 1},   {-3.0, 1},  {std::numeric_limits<double>::quiet_NaN(), 1},
                          {50.0, 50}, {51.0, 50}, {1.0e12, 50}};

    for (const auto& c : cases)
    {
        FilterDesign<BandPass<50>, 2> given, reference;
        given.setParams (
            dsp_test::paramsFor (given, {{idOrder, c.given}, {idFrequency, 5000}, {idBandwidthHz, 3000}}));
        reference.setParams (
            dsp_test::paramsFor (reference, {{idOrder, c.used}, {idFrequency, 5000}, {idBandwidthHz, 3000}}));

        // A band pass doubles the poles of its prototype, so order n gives 2n poles in n pairs and
        // the size of the list reveals the order in use.
        ASSERT_EQ (given.getPoleZeros().size(), static_cast<size_t> (c.used)) << c.given;

        for (double f : {0.05, 0.1, 0.2})
            EXPECT_EQ (given.response (f), reference.response (f)) << c.given;
    }

    // The template argument is the limit: order 9 is cut to 4, whose four poles form two pairs.
    // Parameter 1 is the order, and its advertised maximum must agree with that limit.
    FilterDesign<LowPass<4>, 1> small;
    small.setParams (dsp_test::paramsFor (small, {{idOrder, 9}}));
    EXPECT_EQ (small.getPoleZeros().size(), 2u);
    EXPECT_DOUBLE_EQ (small.getParamInfo (1).maximum, 4.0);
}

TEST (ButterworthDesign, poleZeroListHasOnePairPerStage)
{
    FilterDesign<LowPass<50>, 1> lowPass;
    lowPass.setParams (dsp_test::paramsFor (lowPass, {{idOrder, 3}}));
    const auto low = lowPass.getPoleZeros();
    // Three poles make one conjugate pair and one real pole, with the real one last. The band pass
    // below turns the three into six, so no pair is left half filled.
    ASSERT_EQ (low.size(), 2u);
    EXPECT_FALSE (low[0].isSingle());
    EXPECT_TRUE (low[1].isSingle());

    FilterDesign<BandPass<50>, 1> bandPass;
    bandPass.setParams (dsp_test::paramsFor (bandPass, {{idOrder, 3}}));
    EXPECT_EQ (bandPass.getPoleZeros().size(), 3u);

    for (const auto& pair : bandPass.getPoleZeros())
        EXPECT_FALSE (pair.isSingle());
}

TEST (ButterworthDesign, bandShelfNormalisesAtTheEndFartherFromItsCentre)
{
    FilterDesign<BandShelf<50>, 1> shelf;
    // This reference is taken before any design exists and read after each setParams, so it
    // follows the layout as it is rewritten in place.
    const auto& layout = shelf.getDesign().getDigitalLayout();

    shelf.setParams (
        dsp_test::paramsFor (shelf, {{idSampleRate, 48000}, {idFrequency, 12000}, {idBandwidthHz, 2000}}));
    // At 48000 Hz a centre of 12000 is exactly a quarter of the sample rate, equally far from both
    // ends, and the tie goes to DC. One hertz lower, the Nyquist end is the farther one and the
    // reference point moves to pi.
    EXPECT_EQ (layout.getNormalW(), 0.0);
    EXPECT_NEAR (std::abs (shelf.response (0.0)), 1.0, 1e-12);

    shelf.setParams (
        dsp_test::paramsFor (shelf, {{idSampleRate, 48000}, {idFrequency, 11999}, {idBandwidthHz, 2000}}));
    EXPECT_DOUBLE_EQ (layout.getNormalW(), pi);
    EXPECT_NEAR (std::abs (shelf.response (0.5)), 1.0, 1e-12);
}

TEST (ButterworthDesign, aSetWithoutAPositiveFrequencyOrSampleRateKeepsThePreviousCoefficients)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    for (const auto& c : designCases)
    {
        auto design = c.make();
        const Setting good;
        design->setParams (paramsOf (*design, good));
        const auto before = design->response (0.1);

        // NaN has its own entries because every ordered comparison with it is false: a test for
        // "not greater than 0" written as x <= 0 would let it through. Exact equality shows that
        // the old coefficients were kept rather than computed again from a substitute.
        for (auto [sampleRate, frequency] :
             {std::pair{48000.0, 0.0}, std::pair{48000.0, -100.0}, std::pair{0.0, 1000.0},
              std::pair{-48000.0, 1000.0}, std::pair{nan, 1000.0}, std::pair{48000.0, nan}})
        {
            Setting bad = good;
            bad.sampleRate = sampleRate;
            bad.frequency = frequency;
            design->setParams (paramsOf (*design, bad));
            EXPECT_EQ (design->response (0.1), before) << c.what << " " << sampleRate << " " << frequency;
        }

        auto signal = dsp_test::noise (256);
        double* channel = signal.data();
        design->process (256, 1, &channel);

        for (double x : signal)
            ASSERT_TRUE (std::isfinite (x)) << c.what;
    }
}

TEST (ButterworthDesign, processBeforeTheFirstDesignPassesAudioUnchanged)
{
    // With no setParams call the filter must act as a wire: unit response and bit-identical
    // output.
    FilterDesign<BandPass<50>, 2> design;
    const auto input = dsp_test::noise (64);
    EXPECT_EQ (filtered (design, input), input);
    EXPECT_EQ (design.response (0.2), std::complex<double> (1.0));
}

TEST (ButterworthDesign, processTouchesOnlyTheDesignsChannels)
{
    FilterDesign<LowPass<50>, 8> eight;
    eight.setParams (dsp_test::paramsFor (eight, {{idFrequency, 500}}));

    const auto input = dsp_test::noise (32);
    // Twelve buffers go to a filter of eight channels, so 8 to 11 must stay as they were, while
    // each of 0 to 7 must have changed. The comparison converts the input to float first, as the
    // buffers were filled that way.
    std::vector<std::vector<float>> buffers (12, std::vector<float> (input.begin(), input.end()));
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back (b.data());

    eight.process (32, 12, pointers.data());

    for (size_t c = 0; c < buffers.size(); ++c)
    {
        const bool untouched = std::equal (buffers[c].begin(), buffers[c].end(), input.begin(),
                                           [] (float a, double b) { return a == static_cast<float> (b); });
        EXPECT_EQ (untouched, c >= 8) << c;
    }

    // Zero channels, zero samples and a negative sample count must all leave the audio untouched.
    const auto snapshot = buffers;
    eight.process (32, 0, pointers.data());
    eight.process (0, 12, pointers.data());
    eight.process (-5, 12, pointers.data());
    EXPECT_EQ (buffers, snapshot);

    FilterDesign<LowPass<50>, 1> one;
    one.setParams (dsp_test::paramsFor (one, {{idFrequency, 500}}));
    // Two buffers offered to a one-channel filter: the first is processed and the second is left
    // alone.
    one.process (32, 2, pointers.data());
    EXPECT_NE (buffers[0], snapshot[0]);
    EXPECT_EQ (buffers[1], snapshot[1]);
}

TEST (ButterworthDesign, resetClearsTheHistoryButKeepsTheCoefficients)
{
    FilterDesign<LowPass<50>, 1> design;
    design.setParams (dsp_test::paramsFor (design, {{idFrequency, 500}, {idOrder, 6}}));
    const auto coefficients = design.response (0.01);

    const auto input = dsp_test::noise (128);
    const auto first = filtered (design, input);
    // Without this call the second run would start from the tail of the first, and the bit-exact
    // comparison below would fail.
    design.reset();
    EXPECT_EQ (design.response (0.01), coefficients);
    EXPECT_EQ (filtered (design, input), first);
}

TEST (ButterworthDesign, designingAndProcessingAllocateNothing)
{
    for (const auto& c : designCases)
    {
        auto design = c.make();
        Setting setting;
        const auto first = paramsOf (*design, setting);
        // Going from order 4 to 17 makes the second design need more stages than the first, so
        // growth of the storage at run time would show up.
        setting.order = 17;
        setting.frequency = 5000.0;
        const auto second = paramsOf (*design, setting);

        std::vector<std::vector<float>> buffers (8, std::vector<float> (256, 0.25f));
        std::vector<float*> pointers;
        for (auto& b : buffers)
            pointers.push_back (b.data());

        // The parameter sets, buffers and pointers are built before the guard begins, so their own
        // allocations do not count. From here to the check only the design's calls run.
        tovi::test::RealtimeGuard guard;
        design->setParams (first);
        design->process (256, 8, pointers.data());
        design->setParams (second);
        design->process (256, 8, pointers.data());
        design->reset();
        EXPECT_TRUE (tovi::test::isRealtimeSafe (guard)) << c.what;
    }
}
