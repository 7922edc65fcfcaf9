#include "dsp_filters/LegendrePrototype.h"

#include <array>
#include <cmath>

namespace Dsp::Legendre
{

namespace
{
// Polynomials in t or x, lowest power first, up to the degree of L.
using Polynomial = std::array<double, maxOrder + 1>;

/** The weights of the Legendre polynomials in S(t), for which L(1) = 1. */
void legendreWeights (int order, Polynomial& weights) noexcept
{
    const int k = (order - 1) / 2;
    weights.fill (0.0);

    if (order % 2 != 0)
    {
        for (int i = 0; i <= k; ++i)
            weights[static_cast<size_t> (i)] = (2 * i + 1) / (std::sqrt (2.0) * (k + 1));
    }
    else
    {
        for (int i = k % 2; i <= k; i += 2)
            weights[static_cast<size_t> (i)] = (2 * i + 1) / std::sqrt ((k + 1.0) * (k + 2.0));
    }
}

/** S(t), the weighted sum of the Legendre polynomials P_0 .. P_k. */
void weightedLegendreSum (int k, const Polynomial& weights, Polynomial& s) noexcept
{
    Polynomial older{}, previous{}, current{};
    s.fill (0.0);

    for (int i = 0; i <= k; ++i)
    {
        current.fill (0.0);

        if (i == 0)
        {
            current[0] = 1.0;
        }
        else if (i == 1)
        {
            current[1] = 1.0;
        }
        else
        {
            // i P_i = (2i - 1) t P_(i-1) - (i - 1) P_(i-2)
            for (int j = 0; j <= i; ++j)
            {
                const double shifted = j > 0 ? previous[static_cast<size_t> (j - 1)] : 0.0;
                current[static_cast<size_t> (j)] =
                    ((2 * i - 1) * shifted - (i - 1) * older[static_cast<size_t> (j)]) / i;
            }
        }

        for (int j = 0; j <= i; ++j)
            s[static_cast<size_t> (j)] += weights[static_cast<size_t> (i)] * current[static_cast<size_t> (j)];

        older = previous;
        previous = current;
    }
}
} // namespace

bool optimumPolynomial (int order, double* l) noexcept
{
    if (order < 1 || order > maxOrder)
        return false;

    const int k = (order - 1) / 2;
    Polynomial weights, s, v{}, w{};
    legendreWeights (order, weights);
    weightedLegendreSum (k, weights, s);

    // V(t) = S(t)^2, times (1 + t) for an even order: degree order - 1.
    for (int i = 0; i <= k; ++i)
        for (int j = 0; j <= k; ++j)
            v[static_cast<size_t> (i + j)] += s[static_cast<size_t> (i)] * s[static_cast<size_t> (j)];

    if (order % 2 == 0)
        for (int j = 2 * k + 1; j >= 0; --j)
            v[static_cast<size_t> (j)] += j > 0 ? v[static_cast<size_t> (j - 1)] : 0.0;

    // W(t), the integral of V from 0.
    for (int j = 0; j < order; ++j)
        w[static_cast<size_t> (j + 1)] = v[static_cast<size_t> (j)] / (j + 1);

    // L(x) = W(2x - 1) - W(-1), by Horner's scheme on polynomials in x.
    for (int j = 0; j <= order; ++j)
        l[j] = 0.0;

    for (int p = order; p >= 0; --p)
    {
        for (int q = order; q >= 0; --q)
            l[q] = (q > 0 ? 2.0 * l[q - 1] : 0.0) - l[q];

        l[0] += w[static_cast<size_t> (p)];
    }

    l[0] = 0.0;

    // The slope at 0 of an even order vanishes; rounding would leave a trace of it.
    if (order % 2 == 0)
        l[1] = 0.0;

    return true;
}

bool designAnalogLowPass (PoleZeroLayout& layout, int order, RootFinder& finder) noexcept
{
    if (order < 1 || order > maxOrder || 2 * order > finder.getMaxDegree())
        return false;

    Polynomial l{};
    optimumPolynomial (order, l.data());

    // 1 + L(w^2) with w^2 = -s^2.
    finder.clear();
    auto* a = finder.coefficients();
    a[0] = 1.0 + l[0];

    for (int j = 1; j <= order; ++j)
        a[2 * j] = (j % 2 != 0 ? -1.0 : 1.0) * l[static_cast<size_t> (j)];

    if (! finder.solve (2 * order))
        return false;

    // The left half of the roots, in their order: largest imaginary part first.
    Complex poles[maxOrder];
    int numPoles = 0;

    for (int i = 0; i < 2 * order && numPoles < order; ++i)
        if (finder.roots()[i].real() <= 0.0)
            poles[numPoles++] = finder.roots()[i];

    if (numPoles < order)
        return false;

    layout.reset();

    for (int i = 0; i < order / 2; ++i)
        layout.addConjugatePairs (poles[i], infinity());

    if (order % 2 != 0)
        layout.addSingle (poles[order / 2].real(), infinity());

    return true;
}

} // namespace Dsp::Legendre
