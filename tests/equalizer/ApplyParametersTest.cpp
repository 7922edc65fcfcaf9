/*
 * Pins down what Core::Filter::applyParameters writes into a filter design for a given band
 * record. Most tests are tables of Case rows: check builds the 48 kHz default record, lets the row
 * change it, applies it to a freshly made one-channel design through applyTo, and compares one
 * parameter found by its id. The tables cover bounds, non-finite input and the clampToRanges
 * switch, then the conversion of octaves to band edges and the shelf slope limit. The last test
 * swaps the real design for a spy, because the glide length and the moment it is set cannot be
 * seen in the parameter values.
 */
#include "DesignPair.h"

#include "dsp_filters/FilterDesign.h"
#include "dsp_filters/RbjDesigns.h"
#include "equalizer/EqualizerCoreFilter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace VantLib::Equalizer;
using FilterParameter = Core::Filter::FilterParameter;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Both rates start out equal, so a row that changes just one of them shows which rate a result
// follows. They are set after resetToBandDefaults so that the reset cannot overwrite them.
FilterParameter bandAt48k()
{
    FilterParameter p;
    p.resetToBandDefaults();
    p.sampleRate = 48000.0;
    p.designSampleRate = 48000.0;
    return p;
}

/** The set a new one-channel design of the type receives from the record. */
struct Applied
{
    Dsp::Params values;
    // Copy of the design's paramIndex: for a parameter id, the place of its value in values, or a
    // negative number where the design has no such parameter.
    int positions[Dsp::numParamIds];

    bool has (int id) const { return positions[id] >= 0; }
    // Requires has (id); a negative position would index before the start of values. That is why
    // check asserts has first.
    double operator[] (int id) const { return values[positions[id]]; }
};

// Returns copies of the values and the index table, because the design belongs to the local pair
// and is destroyed on return. The eight-channel slot is not requested and stays empty.
Applied applyTo (int type, const FilterParameter& p)
{
    auto designs = equalizer_test::makeDesigns (type, equalizer_test::Slots::oneChannelOnly);
    auto& design = *designs.oneChannel;
    Core::Filter::applyParameters (design, p);

    Applied applied;
    applied.values = design.params;
    std::copy (std::begin (design.paramIndex), std::end (design.paramIndex), std::begin (applied.positions));
    return applied;
}

struct Case
{
    const char* what;
    int type;
    std::function<void (FilterParameter&)> change;
    int id;
    double expected;
    // Zero selects the comparison within a few units in the last place; rows whose expected value
    // is rounded or computed by another route give an absolute tolerance instead.
    double tolerance = 0.0;
};

void check (const Case& c)
{
    auto p = bandAt48k();
    c.change (p);
    const auto applied = applyTo (c.type, p);

    // A failed assertion leaves just this function, so the calling loop still runs the remaining
    // rows. The row's text is the only hint at which one failed.
    ASSERT_TRUE (applied.has (c.id)) << c.what;

    if (c.tolerance == 0.0)
    {
        EXPECT_DOUBLE_EQ (applied[c.id], c.expected) << c.what;
    }
    else
    {
        EXPECT_NEAR (applied[c.id], c.expected, c.tolerance) << c.what;
    }
}

// Types used below: 3 standard band pass 1, 6 / 7 standard low / high shelf, 10 standard bell,
// 14 Butterworth high cut (order 1..50), 16 Butterworth band pass (bandwidth in Hz), 25 Chebyshev I
// high cut, 36 Chebyshev II high cut, 47 elliptic low pass, 55 Bessel high cut (order 1..25),
// 72 / 73 custom two / one pole.
constexpr int bandPass1 = 3, lowShelf = 6, highShelf = 7, bell = 10, butterworthHighCut = 14,
              butterworthBandPass = 16, chebyshevIHighCut = 25, chebyshevIIHighCut = 36, ellipticLowPass = 47,
              besselHighCut = 55, customTwoPole = 72, customOnePole = 73;
} // namespace

// The upper bound is 0.48 times the host rate: 44100 * 0.48 = 21168 and 48000 * 0.48 = 23040.
// Infinities land on the nearer bound, while NaN has to be replaced by the default before the
// bounds are applied, since it cannot be ordered against them.
TEST (ApplyParameters, frequencyIsBoundedByFiveHertzAndTheHostRate)
{
    const Case cases[] = {
        {"2 Hz", bell, [] (auto& p) { p.frequency = 2.0; }, Dsp::idFrequency, 5.0},
        {"30000 Hz at 44.1 kHz", bell,
         [] (auto& p)
         {
             p.frequency = 30000.0;
             p.sampleRate = 44100.0;
         },
         Dsp::idFrequency, 21168.0},
        {"design rate does not bound it", bell,
         [] (auto& p)
         {
             // Doubling the design rate would give a bound of 46080 and let 30000 through; the
             // expected 23040 shows that the bound follows sampleRate.
             p.frequency = 30000.0;
             p.designSampleRate = 96000.0;
         },
         Dsp::idFrequency, 23040.0},
        {"+inf", bell, [] (auto& p) { p.frequency = inf; }, Dsp::idFrequency, 23040.0},
        {"-inf", bell, [] (auto& p) { p.frequency = -inf; }, Dsp::idFrequency, 5.0},
        {"NaN is the band default, not the top", bell, [] (auto& p) { p.frequency = notANumber; },
         Dsp::idFrequency, 692.8203230275511},
        {"the design's own range is not applied", butterworthHighCut, [] (auto& p) { p.frequency = 7.0; },
         Dsp::idFrequency, 7.0},
        {"unclamped bands are bounded too", bell,
         [] (auto& p)
         {
             p.clampToRanges = false;
             p.frequency = 40000.0;
         },
         Dsp::idFrequency, 23040.0},
    };

    for (const auto& c : cases)
        check (c);

    // At a host rate of 1 Hz the upper bound is 0.48 Hz, below the lower bound of 5 Hz. The lower
    // bound must win for each input, including NaN, whose default of about 693 Hz is also above
    // the upper bound.
    for (const double frequency : {0.0, 2.0, 692.0, 1.0e6, inf, -inf, notANumber})
        for (const int type : {bell, butterworthHighCut})
            check ({"host rate 1 Hz", type,
                    [frequency] (auto& p)
                    {
                        p.sampleRate = 1.0;
                        p.frequency = frequency;
                    },
                    Dsp::idFrequency, 5.0});
}

// Two limits act together: the design's own order range and a common ceiling of 18. So 25 becomes
// 18 even where the design would accept 25 or 50. Turning clampToRanges off lifts neither limit,
// as the unclamped 0 and 30 still give 1 and 18.
TEST (ApplyParameters, orderStaysWithinTheDesignsRangeAndEighteen)
{
    // The returned closure holds its own copy of the order, because it runs later in check, after
    // this parameter has gone out of scope.
    const auto orderOf = [] (int order) { return [order] (FilterParameter& p) { p.order = order; }; };
    const auto unclampedOrderOf = [] (int order)
    {
        return [order] (FilterParameter& p)
        {
            p.order = order;
            p.clampToRanges = false;
        };
    };

    const Case cases[] = {
        {"25 on a design of up to 50", butterworthHighCut, orderOf (25), Dsp::idOrder, 18.0},
        {"25 on a design of up to 25", besselHighCut, orderOf (25), Dsp::idOrder, 18.0},
        {"7 stays", butterworthHighCut, orderOf (7), Dsp::idOrder, 7.0},
        {"0 is the design's lowest", butterworthHighCut, orderOf (0), Dsp::idOrder, 1.0},
        {"negative", besselHighCut, orderOf (-7), Dsp::idOrder, 1.0},
        {"largest int", butterworthHighCut, orderOf (INT_MAX), Dsp::idOrder, 18.0},
        {"smallest int", butterworthHighCut, orderOf (INT_MIN), Dsp::idOrder, 1.0},
        {"0 unclamped", butterworthHighCut, unclampedOrderOf (0), Dsp::idOrder, 1.0},
        {"30 unclamped", butterworthHighCut, unclampedOrderOf (30), Dsp::idOrder, 18.0},
    };

    for (const auto& c : cases)
        check (c);
}

// The edges lie half the octaves below and above the frequency: f * 2^(-o/2) and f * 2^(o/2). The
// design receives their difference and their arithmetic mean, so 1000 Hz with 2 octaves gives 500
// and 2000, a width of 1500 and a centre of 1250, not 1000. The standard band pass takes octaves
// directly, and there both values pass through unchanged.
TEST (ApplyParameters, octaveBandwidthBecomesBandEdgesAroundTheFrequency)
{
    const auto band = [] (double frequency, double octaves)
    {
        return [=] (FilterParameter& p)
        {
            p.frequency = frequency;
            p.bandwidth = octaves;
        };
    };

    // Octaves are held within 1/16 and 16 whatever clampToRanges says. At 10000 Hz, 16 octaves put
    // the edges at 39.0625 and 2560000 Hz, so the centre comes out near 1.28 MHz: the 0.48 bound
    // applies to the record's frequency, not to the derived centre. At 5 Hz with 2 octaves the
    // lower edge would be 2.5; it is raised to 5 while the upper stays 10, giving width 5 and
    // centre 7.5.
    const Case cases[] = {
        {"1000 Hz, 2 octaves: edges 500 and 2000", butterworthBandPass, band (1000.0, 2.0),
         Dsp::idBandwidthHz, 1500.0, 1.0e-9},
        {"1000 Hz, 2 octaves: centre between the edges", butterworthBandPass, band (1000.0, 2.0),
         Dsp::idFrequency, 1250.0, 1.0e-9},
        {"20 octaves act as 16", butterworthBandPass, band (10000.0, 20.0), Dsp::idBandwidthHz,
         10000.0 * 256.0 - 10000.0 / 256.0, 1.0e-6},
        {"20 octaves act as 16: centre", butterworthBandPass, band (10000.0, 20.0), Dsp::idFrequency,
         (10000.0 * 256.0 + 10000.0 / 256.0) / 2.0, 1.0e-6},
        {"0 octaves act as 1/16", butterworthBandPass, band (1000.0, 0.0), Dsp::idBandwidthHz,
         1000.0 * (std::exp2 (1.0 / 32.0) - std::exp2 (-1.0 / 32.0)), 1.0e-9},
        {"the lower edge stays at 5 Hz", butterworthBandPass, band (5.0, 2.0), Dsp::idBandwidthHz, 5.0,
         1.0e-12},
        {"the lower edge stays at 5 Hz: centre", butterworthBandPass, band (5.0, 2.0), Dsp::idFrequency, 7.5,
         1.0e-12},
        {"NaN octaves are the band default", butterworthBandPass, band (1000.0, notANumber),
         Dsp::idBandwidthHz,
         1000.0 * (std::exp2 (1.2999999523162842 / 2.0) - std::exp2 (-1.2999999523162842 / 2.0)), 1.0e-9},
        {"unclamped 40 octaves act as 16", butterworthBandPass,
         [] (auto& p)
         {
             p.frequency = 10000.0;
             p.bandwidth = 40.0;
             p.clampToRanges = false;
         },
         Dsp::idBandwidthHz, 10000.0 * 256.0 - 10000.0 / 256.0, 1.0e-6},
        {"octave bandwidth of a standard band pass stays octaves", bandPass1, band (1000.0, 2.0),
         Dsp::idBandwidth, 2.0},
        {"standard band pass keeps its frequency", bandPass1, band (1000.0, 2.0), Dsp::idFrequency, 1000.0},
    };

    for (const auto& c : cases)
        check (c);
}

// The slope limit depends on the size of the gain, not its sign, and shrinks as the gain grows:
// 3.843 at 14 dB, 1.432 at 30 dB, 0.984 at 48 dB. At 13 dB a slope of 4 still passes. The limit
// values are written to three decimals, hence the tolerance of 5.0e-4.
TEST (ApplyParameters, standardShelfSlopeIsLimitedAtHighGains)
{
    const auto shelf = [] (double gain, double slope)
    {
        return [=] (FilterParameter& p)
        {
            p.gain = gain;
            p.slope = slope;
        };
    };

    // Limiting comes before the clamp into the design's range: at 20 dB a slope of -1 first
    // becomes 0 and then the range's lowest value, 0.25. A slope already under the limit, such as
    // 1.5 at 20 dB, is left alone.
    const Case cases[] = {
        {"-20 dB, slope 3", lowShelf, shelf (-20.0, 3.0), Dsp::idSlope, 2.165, 5.0e-4},
        {"-20 dB, slope 3, high shelf", highShelf, shelf (-20.0, 3.0), Dsp::idSlope, 2.165, 5.0e-4},
        {"14 dB", lowShelf, shelf (14.0, 4.0), Dsp::idSlope, 3.843, 5.0e-4},
        {"30 dB", highShelf, shelf (30.0, 4.0), Dsp::idSlope, 1.432, 5.0e-4},
        {"48 dB", lowShelf, shelf (48.0, 4.0), Dsp::idSlope, 0.984, 5.0e-4},
        {"12 dB keeps 3", lowShelf, shelf (12.0, 3.0), Dsp::idSlope, 3.0},
        {"13 dB has no limit", highShelf, shelf (13.0, 4.0), Dsp::idSlope, 4.0},
        {"below the limit stays", lowShelf, shelf (20.0, 1.5), Dsp::idSlope, 1.5},
        {"negative slope at 20 dB is 0, then the range's 1/4", lowShelf, shelf (20.0, -1.0), Dsp::idSlope,
         0.25},
        {"NaN slope is the band default", lowShelf, shelf (6.0, notANumber), Dsp::idSlope, 1.0},
    };

    for (const auto& c : cases)
        check (c);
}

TEST (ApplyParameters, valuesAreClampedIntoTheDesignsRangesAndNaNFallsBackToTheBandDefault)
{
    const Case cases[] = {
        {"gain 60", bell, [] (auto& p) { p.gain = 60.0; }, Dsp::idGain, 48.0},
        {"gain +inf", bell, [] (auto& p) { p.gain = inf; }, Dsp::idGain, 48.0},
        {"gain -inf", bell, [] (auto& p) { p.gain = -inf; }, Dsp::idGain, -48.0},
        {"gain NaN is 0 dB, not +48", bell, [] (auto& p) { p.gain = notANumber; }, Dsp::idGain, 0.0},
        {"Q 0", bell, [] (auto& p) { p.q = 0.0; }, Dsp::idQ, 1.0 / 16.0},
        {"Q +inf", bell, [] (auto& p) { p.q = inf; }, Dsp::idQ, 16.0},
        {"Q -inf", bell, [] (auto& p) { p.q = -inf; }, Dsp::idQ, 1.0 / 16.0},
        {"Q NaN", bell, [] (auto& p) { p.q = notANumber; }, Dsp::idQ, 0.699999988079071},
        {"octaves NaN", bandPass1, [] (auto& p) { p.bandwidth = notANumber; }, Dsp::idBandwidth,
         1.2999999523162842},
        {"octaves -2", bandPass1, [] (auto& p) { p.bandwidth = -2.0; }, Dsp::idBandwidth, 1.0 / 16.0},
        {"ripple 20", chebyshevIHighCut, [] (auto& p) { p.rippleDb = 20.0; }, Dsp::idRippleDb, 12.0},
        {"ripple NaN", chebyshevIHighCut, [] (auto& p) { p.rippleDb = notANumber; }, Dsp::idRippleDb, 0.001},
        {"stop-band 100", chebyshevIIHighCut, [] (auto& p) { p.stopBandDb = 100.0; }, Dsp::idStopDb, 60.0},
        {"stop-band NaN", chebyshevIIHighCut, [] (auto& p) { p.stopBandDb = notANumber; }, Dsp::idStopDb,
         3.0},
        {"transition width 9", ellipticLowPass, [] (auto& p) { p.transitionWidth = 9.0; },
         Dsp::idTransitionWidth, 4.0},
        {"transition width NaN", ellipticLowPass, [] (auto& p) { p.transitionWidth = notANumber; },
         Dsp::idTransitionWidth, -16.0},
        {"sample rate is the design rate, unclamped", bell,
         [] (auto& p)
         {
             // The design works at designSampleRate, so this value reaches it although the host
             // rate stays at 48000. It is passed on without a clamp.
             p.designSampleRate = 1536000.0;
             p.gain = 3.0;
         },
         Dsp::idSampleRate, 1536000.0},
        {"custom one pole: pole", customOnePole, [] (auto&) {}, Dsp::idPoleReal, 0.5},
        {"custom one pole: zero", customOnePole, [] (auto&) {}, Dsp::idZeroReal, 0.5},
        {"custom two pole: pole distance", customTwoPole, [] (auto&) {}, Dsp::idPoleRho, 0.5},
        {"custom two pole: zero angle", customTwoPole, [] (auto&) {}, Dsp::idZeroTheta, 0.5},
    };

    for (const auto& c : cases)
        check (c);
}

// With clampToRanges off, finite values pass even beyond the design's range, such as a gain of 60
// or a Q of 100. Infinity has no range end to fall back to, so it is treated like NaN: a gain of
// +inf gives 0 dB here but 48 dB when clamped.
TEST (ApplyParameters, unclampedBandsKeepFiniteValuesAndReplaceTheRestByBandDefaults)
{
    const auto unclamped = [] (std::function<void (FilterParameter&)> change)
    {
        return [change] (FilterParameter& p)
        {
            p.clampToRanges = false;
            change (p);
        };
    };

    const Case cases[] = {
        {"gain 60", bell, unclamped ([] (auto& p) { p.gain = 60.0; }), Dsp::idGain, 60.0},
        {"gain +inf", bell, unclamped ([] (auto& p) { p.gain = inf; }), Dsp::idGain, 0.0},
        {"gain NaN", bell, unclamped ([] (auto& p) { p.gain = notANumber; }), Dsp::idGain, 0.0},
        {"Q 100", bell, unclamped ([] (auto& p) { p.q = 100.0; }), Dsp::idQ, 100.0},
        {"Q -inf", bell, unclamped ([] (auto& p) { p.q = -inf; }), Dsp::idQ, 0.699999988079071},
        {"frequency +inf", bell, unclamped ([] (auto& p) { p.frequency = inf; }), Dsp::idFrequency,
         692.8203230275511},
        {"shelf slope 9 at 6 dB", lowShelf, unclamped ([] (auto& p) { p.slope = 9.0; }), Dsp::idSlope, 9.0},
    };

    for (const auto& c : cases)
        check (c);
}

namespace
{
/** Records the glide length a set is handed over with. */
class GlideLengthSpy : public Dsp::FilterDesign<Dsp::RBJ::Design::PeakVant, 1>
{
public:
    // Stores the length without forwarding it, so the base class's glide setting stays as
    // constructed.
    void setTransitionLength (int numSamples) override { length = numSamples; }

    int length = -1;
    // The value of length at the moment the parameters arrived. It stays at -1 if they arrive
    // before a length was given, which is how a wrong order shows up.
    int lengthAtLastSet = -1;

protected:
    void doSetParams (const Dsp::Params& newParams) override
    {
        lengthAtLastSet = length;
        FilterDesign::doSetParams (newParams);
    }
};
} // namespace

// 40 ms is 0.04 times the design rate: 96000 gives 3840, although the host rate in the record is
// still 48000. Results below one sample, as 0.4 at a rate of 10, and negative ones become 1. A
// rate of 1.0e300 must saturate at INT_MAX, since converting such a double to int is undefined.
TEST (ApplyParameters, glideLastsFortyMillisecondsOfTheDesignRateAndIsSetBeforeTheSet)
{
    const struct
    {
        double designRate;
        int samples;
    } cases[] = {
        {96000.0, 3840},
        {48000.0, 1920},
        {44100.0, 1764},
        {10.0, 1},
        {0.5, 1},
        {-48000.0, 1},
        {notANumber, 5120}, // a rate that is not finite acts as the
                            // record's 128000 Hz
        {1.0e300, INT_MAX},
    };

    for (const auto& c : cases)
    {
        auto p = bandAt48k();
        p.designSampleRate = c.designRate;

        // A new spy for each rate starts both records at -1, so no length is carried over from the
        // previous row.
        GlideLengthSpy spy;
        Core::Filter::applyParameters (spy, p);

        EXPECT_EQ (spy.lengthAtLastSet, c.samples) << c.designRate;
    }
}
