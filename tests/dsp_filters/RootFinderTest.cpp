/*
 * Solves polynomials with known roots, then feeds the finder input it must refuse. Coefficients
 * are written into the finder's own storage, solve is given the degree and reports success, and
 * roots are read after it returned true. Roots come sorted by falling imaginary part, which fixes
 * the places the tests look at.
 */
#include "dsp_filters/RootFinder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Dsp;

TEST (RootFinder, findsRealAndComplexRootsLargestImaginaryPartFirst)
{
    // (s - 1)(s + 2)(s^2 + 2s + 5) = s^4 + 3s^3 + 5s^2 + s - 10: roots 1, -2 and -1 +- 2j.
    RootFinderStorage<6> finder;
    // Index k holds the factor of s^k, so the constant comes first.
    const double coefficients[] = {-10.0, 1.0, 5.0, 3.0, 1.0};

    for (int k = 0; k < 5; ++k)
        finder.coefficients()[k] = coefficients[k];

    ASSERT_TRUE (finder.solve (4));
    const auto* roots = finder.roots();

    EXPECT_NEAR (std::abs (roots[0] - Complex (-1.0, 2.0)), 0.0, 1e-14);
    EXPECT_NEAR (std::abs (roots[3] - Complex (-1.0, -2.0)), 0.0, 1e-14);

    EXPECT_NEAR (roots[1].imag(), 0.0, 1e-14);
    EXPECT_NEAR (roots[2].imag(), 0.0, 1e-14);
    // The two real roots tie in imaginary part and rounding can decide their order, so the test
    // takes the smaller and the larger.
    EXPECT_NEAR (std::min (roots[1].real(), roots[2].real()), -2.0, 1e-14);
    EXPECT_NEAR (std::max (roots[1].real(), roots[2].real()), 1.0, 1e-14);
}

TEST (RootFinder, findsTheRootsOfAPolynomialWithComplexCoefficients)
{
    // (s - j)(s - 2 + j) = s^2 - 2s + 1 + 2j
    RootFinderStorage<2> finder;
    finder.coefficients()[0] = Complex (1.0, 2.0);
    finder.coefficients()[1] = -2.0;
    finder.coefficients()[2] = 1.0;

    ASSERT_TRUE (finder.solve (2));
    EXPECT_NEAR (std::abs (finder.roots()[0] - Complex (0.0, 1.0)), 0.0, 1e-14);
    EXPECT_NEAR (std::abs (finder.roots()[1] - Complex (2.0, -1.0)), 0.0, 1e-14);
}

TEST (RootFinder, reportsAFailureInsteadOfThrowing)
{
    RootFinderStorage<3> finder;
    finder.coefficients()[0] = std::numeric_limits<double>::quiet_NaN();
    finder.coefficients()[1] = 1.0;
    finder.coefficients()[3] = 1.0;
    EXPECT_FALSE (finder.solve (3));

    finder.coefficients()[0] = std::numeric_limits<double>::infinity();
    EXPECT_FALSE (finder.solve (3));

    // Degrees the storage cannot hold, or no polynomial at all.
    finder.clear();
    finder.coefficients()[1] = 1.0;
    // Degree 4 needs five coefficients, one more than a cubic has.
    EXPECT_FALSE (finder.solve (4));
    EXPECT_FALSE (finder.solve (0));

    // Cleared, the finder solves again: s^2 - 4.
    finder.clear();
    finder.coefficients()[0] = -4.0;
    finder.coefficients()[2] = 1.0;
    ASSERT_TRUE (finder.solve (2));
    // The order of 2 and -2 is open, so magnitude and sum are tested instead.
    EXPECT_NEAR (std::abs (finder.roots()[0].real()), 2.0, 1e-14);
    EXPECT_NEAR (finder.roots()[0].real() + finder.roots()[1].real(), 0.0, 1e-14);
}
