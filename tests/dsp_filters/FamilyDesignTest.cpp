/*
 * Checks the Chebyshev, Bessel, Legendre and elliptic designs against reference formulas and
 * against each other. For the magnitude tests a FamilySetting becomes a parameter set through
 * familyParamsOf, the digital frequency is mapped back to the analog prototype by
 * prototypeFrequency, and a power formula there gives the expected |H|^2. Elliptic designs are
 * checked against ripple and stop-band limits instead of a formula. The remaining tests cover what
 * a magnitude cannot show: polarity, stage counts, clamped orders, reuse of a prototype, and
 * coefficients that survive parameters which are not finite.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/BesselDesigns.h"
#include "dsp_filters/ChebyshevIDesigns.h"
#include "dsp_filters/ChebyshevIIDesigns.h"
#include "dsp_filters/EllipticDesigns.h"
#include "dsp_filters/FilterDesign.h"
#include "dsp_filters/LegendreDesigns.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace Dsp;
using dsp_test::pi;

namespace
{
enum class FamilyShape
{
    lowPass,
    highPass,
    bandPass,
    bandStop,
    lowShelf,
    highShelf,
    bandShelf
};

// One set of values for all shapes and families; familyParamsOf passes on just those that a filter
// has. The field extra is the ripple or the stop-band level in dB, and width is the transition
// width.
struct FamilySetting
{
    double sampleRate = 48000.0, frequency = 3000.0, bandwidth = 1500.0, gainDb = 9.0, extra = 1.0,
           width = 0.0;
    int order = 4;
};

/** A set for any family design: the family's first value (ripple, stop-band level) from extra. */
Params familyParamsOf (Filter& filter, const FamilySetting& s)
{
    // paramIndex is read below, so it has to be filled first. A negative entry means that the
    // filter has no such parameter.
    filter.findParamIndices();
    auto params = dsp_test::paramsFor (
        filter,
        {{idSampleRate, s.sampleRate}, {idFrequency, s.frequency}, {idOrder, static_cast<double> (s.order)}});

    auto setIfPresent = [&] (int id, double value)
    {
        if (filter.paramIndex[id] >= 0)
            params[filter.paramIndex[id]] = value;
    };

    // Skipping absent parameters lets one setting serve a low pass without bandwidth or gain as
    // well as a band shelf that has both. Writing through a negative index would land outside the
    // set.
    setIfPresent (idBandwidthHz, s.bandwidth);
    setIfPresent (idGain, s.gainDb);
    setIfPresent (idRippleDb, s.extra);
    setIfPresent (idStopDb, s.extra);
    setIfPresent (idTransitionWidth, s.width);
    return params;
}

/** The analog frequency that the design's transform maps the digital frequency w onto. */
double prototypeFrequency (FamilyShape shape, const FamilySetting& s, double w)
{
    // Frequencies as fractions of the sample rate: the default setting gives 3000 / 48000 = 0.0625
    // and 1500 / 48000 = 0.03125.
    const double fc = s.frequency / s.sampleRate, fw = s.bandwidth / s.sampleRate;

    switch (shape)
    {
        // A shelf uses the same frequency mapping as the pass filter of its shape; the difference
        // lies in the power formula applied to the result.
        case FamilyShape::lowPass:
        case FamilyShape::lowShelf:
            return dsp_test::lowPassPrototypeFrequency (w, fc);
        case FamilyShape::highPass:
        case FamilyShape::highShelf:
            return dsp_test::highPassPrototypeFrequency (w, fc);
        case FamilyShape::bandPass:
        case FamilyShape::bandShelf:
            return dsp_test::bandPassPrototypeFrequency (w, fc, fw);
        case FamilyShape::bandStop:
            return dsp_test::bandStopPrototypeFrequency (w, fc, fw);
    }

    // Reached only with a value outside the enumerators, since each of them returns above.
    return 0.0;
}

/** |H|^2 of the Chebyshev I low shelf: gain A at DC for odd orders, rippling towards the edge level
    B below 1 rad/s, unity far above. */
double chebyshevShelfPower (double omega, int n, double gainDb, double rippleDb)
{
    // Levels of a power are 10^(dB/10), not the 10^(dB/20) of an amplitude.
    const double a = std::pow (10.0, gainDb / 10.0);
    // copysign gives the ripple the sign of the gain, so the edge level moves towards 0 dB for
    // boost and cut alike: 9 dB with 1 dB of ripple gives 8 dB, and -9 dB gives -8 dB.
    const double b = std::pow (10.0, (gainDb - std::copysign (rippleDb, gainDb)) / 10.0);
    // Solves the formula below for power b at omega = 1, where T is 1. For 9 dB and 1 dB, a =
    // 7.943 and b = 6.310 give e2 = 0.0387, and a (1 + e2) / (1 + a e2) is 6.310 again. The ripple
    // must differ from the size of the gain, or b is 1 and the divisor is 0.
    const double e2 = (b - a) / (a * (1.0 - b));
    const double t = dsp_test::chebyshevT (n, omega);
    return a * (1.0 + e2 * t * t) / (1.0 + a * e2 * t * t);
}

using Polynomial = std::vector<double>;

// Coefficients from the lowest power up, built by the recurrence B(n) = (2n - 1) B(n-1) + x^2
// B(n-2). From {1} and {1, 1}, order 2 is 3 {1, 1} plus x^2, so {3, 3, 1}, and order 3 is 5 {3, 3,
// 1} plus x^2 {1, 1}, so {15, 15, 6, 1}.
Polynomial reverseBesselPolynomial (int order)
{
    Polynomial older = {1.0}, previous = {1.0, 1.0};

    for (int n = 2; n <= order; ++n)
    {
        Polynomial next (static_cast<size_t> (n + 1), 0.0);

        for (size_t k = 0; k < previous.size(); ++k)
            next[k] += (2 * n - 1) * previous[k];

        for (size_t k = 0; k < older.size(); ++k)
            next[k + 2] += older[k];

        // older has to take previous before previous is overwritten, or both would hold the newest
        // polynomial.
        older = previous;
        previous = next;
    }

    // The loop does not run for orders 0 and 1, so order 0 has to pick the first start value and
    // order 1 the second.
    return order == 0 ? older : previous;
}

// Horner's scheme from the highest coefficient down; an empty polynomial gives 0.
std::complex<double> evaluateAt (const Polynomial& p, std::complex<double> x)
{
    std::complex<double> sum = 0.0;

    // The test reads k before lowering it, so the unsigned index reaches 0 and stops without
    // wrapping into the body.
    for (size_t k = p.size(); k-- > 0;)
        sum = sum * x + p[k];

    return sum;
}

// One row of a test table. The power member is a plain function pointer, which can be compared
// with ==; expectAnalyticMagnitudes relies on that to recognise the Chebyshev II rows.
struct FamilyDesignCase
{
    const char* what;
    std::function<std::unique_ptr<Filter>()> make;
    FamilyShape shape;
    double (*power) (double omega, const FamilySetting&);
};

// Gives designs of different types one common signature, so that a table can hold them. Each call
// makes a new filter owned by the caller, and no state passes from one setting to the next.
template <class Design>
std::unique_ptr<Filter> makeFamilyDesign()
{
    return std::make_unique<FilterDesign<Design, 1>>();
}

double chebyshevIPower (double omega, const FamilySetting& s)
{
    return dsp_test::chebyshevIPower (omega, s.order, s.extra);
}

// The sign of omega does not matter to the power, so it is dropped before the shared formula is
// called.
double chebyshevIIPower (double omega, const FamilySetting& s)
{
    return dsp_test::chebyshevIIPower (std::abs (omega), s.order, s.extra);
}

double chebyshevIShelfPower (double omega, const FamilySetting& s)
{
    return chebyshevShelfPower (omega, s.order, s.gainDb, s.extra);
}

// |b0 / B(j omega)|^2, which is 1 at DC because B(0) = b0. For order 2 at omega = 1, B is 3 + 3j -
// 1, so the power is 9 / 13, about 0.692.
double besselPower (double omega, const FamilySetting& s)
{
    const auto b = reverseBesselPolynomial (s.order);
    return std::norm (b[0] / evaluateAt (b, {0.0, omega}));
}

// Adding (gain - 1) b0 to the numerator makes the ratio equal to the gain at DC, where B is b0.
// Far above, the highest power of B outweighs that constant and the ratio tends to 1. The gain is
// an amplitude here, because norm squares the ratio.
double besselShelfPower (double omega, const FamilySetting& s)
{
    const auto b = reverseBesselPolynomial (s.order);
    const double gain = std::pow (10.0, s.gainDb / 20.0);
    const std::complex<double> value = evaluateAt (b, {0.0, omega});
    return std::norm ((value + (gain - 1.0) * b[0]) / value);
}

/** 1 / (1 + L(omega^2)) with the optimum-L polynomials of orders 1 to 4. */
double legendrePower (double omega, const FamilySetting& s)
{
    // Row n - 1 holds L for order n in powers of omega^2, lowest first. Each row sums to 1, as in
    // 3 - 8 + 6, so the power at omega = 1 is one half for every order. The order must be from 1
    // to 4, since it indexes the table unchecked.
    const std::vector<Polynomial> l = {
        {0.0, 1.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, -3.0, 3.0}, {0.0, 0.0, 3.0, -8.0, 6.0}};
    return 1.0 / (1.0 + evaluateAt (l[static_cast<size_t> (s.order - 1)], omega * omega).real());
}

const FamilyDesignCase analyticCases[] = {
    {"Chebyshev I LowPass", makeFamilyDesign<ChebyshevI::Design::LowPass<50>>, FamilyShape::lowPass,
     chebyshevIPower},
    {"Chebyshev I HighPass", makeFamilyDesign<ChebyshevI::Design::HighPass<50>>, FamilyShape::highPass,
     chebyshevIPower},
    {"Chebyshev I BandPass", makeFamilyDesign<ChebyshevI::Design::BandPass<50>>, FamilyShape::bandPass,
     chebyshevIPower},
    {"Chebyshev I BandStop", makeFamilyDesign<ChebyshevI::Design::BandStop<50>>, FamilyShape::bandStop,
     chebyshevIPower},
    {"Chebyshev I LowShelf", makeFamilyDesign<ChebyshevI::Design::LowShelf<50>>, FamilyShape::lowShelf,
     chebyshevIShelfPower},
    {"Chebyshev I HighShelf", makeFamilyDesign<ChebyshevI::Design::HighShelf<50>>, FamilyShape::highShelf,
     chebyshevIShelfPower},
    {"Chebyshev I BandShelf", makeFamilyDesign<ChebyshevI::Design::BandShelf<50>>, FamilyShape::bandShelf,
     chebyshevIShelfPower},
    {"Chebyshev II LowPass", makeFamilyDesign<ChebyshevII::Design::LowPass<50>>, FamilyShape::lowPass,
     chebyshevIIPower},
    {"Chebyshev II HighPass", makeFamilyDesign<ChebyshevII::Design::HighPass<50>>, FamilyShape::highPass,
     chebyshevIIPower},
    {"Chebyshev II BandPass", makeFamilyDesign<ChebyshevII::Design::BandPass<50>>, FamilyShape::bandPass,
     chebyshevIIPower},
    {"Chebyshev II BandStop", makeFamilyDesign<ChebyshevII::Design::BandStop<50>>, FamilyShape::bandStop,
     chebyshevIIPower},
    {"Bessel LowPass", makeFamilyDesign<Bessel::Design::LowPass<25>>, FamilyShape::lowPass, besselPower},
    {"Bessel HighPass_deprecated", makeFamilyDesign<Bessel::Design::HighPass_deprecated<25>>,
     FamilyShape::highPass, besselPower},
    {"Bessel HighPass_new", makeFamilyDesign<Bessel::Design::HighPass_new<25>>, FamilyShape::highPass,
     besselPower},
    {"Bessel BandPass", makeFamilyDesign<Bessel::Design::BandPass<25>>, FamilyShape::bandPass, besselPower},
    {"Bessel BandStop", makeFamilyDesign<Bessel::Design::BandStop<25>>, FamilyShape::bandStop, besselPower},
    {"Bessel LowShelf", makeFamilyDesign<Bessel::Design::LowShelf<25>>, FamilyShape::lowShelf,
     besselShelfPower},
};

// Kept apart from the other table because legendrePower knows only the orders 1 to 4.
const FamilyDesignCase legendreCases[] = {
    {"Legendre LowPass", makeFamilyDesign<Legendre::Design::LowPass<25>>, FamilyShape::lowPass,
     legendrePower},
    {"Legendre HighPass_deprecated", makeFamilyDesign<Legendre::Design::HighPass_deprecated<25>>,
     FamilyShape::highPass, legendrePower},
    {"Legendre HighPass_new", makeFamilyDesign<Legendre::Design::HighPass_new<25>>, FamilyShape::highPass,
     legendrePower},
    {"Legendre BandPass", makeFamilyDesign<Legendre::Design::BandPass<25>>, FamilyShape::bandPass,
     legendrePower},
    {"Legendre BandStop", makeFamilyDesign<Legendre::Design::BandStop<25>>, FamilyShape::bandStop,
     legendrePower},
};

void expectAnalyticMagnitudes (const FamilyDesignCase& c, std::initializer_list<int> orders)
{
    for (int order : orders)
    {
        FamilySetting setting;
        setting.order = order;
        // In the Chebyshev II rows this value is a stop-band level, so 30 dB; elsewhere it is a
        // ripple of 1 dB, or is ignored by a family that has no such parameter.
        setting.extra = c.power == &chebyshevIIPower ? 30.0 : 1.0;

        auto design = c.make();
        design->setParams (familyParamsOf (*design, setting));

        // The list includes 0.0625, the set frequency itself, and stays clear of 0 and 0.5, where
        // a bilinear mapping can run to infinity.
        for (double f : {0.002, 0.02, 0.05, 0.0625, 0.07, 0.09, 0.15, 0.3, 0.45, 0.498})
        {
            const double omega = prototypeFrequency (c.shape, setting, 2.0 * pi * f);
            const double expected = c.power (omega, setting);
            const double measured = std::norm (design->response (f));
            // The relative part governs the pass band. Once the expected power falls below 1e-7,
            // the fixed 1e-15 is the larger part and allows for rounding deep in the stop band.
            EXPECT_NEAR (measured, expected, 1e-8 * expected + 1e-15)
                << c.what << " order " << order << " at " << f;
        }
    }
}

// Takes the signal by value and filters that copy in place, so the caller's input can be used
// again. The filter keeps its history between calls, so comparable runs need a reset first.
std::vector<double> familyFiltered (Filter& filter, std::vector<double> signal)
{
    double* channel = signal.data();
    filter.process (static_cast<int> (signal.size()), 1, &channel);
    return signal;
}

template <class Design>
const Cascade& cascadeOf (const FilterDesign<Design, 1>& filter)
{
    return filter.getDesign().getCascade();
}
} // namespace

TEST (FamilyDesigns, chebyshevAndBesselDesignsHaveTheAnalyticMagnitudeOfTheirBilinearPrototypes)
{
    for (const auto& c : analyticCases)
        expectAnalyticMagnitudes (c, {1, 2, 3, 4, 7, 12});
}

TEST (FamilyDesigns, legendreDesignsOfTheFirstOrdersHaveTheOptimumMagnitude)
{
    for (const auto& c : legendreCases)
        expectAnalyticMagnitudes (c, {1, 2, 3, 4});
}

TEST (FamilyDesigns, chebyshevILowPassOfEvenOrderSitsTheRippleBelowUnityAtDc)
{
    FilterDesign<ChebyshevI::Design::LowPass<50>, 1> design;

    // T4(0)^2 is 1, so an even order starts at the bottom of the ripple, while T5(0) is 0 and the
    // odd order below starts at unity.
    design.setParams (dsp_test::paramsFor (design, {{idOrder, 4}, {idRippleDb, 1.0}, {idFrequency, 1000}}));
    EXPECT_NEAR (dsp_test::decibels (std::abs (design.response (0.0))), -1.0, 1e-9);

    double peak = 0.0;

    // Sweeps from DC to just under the 1000 Hz edge, counting on a default sample rate of 44100.
    // The grid can miss the exact top of a ripple, hence the wider tolerance for the peak.
    for (int i = 0; i < 2000; ++i)
        peak = std::max (peak, std::abs (design.response (i / 2000.0 * 1000.0 / 44100.0)));

    EXPECT_NEAR (dsp_test::decibels (peak), 0.0, 1e-4);

    design.setParams (dsp_test::paramsFor (design, {{idOrder, 5}, {idRippleDb, 1.0}, {idFrequency, 1000}}));
    EXPECT_NEAR (dsp_test::decibels (std::abs (design.response (0.0))), 0.0, 1e-9);
}

TEST (FamilyDesigns, chebyshevIIShelfIsTheChebyshevIShelfWithTheStopLevelAsRipple)
{
    auto expectSame = [] (auto first, auto second)
    {
        // Covers boost and cut, odd and even orders, and levels both below and above the size of
        // the gain, such as 6 against 12 and 48 against 3.
        for (auto [order, gainDb, level] :
             {std::tuple{4, -12.0, 6.0}, std::tuple{3, 9.0, 2.0}, std::tuple{5, -3.0, 48.0}})
        {
            first.setParams (
                dsp_test::paramsFor (first, {{idOrder, order}, {idGain, gainDb}, {idRippleDb, level}}));
            second.setParams (
                dsp_test::paramsFor (second, {{idOrder, order}, {idGain, gainDb}, {idStopDb, level}}));

            const auto& a = cascadeOf (first);
            const auto& b = cascadeOf (second);
            ASSERT_EQ (a.getNumStages(), b.getNumStages());

            for (int i = 0; i < a.getNumStages(); ++i)
            {
                // Compares for exact equality, so both designs have to go through the same
                // arithmetic and not merely come close.
                EXPECT_EQ (a[i].b0, b[i].b0);
                EXPECT_EQ (a[i].b1, b[i].b1);
                EXPECT_EQ (a[i].b2, b[i].b2);
                EXPECT_EQ (a[i].a1, b[i].a1);
                EXPECT_EQ (a[i].a2, b[i].a2);
            }
        }
    };

    expectSame (FilterDesign<ChebyshevI::Design::LowShelf<50>, 1>(),
                FilterDesign<ChebyshevII::Design::LowShelf<50>, 1>());
    expectSame (FilterDesign<ChebyshevI::Design::HighShelf<50>, 1>(),
                FilterDesign<ChebyshevII::Design::HighShelf<50>, 1>());
    expectSame (FilterDesign<ChebyshevI::Design::BandShelf<50>, 1>(),
                FilterDesign<ChebyshevII::Design::BandShelf<50>, 1>());
}

// At 0.5 of the sample rate z is -1, so a filter with real coefficients has a real response there
// and its sign is the polarity. The magnitude tests cannot see that sign.
TEST (FamilyDesigns, highPassOfOddOrderKeepsThePolarityOfTheInputAtNyquist)
{
    auto nyquist = [] (Filter&& filter)
    {
        filter.setParams (dsp_test::paramsFor (filter, {{idOrder, 3}, {idFrequency, 5000}}));
        return filter.response (0.5);
    };

    for (auto response : {nyquist (FilterDesign<ChebyshevI::Design::HighPass<50>, 1>()),
                          nyquist (FilterDesign<ChebyshevII::Design::HighPass<50>, 1>()),
                          nyquist (FilterDesign<Elliptic::Design::HighPass<50>, 1>()),
                          nyquist (FilterDesign<Bessel::Design::HighPass_new<25>, 1>()),
                          nyquist (FilterDesign<Legendre::Design::HighPass_new<25>, 1>())})
    {
        EXPECT_GT (response.real(), 0.0);
        EXPECT_NEAR (response.imag(), 0.0, 1e-12);
    }
}

TEST (FamilyDesigns, deprecatedBesselAndLegendreHighPassesAreTheExactNegativeAtOddOrders)
{
    const auto input = dsp_test::noise (512);

    auto expectNegative = [&input] (Filter&& fresh, Filter&& old)
    {
        for (int order : {1, 2, 3, 8, 9})
        {
            fresh.setParams (dsp_test::paramsFor (fresh, {{idFrequency, 700}, {idOrder, order}}));
            old.setParams (dsp_test::paramsFor (old, {{idFrequency, 700}, {idOrder, order}}));
            // Both filters are used again for each order, so the history left by the previous run
            // has to go before the outputs can match sample by sample.
            fresh.reset();
            old.reset();

            const auto a = familyFiltered (fresh, input);
            const auto b = familyFiltered (old, input);

            // Orders 1, 3 and 9 expect the negated sample and orders 2 and 8 the same one, both
            // without tolerance.
            for (size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ (b[i], order % 2 != 0 ? -a[i] : a[i]) << fresh.getName() << " order " << order;
        }
    };

    expectNegative (FilterDesign<Bessel::Design::HighPass_new<25>, 1>(),
                    FilterDesign<Bessel::Design::HighPass_deprecated<25>, 1>());
    expectNegative (FilterDesign<Legendre::Design::HighPass_new<25>, 1>(),
                    FilterDesign<Legendre::Design::HighPass_deprecated<25>, 1>());
}

TEST (FamilyDesigns, ellipticDesignsRippleWithinTheirPassBandAndHoldTheirStopBand)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<Filter>()> make;
        FamilyShape shape;
    };

    const Case cases[] = {
        {"LowPass", makeFamilyDesign<Elliptic::Design::LowPass<50>>, FamilyShape::lowPass},
        {"HighPass", makeFamilyDesign<Elliptic::Design::HighPass<50>>, FamilyShape::highPass},
        {"BandPass", makeFamilyDesign<Elliptic::Design::BandPass<50>>, FamilyShape::bandPass},
        {"BandStop", makeFamilyDesign<Elliptic::Design::BandStop<50>>, FamilyShape::bandStop},
    };

    for (const auto& c : cases)
    {
        for (int order : {2, 3, 5, 8})
        {
            for (double width : {-1.0, 0.0, 1.0})
            {
                FamilySetting setting;
                setting.order = order;
                setting.extra = 0.5;
                setting.width = width;

                auto design = c.make();
                design->setParams (familyParamsOf (*design, setting));

                // The stop band of the prototype begins at 5 e^(width - 1) + 1 rad/s; the level it
                // holds there is the largest of the whole stop band.
                const double xi = 5.0 * std::exp (width - 1.0) + 1.0;
                // Storage for 8 poles is enough because 8 is the highest order in the loop.
                PoleZeroLayoutStorage<8> analog;
                ASSERT_TRUE (Elliptic::designAnalogLowPass (analog, order, 0.5, width));
                // Scales the prototype so that its response at DC equals its normal gain, then
                // takes the magnitude at xi as the limit for the digital filter. The ripple of 0.5
                // and the width have to be those of the setting, or the limit would belong to
                // another filter.
                const double level = analog.getNormalGain() *
                                     std::abs (dsp_test::analogResponse (analog, xi)) /
                                     std::abs (dsp_test::analogResponse (analog, 0.0));
                // The bottom of the 0.5 dB ripple as an amplitude, about 0.944.
                const double lower = std::pow (10.0, -0.5 / 20.0);

                for (int i = 1; i < 1000; ++i)
                {
                    const double f = i / 2000.0;
                    // A band mapping can give a frequency of either sign, and the limits depend
                    // only on its distance from 0.
                    const double omega = std::abs (prototypeFrequency (c.shape, setting, 2.0 * pi * f));
                    const double m = std::abs (design->response (f));

                    // Up to 1 rad/s the pass-band limits hold, and from xi on the stop-band limit.
                    // What lies between is the transition band and goes unchecked; with widths of
                    // -1, 0 and 1 it ends at about 1.68, 2.84 and 6 rad/s.
                    if (omega <= 1.0)
                    {
                        ASSERT_LE (m, 1.0 + 1e-9) << c.what << " order " << order << " at " << f;
                        ASSERT_GE (m, lower - 1e-9) << c.what << " order " << order << " at " << f;
                    }
                    else if (omega >= xi)
                    {
                        ASSERT_LE (m, level * (1.0 + 1e-6)) << c.what << " order " << order << " at " << f;
                    }
                }
            }
        }
    }
}

TEST (FamilyDesigns, ellipticLowPassAndHighPassShareTheirPrototype)
{
    FilterDesign<Elliptic::Design::LowPass<50>, 1> low;
    FilterDesign<Elliptic::Design::HighPass<50>, 1> high;
    // One set goes to both filters, which works only while both list their parameters in the same
    // order.
    const auto params =
        dsp_test::paramsFor (low, {{idOrder, 7}, {idRippleDb, 0.3}, {idTransitionWidth, -1.0}});
    low.setParams (params);
    high.setParams (params);

    const auto& a = low.getDesign().getAnalogLayout();
    const auto& b = high.getDesign().getAnalogLayout();
    ASSERT_EQ (a.getNumPoles(), 7);
    ASSERT_EQ (b.getNumPoles(), 7);

    for (int i = 0; i < a.getNumPairs(); ++i)
    {
        EXPECT_EQ (a[i].poles.first, b[i].poles.first);
        EXPECT_EQ (a[i].zeros.first, b[i].zeros.first);
    }
}

TEST (FamilyDesigns, ellipticDesignsOfOrderFiftyStayWithinTheirStorage)
{
    const auto input = dsp_test::noise (256);

    auto run = [&input] (Filter&& filter)
    {
        for (double rippleDb : {0.001, 1.0, 12.0})
        {
            // By the stop-band formula of the test above, width -16 leaves a transition of about
            // 2e-7 rad/s, and width 4 moves the stop band out to about 101 rad/s.
            for (double width : {-16.0, -3.0, 0.0, 4.0})
            {
                filter.setParams (dsp_test::paramsFor (filter, {{idOrder, 50},
                                                                {idRippleDb, rippleDb},
                                                                {idTransitionWidth, width},
                                                                {idFrequency, 3000}}));

                for (double x : familyFiltered (filter, input))
                    ASSERT_TRUE (std::isfinite (x)) << filter.getName() << " " << rippleDb << " " << width;
            }
        }
    };

    run (FilterDesign<Elliptic::Design::LowPass<50>, 1>());
    run (FilterDesign<Elliptic::Design::HighPass<50>, 1>());
    run (FilterDesign<Elliptic::Design::BandPass<50>, 1>());
    run (FilterDesign<Elliptic::Design::BandStop<50>, 1>());

    // A band stop doubles the order: 50 gives 100 poles, which fill 50 stages of two poles each.
    FilterDesign<Elliptic::Design::BandStop<50>, 1> full;
    full.setParams (dsp_test::paramsFor (full, {{idOrder, 50}, {idRippleDb, 1.0}, {idFrequency, 3000}}));
    EXPECT_EQ (full.getDesign().getCascade().getNumStages(), 50);
}

TEST (FamilyDesigns, ordersFillTheirStagesAndAnOrderAboveTheHighestIsClamped)
{
    // Takes the order as a double so that values far above the highest order can be passed, and
    // counts one pole-zero entry for each stage.
    auto stagesFor = [] (Filter&& filter, double order)
    {
        filter.setParams (dsp_test::paramsFor (filter, {{idOrder, order}}));
        return static_cast<int> (filter.getPoleZeros().size());
    };

    // Band shapes double the poles, so order n needs n stages. Low-pass, high-pass and low-shelf
    // shapes need n / 2 rounded up, so 9 gives 5 and 25 gives 13.
    EXPECT_EQ (stagesFor (FilterDesign<ChebyshevII::Design::BandStop<50>, 1>(), 7), 7);
    EXPECT_EQ (stagesFor (FilterDesign<Elliptic::Design::BandPass<50>, 1>(), 9), 9);
    EXPECT_EQ (stagesFor (FilterDesign<Elliptic::Design::LowPass<50>, 1>(), 9), 5);
    EXPECT_EQ (stagesFor (FilterDesign<Legendre::Design::HighPass_new<25>, 1>(), 25), 13);
    EXPECT_EQ (stagesFor (FilterDesign<Bessel::Design::BandPass<25>, 1>(), 25), 25);
    EXPECT_EQ (stagesFor (FilterDesign<Bessel::Design::LowShelf<25>, 1>(), 25), 13);

    EXPECT_EQ (stagesFor (FilterDesign<ChebyshevI::Design::BandPass<50>, 1>(), 60), 50);
    // Clamping makes 51 into 50 and so 25 stages, where 51 itself would need 26.
    EXPECT_EQ (stagesFor (FilterDesign<Elliptic::Design::LowPass<50>, 1>(), 51), 25);
    EXPECT_EQ (stagesFor (FilterDesign<Bessel::Design::LowPass<25>, 1>(), 30), 13);
    EXPECT_EQ (stagesFor (FilterDesign<Legendre::Design::BandStop<25>, 1>(), 1.0e9), 25);
    EXPECT_EQ (stagesFor (FilterDesign<Bessel::Design::LowShelf<25>, 1>(), 26), 13);

    // Clamped means: the same filter as the highest order.
    FilterDesign<Bessel::Design::LowPass<25>, 1> high, highest;
    // A stage count cannot tell order 25 from 26, as both need 13 stages, but the response can.
    high.setParams (dsp_test::paramsFor (high, {{idOrder, 30}}));
    highest.setParams (dsp_test::paramsFor (highest, {{idOrder, 25}}));
    EXPECT_EQ (high.response (0.1), highest.response (0.1));
}

TEST (FamilyDesigns, besselLowShelfDesignsItsPrototypeAgainOnlyWhenOrderOrGainChange)
{
    FilterDesign<Bessel::Design::LowShelf<25>, 1> shelf;
    // A reference, so the count read from it below is the current one after each setParams.
    const auto& design = shelf.getDesign();

    shelf.setParams (dsp_test::paramsFor (shelf, {{idOrder, 4}, {idGain, -6}, {idFrequency, 500}}));
    EXPECT_EQ (design.getPrototypeDesignCount(), 1);
    const auto before = shelf.response (0.01);

    shelf.setParams (dsp_test::paramsFor (shelf, {{idOrder, 4}, {idGain, -6}, {idFrequency, 900}}));
    // An order of 4.7 counts as 4, and the frequency and sample rate do not enter the prototype,
    // so the count stays at 1 although the response changes.
    shelf.setParams (dsp_test::paramsFor (
        shelf, {{idOrder, 4.7}, {idGain, -6}, {idFrequency, 900}, {idSampleRate, 96000}}));
    EXPECT_EQ (design.getPrototypeDesignCount(), 1);
    EXPECT_NE (shelf.response (0.01), before);

    shelf.setParams (dsp_test::paramsFor (shelf, {{idOrder, 4}, {idGain, -7}, {idFrequency, 900}}));
    EXPECT_EQ (design.getPrototypeDesignCount(), 2);

    shelf.setParams (dsp_test::paramsFor (shelf, {{idOrder, 5}, {idGain, -7}, {idFrequency, 900}}));
    EXPECT_EQ (design.getPrototypeDesignCount(), 3);
}

TEST (FamilyDesigns, rootFinderFailureKeepsThePreviousCoefficients)
{
    FilterDesign<Bessel::Design::LowShelf<25>, 1> shelf;
    shelf.setParams (dsp_test::paramsFor (shelf, {{idOrder, 6}, {idGain, -6}, {idFrequency, 500}}));
    const auto before = shelf.response (0.01);
    // analog refers to the live layout and is read again after each failed set, while pole is a
    // copy from before the failures.
    const auto& analog = shelf.getDesign().getAnalogLayout();
    const auto pole = analog[0].poles.first;

    // Two bad sets follow each other, so the second has to keep the coefficients that already
    // survived the first.
    for (double gainDb : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        shelf.setParams (dsp_test::paramsFor (shelf, {{idOrder, 6}, {idGain, gainDb}, {idFrequency, 500}}));
        EXPECT_EQ (shelf.response (0.01), before);
        EXPECT_EQ (analog.getNumPoles(), 6);
        EXPECT_EQ (analog[0].poles.first, pole);
    }

    // The failure left nothing behind: a good set designs as on a fresh object.
    FilterDesign<Bessel::Design::LowShelf<25>, 1> fresh;
    // Order and gain are those of the last good set and only the frequency is new. Leftovers of a
    // failed attempt in the kept prototype would therefore show as a difference from the fresh
    // filter.
    const auto good = dsp_test::paramsFor (fresh, {{idOrder, 6}, {idGain, -6}, {idFrequency, 800}});
    shelf.setParams (good);
    fresh.setParams (good);
    EXPECT_EQ (shelf.response (0.01), fresh.response (0.01));

    for (double x : familyFiltered (shelf, dsp_test::noise (256)))
        ASSERT_TRUE (std::isfinite (x));
}

TEST (FamilyDesigns, ellipticValuesThatAreNotFiniteKeepThePreviousCoefficients)
{
    FilterDesign<Elliptic::Design::LowPass<50>, 1> design;
    design.setParams (dsp_test::paramsFor (design, {{idOrder, 6}, {idFrequency, 500}}));
    const auto before = design.response (0.01);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Order and frequency stay as they were, so the NaN is the only new value; the ripple and the
    // transition width are tried one at a time.
    design.setParams (dsp_test::paramsFor (design, {{idOrder, 6}, {idFrequency, 500}, {idRippleDb, nan}}));
    EXPECT_EQ (design.response (0.01), before);
    design.setParams (
        dsp_test::paramsFor (design, {{idOrder, 6}, {idFrequency, 500}, {idTransitionWidth, nan}}));
    EXPECT_EQ (design.response (0.01), before);
}
