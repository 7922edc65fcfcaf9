/*
 * Checks analog low-pass and low-shelf prototypes against reference values worked out in the test
 * code instead of stored tables. A test hands a reusable layout to a designer, which fills it with
 * poles and zeros; analogResponse then evaluates that layout on the imaginary axis, and the result
 * is compared with a formula in the frequency. Low-pass checks go through normalisedMagnitude,
 * which applies the layout's own normal gain, while shelf checks use the raw response because its
 * level is part of what is tested. The helpers in the anonymous namespace supply the reverse
 * Bessel polynomials, the elliptic stop-band level and a peak search. Tolerances widen with the
 * order where polynomial roots or coefficients lose digits.
 */
#include "FilterTestSupport.h"

#include "dsp_filters/BesselPrototypes.h"
#include "dsp_filters/ChebyshevPrototypes.h"
#include "dsp_filters/EllipticPrototype.h"
#include "dsp_filters/LegendrePrototype.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Dsp;
using dsp_test::analogResponse;
using dsp_test::pi;

namespace
{
using Polynomial = std::vector<double>; // lowest power first

/** The reverse Bessel polynomials by their recursion: B_n = (2n - 1) B_(n-1) + s^2 B_(n-2). */
std::vector<Polynomial> reverseBesselPolynomials (int maxOrder)
{
    // The seeds are B_0 = 1 and B_1 = 1 + s. For n = 2 the loop gives 3 (1 + s) + s^2 = 3 + 3s +
    // s^2, stored as {3, 3, 1}. Both seeds are returned even when maxOrder is below 1.
    std::vector<Polynomial> b = {{1.0}, {1.0, 1.0}};

    for (int n = 2; n <= maxOrder; ++n)
    {
        // Degree n needs n + 1 coefficients. They start at zero because both loops below add into
        // them.
        Polynomial next (static_cast<size_t> (n + 1), 0.0);

        for (size_t k = 0; k < b[static_cast<size_t> (n - 1)].size(); ++k)
            next[k] += (2 * n - 1) * b[static_cast<size_t> (n - 1)][k];

        // Writing two places higher multiplies B_(n-2) by s^2. Its last index, n - 2, lands on n,
        // the last element of next.
        for (size_t k = 0; k < b[static_cast<size_t> (n - 2)].size(); ++k)
            next[k + 2] += b[static_cast<size_t> (n - 2)][k];

        // Appending in order keeps B_n at index n, which the next two rounds and the callers rely
        // on.
        b.push_back (next);
    }

    return b;
}

// Horner's scheme from the highest power down: {3, 3, 1} at x = 2 runs 1, 5, 13. The tests call it
// with real x for power formulas and with complex x for points on the imaginary axis.
template <typename T>
T evaluate (const Polynomial& p, T x)
{
    T sum = 0.0;

    // The test comes before the decrement, so the unsigned index stops cleanly after 0 and an
    // empty polynomial yields 0.
    for (size_t k = p.size(); k-- > 0;)
        sum = sum * x + p[k];

    return sum;
}

// Dividing by the response at DC cancels whatever constant the bare product of poles and zeros
// carries, so the result at omega = 0 is the normal gain itself. A layout with a zero at DC would
// divide by zero here.
double normalisedMagnitude (const PoleZeroLayout& layout, double omega)
{
    // The layouts here are normalised at DC.
    return layout.getNormalGain() * std::abs (analogResponse (layout, omega)) /
           std::abs (analogResponse (layout, 0.0));
}

/** The largest normalised magnitude within width of omega, by golden-section search. */
double largestNear (const PoleZeroLayout& layout, double omega, double width)
{
    // The inverse golden ratio, about 0.618. A step keeps that share of the interval, so 80 steps
    // shrink it by a factor of about 2e-17, down to the limit of double precision.
    const double ratio = (std::sqrt (5.0) - 1.0) / 2.0;
    // The interval is clamped to the pass band from 0 to 1, so a peak found at either end is not
    // searched for outside it.
    double a = std::max (0.0, omega - width), b = std::min (1.0, omega + width);

    for (int i = 0; i < 80; ++i)
    {
        const double c = b - ratio * (b - a), d = a + ratio * (b - a);

        // c lies left of d because the ratio exceeds one half. A larger value at c puts the
        // maximum left of d, so the right end moves in; otherwise the left end does. This holds as
        // long as the interval contains a single peak.
        if (normalisedMagnitude (layout, c) > normalisedMagnitude (layout, d))
            b = d;
        else
            a = c;
    }

    // Including omega itself means the result cannot fall below the sample the search started
    // from.
    return std::max ({normalisedMagnitude (layout, a), normalisedMagnitude (layout, omega)});
}

/** K(k) by the arithmetic-geometric mean, to convergence. */
double completeEllipticIntegral (double k)
{
    // K(k) = pi / (2 M), where M is the arithmetic-geometric mean of 1 and sqrt (1 - k^2). For k =
    // 0 both start at 1 and the result is pi / 2. The modulus has to stay below 1, where K grows
    // without bound.
    double a = 1.0, b = std::sqrt (1.0 - k * k);

    for (int i = 0; i < 40; ++i)
    {
        // The mean is held back because the geometric mean on the next line still needs the old a.
        const double mean = (a + b) / 2.0;
        b = std::sqrt (a * b);
        a = mean;
    }

    return pi / (2.0 * a);
}

/** The stop-band level of a Cauer low pass of order n with pass-band edge 1, stop-band edge xi and
    ripple r dB, from the degree equation: the nome of the discrimination is the n-th power of the
    nome of the selectivity 1 / xi, and the modulus follows from theta functions. */
double ellipticStopBandLevel (int n, double xi, double rippleDb)
{
    const double k = 1.0 / xi;
    // The nome is exp (-pi K' / K), with K' taken at the complementary modulus sqrt (1 - k^2).
    const double nome =
        std::exp (-pi * completeEllipticIntegral (std::sqrt (1.0 - k * k)) / completeEllipticIntegral (k));
    // Raising the nome to the order is the degree equation at work. For n = 1 nothing changes, so
    // k1 below comes back as k: with xi = 2 and 3 dB of ripple, k1 = 0.5, e2 is about 0.995 and
    // the level is about 0.448.
    const double q = std::pow (nome, n);
    double theta2 = 0.0, theta3 = 1.0;

    for (int m = 0; m < 40; ++m)
    {
        // theta2 = 2 q^(1/4) (1 + q^2 + q^6 + ...) and theta3 = 1 + 2 (q + q^4 + q^9 + ...). The
        // exponents grow quadratically, so for q well below 1 far fewer than 40 terms matter.
        theta2 += 2.0 * std::pow (q, 0.25) * std::pow (q, m * (m + 1.0));

        // The term for m = 0 is the 1.0 that theta3 starts with, so adding it here would count it
        // again.
        if (m > 0)
            theta3 += 2.0 * std::pow (q, static_cast<double> (m * m));
    }

    // k1 is the discrimination: the rational function of the filter reaches 1 / k1 at the
    // stop-band edge, which gives |H|^2 = 1 / (1 + e2 / k1^2) there.
    const double k1 = (theta2 / theta3) * (theta2 / theta3);
    const double e2 = std::pow (10.0, rippleDb / 10.0) - 1.0;
    return 1.0 / std::sqrt (1.0 + e2 / (k1 * k1));
}
} // namespace

TEST (ChebyshevPrototypes, lowPassesFollowTheChebyshevMagnitudes)
{
    PoleZeroLayoutStorage<12> layout;

    for (int order = 1; order <= 12; ++order)
    {
        for (double level : {0.01, 1.0, 3.0, 48.0})
        {
            ChebyshevI::designAnalogLowPass (layout, order, level);
            ASSERT_EQ (layout.getNumPoles(), order);
            EXPECT_EQ (layout.getNormalW(), 0.0);
            // T_n(0)^2 is 0 for odd orders and 1 for even ones, so an odd response starts at its
            // peak and an even one at the bottom of its ripple. At 3 dB the even gain is about
            // 0.708.
            EXPECT_DOUBLE_EQ (layout.getNormalGain(), order % 2 != 0 ? 1.0 : std::pow (10.0, -level / 20.0));

            for (double w : {0.0, 0.3, 0.77, 1.0, 1.3, 4.0})
            {
                const double expected = dsp_test::chebyshevIPower (w, order, level);
                const double measured = std::pow (normalisedMagnitude (layout, w), 2.0);
                EXPECT_NEAR (measured, expected, 1e-10 * expected) << "I, order " << order << " at " << w;
            }

            // The Chebyshev II prototype keeps the normal it is given: DC at gain 1.
            layout.setNormal (0.0, 1.0);
            ChebyshevII::designAnalogLowPass (layout, order, level);
            ASSERT_EQ (layout.getNumPoles(), order);

            for (double w : {0.0, 0.3, 0.77, 1.0, 1.3, 4.0})
            {
                const double expected = dsp_test::chebyshevIIPower (w, order, level);
                const double measured = std::pow (normalisedMagnitude (layout, w), 2.0);
                // The absolute term keeps the bound usable close to a stop-band zero, where a
                // purely relative tolerance would shrink towards nothing.
                EXPECT_NEAR (measured, expected, 1e-9 * expected + 1e-24)
                    << "II, order " << order << " at " << w;
            }
        }
    }
}

TEST (ChebyshevPrototypes, lowShelfRipplesByAtMostTheRippleBetweenItsGainAndItsBandEdge)
{
    // Gain A at DC (odd orders), rippling towards the edge level B below 1 rad/s and unity far
    // above: |H|^2 = A (1 + e^2 T^2) / (1 + A e^2 T^2) with A and B fixing e.
    PoleZeroLayoutStorage<9> layout;

    for (int order : {1, 2, 3, 4, 7, 9})
    {
        for (double gainDb : {-12.0, -3.0, 6.0, 12.0})
        {
            for (double rippleDb : {0.1, 0.5, 2.0})
            {
                ChebyshevI::designAnalogLowShelf (layout, order, gainDb, rippleDb);
                ASSERT_EQ (layout.getNumPoles(), order);

                const double a = std::pow (10.0, gainDb / 10.0);
                // copysign moves the edge level towards 0 dB for boosts and cuts alike: with a
                // ripple of 0.5 dB, 12 dB becomes 11.5 and -12 dB becomes -11.5.
                const double b = std::pow (10.0, (gainDb - std::copysign (rippleDb, gainDb)) / 10.0);
                // Solves the shelf formula for e^2 at w = 1, where T = 1 and the power must be b.
                // For 6 dB and 0.5 dB, a = 3.981 and b = 3.548 give about 0.0427. Numerator and
                // denominator share their sign while the ripple is smaller than the gain, which
                // holds for the values listed: 2 dB against at least 3 dB.
                const double e2 = (b - a) / (a * (1.0 - b));

                for (double w : {0.0, 0.2, 0.6, 1.0, 1.5, 3.0, 30.0})
                {
                    const double t = dsp_test::chebyshevT (order, w);
                    const double expected = a * (1.0 + e2 * t * t) / (1.0 + a * e2 * t * t);
                    // std::norm is the squared magnitude. The layout's normal gain is left out on
                    // purpose: poles and zeros alone must produce both the shelf gain and unity
                    // far above.
                    EXPECT_NEAR (std::norm (analogResponse (layout, w)), expected, 1e-10 * expected)
                        << "order " << order << ", " << gainDb << " dB, ripple " << rippleDb << " at " << w;
                }
            }
        }
    }
}

TEST (ChebyshevPrototypes, lowShelfWithoutGainIsFlatWithTheStagesOfItsOrder)
{
    PoleZeroLayoutStorage<7> layout;

    // Negative zero is listed because functions such as copysign tell it apart from zero, so a
    // sign-dependent design could treat it differently.
    for (double gainDb : {0.0, -0.0, 9.0e-13, -9.0e-13})
    {
        for (int order : {1, 4, 7})
        {
            ChebyshevI::designAnalogLowShelf (layout, order, gainDb, 0.01);
            ASSERT_EQ (layout.getNumPoles(), order);

            for (int i = 0; i < layout.getNumPairs(); ++i)
            {
                // Exact equality is required, so pole and zero cancel without residue, while the
                // number of poles still matches the order.
                EXPECT_EQ (layout[i].poles.first, layout[i].zeros.first);
                // Cancelling pairs would look flat even with unstable poles, so their position is
                // checked separately.
                EXPECT_LT (layout[i].poles.first.real(), 0.0);
            }

            // The type II design is held to a flat response at one frequency, not to identical
            // poles and zeros.
            ChebyshevII::designAnalogLowShelf (layout, order, gainDb, 48.0);
            EXPECT_NEAR (std::abs (analogResponse (layout, 0.7)), 1.0, 1e-15);
        }
    }

    // Just above the threshold the shelf is designed, and its values are finite.
    for (double gainDb : {1.0e-9, -1.0e-9})
    {
        ChebyshevI::designAnalogLowShelf (layout, 3, gainDb, 0.01);

        for (int i = 0; i < layout.getNumPairs(); ++i)
        {
            EXPECT_TRUE (std::isfinite (std::abs (layout[i].poles.first)));
            EXPECT_TRUE (std::isfinite (std::abs (layout[i].zeros.first)));
            // Distinct poles and zeros show that this tiny gain went through the real design and
            // not the flat case above.
            EXPECT_NE (layout[i].poles.first, layout[i].zeros.first);
        }
    }
}

TEST (ChebyshevPrototypes, shelfWhoseRippleReachesItsGainStaysBetweenZeroDecibelsAndItsGain)
{
    // Boosts and cuts alike: no resonance, poles in the left half-plane.
    PoleZeroLayoutStorage<9> layout;

    for (int order : {1, 2, 4, 9})
    {
        for (double gainDb : {1.0e-7, 0.005, 0.01, 6.0, -1.0e-7, -0.005, -6.0})
        {
            for (double rippleDb : {0.01, 48.0})
            {
                // Combinations whose gain exceeds the ripple belong to the shelf test further up.
                // A gain of 6 dB is skipped at 0.01 dB ripple and kept at 48 dB, and 0.01 dB
                // against 0.01 dB stays in as the boundary case.
                if (std::abs (gainDb) > rippleDb)
                    continue;

                ChebyshevI::designAnalogLowShelf (layout, order, gainDb, rippleDb);

                for (int i = 0; i < layout.getNumPairs(); ++i)
                    EXPECT_LT (layout[i].poles.first.real(), 0.0);

                for (double w : {0.0, 0.01, 0.5, 0.9, 1.0, 1.1, 2.0, 100.0, 1.0e4})
                {
                    // The bounds swap roles with the sign: a boost of 6 dB must stay in 0..6 dB, a
                    // cut in -6..0 dB. The slack of 1e-9 dB is a hundredth of the smallest gain
                    // tested, so it cannot hide an overshoot of that size.
                    const double db = dsp_test::decibels (std::abs (analogResponse (layout, w)));
                    EXPECT_LE (db, std::max (gainDb, 0.0) + 1e-9)
                        << order << ", " << gainDb << " dB at " << w;
                    EXPECT_GE (db, std::min (gainDb, 0.0) - 1e-9)
                        << order << ", " << gainDb << " dB at " << w;
                }
            }
        }
    }
}

TEST (EllipticPrototype, passBandRipplesBetweenItsBoundsAndStopBandBeginsAtTheSelectivity)
{
    PoleZeroLayoutStorage<12> layout;

    for (int order : {1, 2, 3, 4, 5, 8, 12})
    {
        for (double rippleDb : {0.1, 1.0, 3.0})
        {
            for (double width : {-2.0, 0.0, 1.5})
            {
                SCOPED_TRACE (::testing::Message()
                              << "order " << order << ", ripple " << rippleDb << ", width " << width);
                ASSERT_TRUE (Elliptic::designAnalogLowPass (layout, order, rippleDb, width));
                ASSERT_EQ (layout.getNumPoles(), order);

                const double lower = std::pow (10.0, -rippleDb / 20.0);
                EXPECT_DOUBLE_EQ (layout.getNormalGain(), order % 2 != 0 ? 1.0 : lower);

                double smallest = 1.0, largest = 0.0, peak = 0.0;

                // Both band edges are on the grid. The minimum needs no refinement since the
                // ripple floor is reached exactly at w = 1, but the maxima may lie between
                // samples, so the position of the best one is kept for largestNear.
                for (int i = 0; i <= 400; ++i)
                {
                    const double m = normalisedMagnitude (layout, i / 400.0);
                    smallest = std::min (smallest, m);

                    if (m > largest)
                    {
                        largest = m;
                        peak = i / 400.0;
                    }
                }

                EXPECT_NEAR (smallest, lower, 1e-9);
                EXPECT_NEAR (largestNear (layout, peak, 1.0 / 400.0), 1.0, 1e-9);
                EXPECT_NEAR (normalisedMagnitude (layout, 1.0), lower, 1e-9);

                // Width maps to the stop-band edge exponentially: -2 gives about 1.249, 0 about
                // 2.839 and 1.5 about 9.244. Subtracting nothing from 1 keeps the edge above the
                // pass band.
                const double xi = 5.0 * std::exp (width - 1.0) + 1.0;
                const double level = ellipticStopBandLevel (order, xi, rippleDb);
                EXPECT_NEAR (normalisedMagnitude (layout, xi), level, 1e-6 * level);
                // Three percent below the edge the response must still be above the stop-band
                // level, so a filter that is steeper than asked for fails as well.
                EXPECT_GT (normalisedMagnitude (layout, 0.97 * xi), level * 1.001);

                // Samples run geometrically from xi to 100 xi, which packs them densely near the
                // edge. An assertion ends the test at the first excess instead of reporting
                // thousands.
                for (int i = 0; i <= 2000; ++i)
                    ASSERT_LE (normalisedMagnitude (layout, xi * std::pow (100.0, i / 2000.0)),
                               level * (1.0 + 1e-6));
            }
        }
    }

    // The default transition width puts the stop band at 5 / e + 1 rad/s.
    ASSERT_TRUE (Elliptic::designAnalogLowPass (layout, 4, 1.0, 0.0));
    const double level = ellipticStopBandLevel (4, 2.8393972058572117, 1.0);
    EXPECT_NEAR (normalisedMagnitude (layout, 2.8393972058572117), level, 1e-6 * level);
}

TEST (EllipticPrototype, designsEveryOrderUpToFiftyAndRefusesHigherOnes)
{
    // Room for 60 poles means that the refusal of order 51 below comes from the order limit and
    // not from a full layout.
    PoleZeroLayoutStorage<60> layout;

    for (int order = 1; order <= 50; ++order)
    {
        for (double width : {-8.0, 4.0})
        {
            ASSERT_TRUE (Elliptic::designAnalogLowPass (layout, order, 12.0, width)) << order;
            ASSERT_EQ (layout.getNumPoles(), order);

            for (int i = 0; i < layout.getNumPairs(); ++i)
            {
                EXPECT_LT (layout[i].poles.first.real(), 0.0) << order;
                // A NaN real part already fails the comparison above, but the imaginary part needs
                // a check of its own.
                EXPECT_TRUE (std::isfinite (layout[i].poles.first.imag())) << order;
            }
        }
    }

    // The narrowest transition with the largest ripple loses precision at high orders: a design
    // either fails or keeps every pole in the left half-plane.
    for (int order = 20; order <= 50; ++order)
    {
        // At this width the stop band begins only about 2e-7 above the pass band. Returning false
        // is an accepted outcome; returning true with an unstable pole is not.
        if (! Elliptic::designAnalogLowPass (layout, order, 12.0, -16.0))
            continue;

        for (int i = 0; i < layout.getNumPairs(); ++i)
            EXPECT_LT (layout[i].poles.first.real(), 0.0) << order;
    }

    EXPECT_FALSE (Elliptic::designAnalogLowPass (layout, 51, 1.0, 0.0));
    EXPECT_FALSE (Elliptic::designAnalogLowPass (layout, 0, 1.0, 0.0));
}

TEST (EllipticPrototype, valuesThatAreNotFiniteFailInsteadOfHanging)
{
    PoleZeroLayoutStorage<8> layout;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Comparisons with NaN are false, so an iteration that waits for one to come true would not
    // end. Ripple and width are poisoned separately.
    EXPECT_FALSE (Elliptic::designAnalogLowPass (layout, 8, nan, 0.0));
    EXPECT_FALSE (Elliptic::designAnalogLowPass (layout, 8, 1.0, nan));

    // A modulus of exactly one leaves no stop band: whatever comes out, the design returns.
    Elliptic::designAnalogLowPass (layout, 8, 1.0, -inf);
    // By the width formula used above, 5 exp (-61) is about 1.6e-26 and vanishes when added to 1,
    // so a finite width reaches the same limit, here with an odd order.
    Elliptic::designAnalogLowPass (layout, 7, 1.0, -60.0);
}

TEST (BesselPrototypes, polynomialOfOrderTwoIsThreeThreeOne)
{
    // The arguments are the power of s and then the order: 3 + 3s + s^2.
    EXPECT_EQ (Bessel::reverseBesselCoefficient (0, 2), 3.0);
    EXPECT_EQ (Bessel::reverseBesselCoefficient (1, 2), 3.0);
    EXPECT_EQ (Bessel::reverseBesselCoefficient (2, 2), 1.0);

    const auto polynomials = reverseBesselPolynomials (25);

    // The tolerance is relative because the constant term is the product 1 * 3 * 5 ... (2n - 1),
    // which reaches about 5.8e31 at n = 25, far beyond the integers a double holds exactly.
    for (int n = 1; n <= 25; ++n)
        for (int k = 0; k <= n; ++k)
            EXPECT_NEAR (Bessel::reverseBesselCoefficient (k, n),
                         polynomials[static_cast<size_t> (n)][static_cast<size_t> (k)],
                         1e-13 * polynomials[static_cast<size_t> (n)][static_cast<size_t> (k)])
                << n << " " << k;
}

TEST (BesselPrototypes, polesAreTheRootsOfTheReverseBesselPolynomial)
{
    const auto polynomials = reverseBesselPolynomials (25);
    PoleZeroLayoutStorage<25> layout;

    for (int order = 1; order <= 25; ++order)
    {
        RootFinderStorage<25> finder;
        ASSERT_TRUE (Bessel::designAnalogLowPass (layout, order, finder));
        ASSERT_EQ (layout.getNumPoles(), order);

        // Both monic: 1 / prod (s - p) is 1 / B(s). The roots of the higher orders lose digits.
        const double tolerance = order <= 12 ? 1e-9 : 1e-3;

        for (double w : {0.0, 0.5, 1.0, 2.0, 5.0})
        {
            const auto expected =
                1.0 / evaluate (polynomials[static_cast<size_t> (order)], std::complex<double> (0.0, w));
            const auto measured = analogResponse (layout, w);
            // The complex difference is measured, so an error in phase fails just as one in
            // magnitude does.
            EXPECT_NEAR (std::abs (measured - expected), 0.0, tolerance * std::abs (expected))
                << order << " at " << w;
        }

        for (int i = 0; i < layout.getNumPairs(); ++i)
        {
            EXPECT_LT (layout[i].poles.first.real(), 0.0);
            // The first pole of a pair is the one on or above the real axis; a real pole passes
            // with an imaginary part of 0.
            EXPECT_GE (layout[i].poles.first.imag(), 0.0);
        }
    }
}

TEST (BesselPrototypes, lowShelfHasItsGainAtDcAndUnityFarAbove)
{
    const auto polynomials = reverseBesselPolynomials (25);
    PoleZeroLayoutStorage<25> layout;

    for (int order : {1, 2, 3, 6, 11, 15, 25})
    {
        // The roots of the highest orders lose digits.
        const double tolerance = order <= 12 ? 1e-8 : 1e-3;

        for (double gainDb : {-48.0, -18.0, -3.0, 0.0, 9.0, 48.0})
        {
            RootFinderStorage<25> poleFinder, zeroFinder;
            ASSERT_TRUE (Bessel::designAnalogLowShelf (layout, order, gainDb, poleFinder, zeroFinder));
            ASSERT_EQ (layout.getNumPoles(), order);

            const double gain = std::pow (10.0, gainDb / 20.0);
            const auto& b = polynomials[static_cast<size_t> (order)];

            for (double w : {0.0, 0.4, 1.0, 3.0})
            {
                const std::complex<double> s (0.0, w);
                // Adding (gain - 1) B(0) to the numerator gives exactly gain at DC, while the
                // equal leading powers let the ratio tend to 1. With B = 1 + s and a gain of 2
                // this is (s + 2) / (s + 1). At 0 dB numerator and denominator coincide.
                const auto expected = (evaluate (b, s) + (gain - 1.0) * b[0]) / evaluate (b, s);
                EXPECT_NEAR (std::abs (analogResponse (layout, w) - expected), 0.0,
                             tolerance * std::abs (expected))
                    << order << ", " << gainDb << " dB at " << w;
            }
        }
    }
}

TEST (BesselPrototypes, rootFinderFailureLeavesTheLayoutUntouched)
{
    PoleZeroLayoutStorage<4> layout;
    RootFinderStorage<25> poleFinder, zeroFinder;
    ASSERT_TRUE (Bessel::designAnalogLowShelf (layout, 4, -6.0, poleFinder, zeroFinder));
    // auto takes a copy, so the later comparison is not between the layout and itself.
    const auto before = layout[0];

    // The gain enters just the numerator, so the poles would look the same even if they had been
    // rewritten. The comparison of the zeros is what reveals a partial update.
    EXPECT_FALSE (Bessel::designAnalogLowShelf (layout, 4, std::numeric_limits<double>::quiet_NaN(),
                                                poleFinder, zeroFinder));
    EXPECT_EQ (layout.getNumPoles(), 4);
    EXPECT_EQ (layout[0].poles.first, before.poles.first);
    EXPECT_EQ (layout[0].zeros.first, before.zeros.first);

    // Four roots do not fit into a finder with room for three, so the design has to refuse.
    RootFinderStorage<3> small;
    EXPECT_FALSE (Bessel::designAnalogLowPass (layout, 4, small));
}

TEST (LegendrePrototype, optimumPolynomialsOfTheFirstOrders)
{
    // Entry order - 1 holds L in powers of x = w^2. The coefficients of a row add up to 1, as in 1
    // - 3 + 3 for order 3, which is what puts half power at w = 1.
    const std::vector<Polynomial> expected = {
        {0.0, 1.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, -3.0, 3.0}, {0.0, 0.0, 3.0, -8.0, 6.0}};

    for (int order = 1; order <= 4; ++order)
    {
        double l[Legendre::maxOrder + 1];
        ASSERT_TRUE (Legendre::optimumPolynomial (order, l));

        for (int k = 0; k <= order; ++k)
            EXPECT_NEAR (l[k], expected[static_cast<size_t> (order - 1)][static_cast<size_t> (k)], 1e-14)
                << order << " " << k;

        // |H(jw)|^2 = 1 / (1 + L(w^2)), half power at 1 rad/s.
        PoleZeroLayoutStorage<4> layout;
        // With w^2 = -s^2, the denominator 1 + L(-s^2) has degree 2n in s, so order 4 needs room
        // for eight roots, twice the number of poles.
        RootFinderStorage<8> finder;
        ASSERT_TRUE (Legendre::designAnalogLowPass (layout, order, finder));
        ASSERT_EQ (layout.getNumPoles(), order);

        for (double w : {0.0, 0.3, 0.8, 1.0, 1.7, 4.0})
        {
            const double power = 1.0 / (1.0 + evaluate (expected[static_cast<size_t> (order - 1)], w * w));
            EXPECT_NEAR (std::pow (normalisedMagnitude (layout, w), 2.0), power, 1e-13)
                << order << " at " << w;
        }

        EXPECT_NEAR (std::pow (normalisedMagnitude (layout, 1.0), 2.0), 0.5, 1e-14);
    }
}

TEST (LegendrePrototype, everyOrderHasStablePolesAndAMonotonicResponseWithHalfPowerAtOneRadianPerSecond)
{
    for (int order = 1; order <= Legendre::maxOrder; ++order)
    {
        double l[Legendre::maxOrder + 1];
        ASSERT_TRUE (Legendre::optimumPolynomial (order, l));
        // Copies the order + 1 coefficients in use and leaves the unused tail of the array behind.
        const Polynomial polynomial (l, l + order + 1);

        // In powers of x the coefficients alternate in sign and grow with the order, so the
        // highest orders lose digits to cancellation.
        EXPECT_EQ (polynomial[0], 0.0);
        EXPECT_NEAR (evaluate (polynomial, 1.0), 1.0,
                     order <= 15   ? 1e-9
                     : order <= 22 ? 1e-4
                                   : 0.05)
            << order;

        // A rising L means a falling response. The order is part of the loop condition, so above
        // 22, where cancellation would swamp the 1e-12 slack, no step is compared.
        for (int i = 1; i <= 50 && order <= 22; ++i)
            EXPECT_GE (evaluate (polynomial, i / 50.0), evaluate (polynomial, (i - 1) / 50.0) - 1e-12)
                << order;

        // These sizes cover orders up to 25, with two roots per pole; raising Legendre::maxOrder
        // beyond that requires larger storage here.
        PoleZeroLayoutStorage<25> layout;
        RootFinderStorage<50> finder;
        ASSERT_TRUE (Legendre::designAnalogLowPass (layout, order, finder));
        ASSERT_EQ (layout.getNumPoles(), order);

        for (int i = 0; i < layout.getNumPairs(); ++i)
            EXPECT_LT (layout[i].poles.first.real(), 0.0);

        // The polynomial's roots lose accuracy with the order.
        if (order <= 12)
        {
            EXPECT_NEAR (std::pow (normalisedMagnitude (layout, 1.0), 2.0), 0.5, 1e-6) << order;
        }
    }

    // The array has room for the coefficients of the refused order too, so the call stays within
    // bounds even if the limit check were to break.
    double l[Legendre::maxOrder + 2];
    EXPECT_FALSE (Legendre::optimumPolynomial (Legendre::maxOrder + 1, l));
    PoleZeroLayoutStorage<25> layout;
    // Order 6 leads to twelve roots, two more than this finder holds.
    RootFinderStorage<10> small;
    EXPECT_FALSE (Legendre::designAnalogLowPass (layout, 6, small));
}
