/*
 * Finds all roots of a complex polynomial, one at a time. solve works on a copy of the
 * coefficients: laguerre finds a root, the copy is divided by it, and the next search runs on a
 * polynomial one degree lower. The estimates are then refined against the untouched coefficients
 * and sorted. The caller fills the coefficients before calling solve, and a false result at any
 * step ends it early.
 */
#include "dsp_filters/RootFinder.h"

#include <algorithm>
#include <cmath>

namespace Dsp
{

namespace
{
// Tied to the table below: step 80 reads fractions[8], its last entry, so a limit of 90 or more
// needs a longer table.
constexpr int maxIterations = 80;

// Every tenth step moves by a fraction of the step, which breaks the limit cycles the plain
// iteration can fall into.
constexpr double fractions[] = {0.0, 0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};

// An insertion sort: imaginary parts 0, -1, 1 become 1, 0, -1. The strict comparison keeps roots
// with equal parts in their order.
void sortByImaginaryPartDescending (Complex* roots, int count) noexcept
{
    for (int j = 1; j < count; ++j)
    {
        const Complex x = roots[j];
        int i = j - 1;

        for (; i >= 0 && roots[i].imag() < x.imag(); --i)
            roots[i + 1] = roots[i];

        roots[i + 1] = x;
    }
}
} // namespace

bool RootFinder::laguerre (const Complex* a, int degree, Complex& x) noexcept
{
    const double m = degree;

    for (int iteration = 1; iteration <= maxIterations; ++iteration)
    {
        Complex b = a[degree];
        Complex d = 0.0;
        Complex f = 0.0;
        double err = std::abs (b);
        const double absX = std::abs (x);

        // One Horner pass yields the value b, the first derivative d and half the second
        // derivative f. The update order matters, as each line needs the previous value of the
        // next. err gathers the magnitudes that bound the rounding error of b.
        for (int j = degree - 1; j >= 0; --j)
        {
            f = x * f + d;
            d = x * d + b;
            b = x * b + a[j];
            err = std::abs (b) + absX * err;
        }

        err *= 2.220446049250313e-16;

        // An infinite bound would take any value for a root.
        if (! std::isfinite (err))
            return false;

        // Within the rounding error the value cannot be told from zero. This also keeps b = 0 out
        // of the divisions below.
        if (std::abs (b) <= err)
            return true;

        const Complex g = d / b;
        const Complex h = g * g - 2.0 * f / b;
        const Complex sq = std::sqrt ((m - 1.0) * (m * h - g * g));
        const Complex gp = g + sq;
        const Complex gm = g - sq;
        const double absP = std::abs (gp);
        const double absM = std::abs (gm);
        // The larger denominator gives the shorter step and avoids the one that suffers from
        // cancellation.
        const Complex larger = absP >= absM ? gp : gm;
        const double largest = std::max (absP, absM);

        // Both denominators can vanish: s^3 - 1 at x = 0 has d = f = 0. A step of length 1 + |x|,
        // at an angle that changes with the iteration, then leaves that point.
        const Complex dx =
            largest > 0.0 ? m / larger : (1.0 + absX) * std::polar (1.0, static_cast<double> (iteration));
        const Complex x1 = x - dx;

        // The step is too small to change x in double precision, so further steps would gain
        // nothing.
        if (x1 == x)
            return true;

        if (iteration % 10 != 0)
            x = x1;
        else
            x -= fractions[iteration / 10] * dx;
    }

    return false;
}

RootFinder::RootFinder (Complex* coefficientStorage, Complex* workingStorage, Complex* rootStorage,
                        int maxDegreeOfStorage) noexcept
    : coef (coefficientStorage)
    , work (workingStorage)
    , root (rootStorage)
    , maxDegree (maxDegreeOfStorage)
{
}

void RootFinder::clear() noexcept
{
    std::fill (coef, coef + maxDegree + 1, Complex());
    std::fill (work, work + maxDegree + 1, Complex());
    std::fill (root, root + maxDegree, Complex());
}

bool RootFinder::solve (int degree) noexcept
{
    if (degree < 1 || degree > maxDegree)
        return false;

    // Deflation overwrites its input, and the polishing below still needs the original
    // coefficients.
    std::copy (coef, coef + degree + 1, work);

    for (int j = degree; j >= 1; --j)
    {
        Complex x = 0.0;

        if (! laguerre (work, j, x))
            return false;

        if (std::abs (x.imag()) <= 2.0e-30 * std::abs (x.real()))
            x.imag (0.0);

        root[j - 1] = x;

        // Synthetic division by (s - x), from the top coefficient down.
        Complex carry = work[j];

        // For s^2 - 3s + 2 and x = 1, work goes from {2, -3, 1} to {-2, 1} in its low entries,
        // which is s - 2. The final carry is the remainder, here 0, and is dropped.
        for (int i = j - 1; i >= 0; --i)
        {
            const Complex next = work[i];
            work[i] = carry;
            carry = x * carry + next;
        }
    }

    // Each deflation passes on the error of the root it used. Restarting from the estimates on the
    // full polynomial removes that build-up.
    for (int j = 0; j < degree; ++j)
        if (! laguerre (coef, degree, root[j]))
            return false;

    sortByImaginaryPartDescending (root, degree);
    return true;
}

} // namespace Dsp
