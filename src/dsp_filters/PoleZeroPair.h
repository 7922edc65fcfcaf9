#pragma once

#include <complex>
#include <limits>

namespace Dsp
{

using Complex = std::complex<double>;

struct ComplexPair
{
    Complex first, second;
};

/** Two poles and two zeros: the roots of one second-order stage. A pair whose second pole and
    second zero are both exactly zero stands for one real pole and one real zero. */
struct PoleZeroPair
{
    ComplexPair poles, zeros;

    bool isSingle() const noexcept { return poles.second == 0.0 && zeros.second == 0.0; }
};

/** A zero at infinity, as the analog prototypes store it. */
inline Complex infinity() noexcept
{
    return {std::numeric_limits<double>::infinity(), 0.0};
}

} // namespace Dsp
