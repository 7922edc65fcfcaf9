#include "dsp_filters/ChebyshevPrototypes.h"

#include <algorithm>
#include <cmath>

namespace Dsp
{

namespace
{
constexpr double chebyshevPi = 3.141592653589793;

// asinh (1 / eps), in the logarithmic form.
double inverseSinhOfReciprocal (double eps) noexcept
{
    return std::log (1.0 / eps + std::sqrt (1.0 / (eps * eps) + 1.0));
}

// Poles and zeros on one circle: a cascade of identity stages that keeps the order's stage count,
// so that a gain gliding through 0 dB keeps every stage state running.
void designFlatShelf (PoleZeroLayout& layout, int order) noexcept
{
    for (int i = 1; i <= order / 2; ++i)
    {
        const double a = chebyshevPi * (2 * i - 1) / (2.0 * order);
        const Complex p (-std::sin (a), std::cos (a));
        layout.addConjugatePairs (p, p);
    }

    if (order % 2 != 0)
        layout.addSingle (-1.0, -1.0);
}

void designShelf (PoleZeroLayout& layout, int order, double gainDb, double rippleDb) noexcept
{
    layout.reset();

    if (std::abs (gainDb) < 1.0e-12)
    {
        designFlatShelf (layout, order);
        return;
    }

    const double g = -gainDb;
    double r = std::min (rippleDb, std::abs (g));

    if (g < 0.0)
        r = -r;

    const double G = std::pow (10.0, g / 20.0);
    const double Gb = std::pow (10.0, (g - r) / 20.0);
    // A ripple as large as the gain leaves no band edge (Gb = 1). The distance of the gain from 1
    // stands in, on both sides of 0 dB: for a boost G - 1 is negative, and a negative value would
    // put the poles next to the imaginary axis, turning a boost of a fraction of a decibel into a
    // resonance of more than 100 dB.
    const double eps = Gb != 1.0 ? std::sqrt ((G * G - Gb * Gb) / (Gb * Gb - 1.0)) : std::abs (G - 1.0);
    const double root = std::sqrt (1.0 + 1.0 / (eps * eps));
    const double u = std::log (std::pow (G / eps + Gb * root, 1.0 / order));
    const double v = std::log (std::pow (1.0 / eps + root, 1.0 / order));
    const double sinhU = std::sinh (u), coshU = std::cosh (u);
    const double sinhV = std::sinh (v), coshV = std::cosh (v);

    for (int i = 1; i <= order / 2; ++i)
    {
        const double a = chebyshevPi * (2 * i - 1) / (2.0 * order);
        const double sn = std::sin (a), cs = std::cos (a);
        layout.addConjugatePairs ({-sn * sinhU, cs * coshU}, {-sn * sinhV, cs * coshV});
    }

    if (order % 2 != 0)
        layout.addSingle (-sinhU, -sinhV);
}
} // namespace

void ChebyshevI::designAnalogLowPass (PoleZeroLayout& layout, int order, double rippleDb) noexcept
{
    layout.reset();

    const double eps = std::sqrt (1.0 / std::exp (-rippleDb * 0.1 * std::log (10.0)) - 1.0);
    const double mu = inverseSinhOfReciprocal (eps) / order;
    const double sinhMu = std::sinh (mu), coshMu = std::cosh (mu);

    for (int i = 0; i < order / 2; ++i)
    {
        const int k = 2 * i + 1 - order;
        const double phi = k * chebyshevPi / (2.0 * order);
        layout.addConjugatePairs ({-sinhMu * std::cos (phi), coshMu * std::sin (phi)}, infinity());
    }

    if (order % 2 != 0)
    {
        layout.addSingle (-sinhMu, infinity());
        layout.setNormal (0.0, 1.0);
    }
    else
    {
        layout.setNormal (0.0, std::pow (10.0, -rippleDb / 20.0));
    }
}

void ChebyshevI::designAnalogLowShelf (PoleZeroLayout& layout, int order, double gainDb,
                                       double rippleDb) noexcept
{
    designShelf (layout, order, gainDb, rippleDb);
}

void ChebyshevII::designAnalogLowPass (PoleZeroLayout& layout, int order, double stopBandDb) noexcept
{
    layout.reset();

    const double eps = std::sqrt (1.0 / (std::exp (stopBandDb * 0.1 * std::log (10.0)) - 1.0));
    const double mu = inverseSinhOfReciprocal (eps) / order;
    const double sinhMu = std::sinh (mu), coshMu = std::cosh (mu);
    const double fn = chebyshevPi / (2.0 * order);

    for (int k = 1; k <= order / 2 * 2; k += 2)
    {
        const double a = -sinhMu * std::cos ((k - order) * fn);
        const double b = coshMu * std::sin ((k - order) * fn);
        const double d2 = a * a + b * b;
        layout.addConjugatePairs ({a / d2, b / d2}, {0.0, 1.0 / std::cos (k * fn)});
    }

    if (order % 2 != 0)
        layout.addSingle (-1.0 / sinhMu, infinity());
}

void ChebyshevII::designAnalogLowShelf (PoleZeroLayout& layout, int order, double gainDb,
                                        double stopBandDb) noexcept
{
    designShelf (layout, order, gainDb, stopBandDb);
}

} // namespace Dsp
