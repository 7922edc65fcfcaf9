#include "dsp_filters/BesselPrototypes.h"

#include <cmath>

namespace Dsp::Bessel
{

namespace
{
double factorial (int n) noexcept
{
    double product = 1.0;

    for (int i = 2; i <= n; ++i)
        product *= i;

    return product;
}

bool fitsFinder (int order, const RootFinder& finder) noexcept
{
    return order >= 1 && order <= finder.getMaxDegree();
}

// Polishing leaves a real root of a high order with an imaginary part of a few millionths of its
// size; a complex root taken as real at this size changes its stage by far less.
bool isReal (Complex root) noexcept
{
    return std::abs (root.imag()) <= 1.0e-4 * std::abs (root);
}

/** The number of roots of a real polynomial above the real axis. Sorted by imaginary part they
    come first, the real ones after them; false when the roots do not have that shape. */
bool countUpperRoots (const Complex* roots, int degree, int& numUpper) noexcept
{
    numUpper = 0;

    while (numUpper < degree && roots[numUpper].imag() > 0.0 && ! isReal (roots[numUpper]))
        ++numUpper;

    const int numReal = degree - 2 * numUpper;

    if (numReal < 0)
        return false;

    for (int i = numUpper; i < numUpper + numReal; ++i)
        if (! isReal (roots[i]))
            return false;

    return true;
}

bool findPolynomialRoots (int order, RootFinder& finder, double constantTermFactor) noexcept
{
    finder.clear();
    auto* a = finder.coefficients();

    for (int k = 0; k <= order; ++k)
        a[k] = reverseBesselCoefficient (k, order);

    a[0] += (constantTermFactor - 1.0) * a[0];
    return finder.solve (order);
}
} // namespace

double reverseBesselCoefficient (int k, int n) noexcept
{
    return factorial (2 * n - k) / (std::pow (2.0, n - k) * factorial (k) * factorial (n - k));
}

bool designAnalogLowPass (PoleZeroLayout& layout, int order, RootFinder& finder) noexcept
{
    if (! fitsFinder (order, finder) || ! findPolynomialRoots (order, finder, 1.0))
        return false;

    layout.reset();
    const auto* roots = finder.roots();

    for (int i = 0; i < order / 2; ++i)
        layout.addConjugatePairs (roots[i], infinity());

    if (order % 2 != 0)
        layout.addSingle (roots[order / 2].real(), infinity());

    return true;
}

bool designAnalogLowShelf (PoleZeroLayout& layout, int order, double gainDb, RootFinder& poleFinder,
                           RootFinder& zeroFinder) noexcept
{
    if (! fitsFinder (order, poleFinder) || ! fitsFinder (order, zeroFinder))
        return false;

    // The numerator's constant term carries the gain.
    const double gain = std::pow (10.0, gainDb / 20.0);

    if (! findPolynomialRoots (order, poleFinder, 1.0) || ! findPolynomialRoots (order, zeroFinder, gain))
        return false;

    const auto* poles = poleFinder.roots();
    const auto* zeros = zeroFinder.roots();
    int numUpperZeros = 0;

    if (! countUpperRoots (zeros, order, numUpperZeros))
        return false;

    // A deep cut gives the numerator real roots besides the complex ones. Each pole pair then
    // takes two of them, and the odd order's real pole the last one.
    layout.reset();

    for (int i = 0; i < order / 2; ++i)
    {
        if (i < numUpperZeros)
        {
            layout.addConjugatePairs (poles[i], zeros[i]);
        }
        else
        {
            const int j = numUpperZeros + 2 * (i - numUpperZeros);
            layout.addPair (poles[i], std::conj (poles[i]), zeros[j].real(), zeros[j + 1].real());
        }
    }

    if (order % 2 != 0)
        layout.addSingle (poles[order / 2].real(), zeros[order - 1 - numUpperZeros].real());

    return true;
}

} // namespace Dsp::Bessel
