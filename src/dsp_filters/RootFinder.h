#pragma once

#include "dsp_filters/PoleZeroPair.h"

#include <array>

namespace Dsp
{

/** Finds every root of a polynomial with complex coefficients by Laguerre's method, with
    deflation, polishing on the undeflated polynomial and a sort by imaginary part.

    The storage belongs to a RootFinderStorage, so that a design step can keep it on its stack.
*/
class RootFinder
{
public:
    int getMaxDegree() const noexcept { return maxDegree; }

    /** Coefficient k multiplies s^k; entries 0..maxDegree. */
    Complex* coefficients() noexcept { return coef; }

    /** The roots that the last successful solve found, largest imaginary part first. */
    const Complex* roots() const noexcept { return root; }

    /** Zeroes the coefficients, the working copy and the roots. */
    void clear() noexcept;

    /** Finds the roots of the polynomial of the given degree. Returns false, with the roots
        undefined, when an iteration does not converge or the degree does not fit. */
    bool solve (int degree) noexcept;

    /** Laguerre's iteration on the polynomial a[0..degree] from the start value x, at most 80
        steps. Returns false when it does not converge; x then holds the last estimate. */
    static bool laguerre (const Complex* a, int degree, Complex& x) noexcept;

    RootFinder (const RootFinder&) = delete;
    RootFinder& operator= (const RootFinder&) = delete;

protected:
    RootFinder (Complex* coefficientStorage, Complex* workingStorage, Complex* rootStorage,
                int maxDegreeOfStorage) noexcept;
    ~RootFinder() = default;

private:
    Complex* const coef;
    Complex* const work;
    Complex* const root;
    const int maxDegree;
};

namespace detail
{
// A base of RootFinderStorage, so that the arrays exist before the finder takes their addresses.
template <int MaxDegree>
struct RootFinderArrays
{
    std::array<Complex, MaxDegree + 1> coefficientStorage{};
    std::array<Complex, MaxDegree + 1> workingStorage{};
    std::array<Complex, MaxDegree> rootStorage{};
};
} // namespace detail

/** A root finder with room for polynomials up to degree MaxDegree, cleared at construction. */
template <int MaxDegree>
class RootFinderStorage : private detail::RootFinderArrays<MaxDegree>, public RootFinder
{
    using Arrays = detail::RootFinderArrays<MaxDegree>;

public:
    RootFinderStorage() noexcept
        : RootFinder (Arrays::coefficientStorage.data(), Arrays::workingStorage.data(),
                      Arrays::rootStorage.data(), MaxDegree)
    {
    }
};

} // namespace Dsp
