#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace Dsp
{

/** The order a design step uses: truncated toward zero and kept within 1..maxOrder, so that no
    design ever needs more stages than its storage holds. */
inline int clampOrder (double value, int maxOrder) noexcept
{
    const double truncated = std::trunc (value);

    if (! (truncated >= 1.0))
        return 1;

    return truncated >= maxOrder ? maxOrder : static_cast<int> (truncated);
}

/** Two lists of parameter ids, one after the other. */
template <std::size_t A, std::size_t B>
constexpr std::array<int, A + B> joinIds (const std::array<int, A>& first,
                                          const std::array<int, B>& second) noexcept
{
    std::array<int, A + B> result{};

    for (std::size_t i = 0; i < A; ++i)
        result[i] = first[i];

    for (std::size_t i = 0; i < B; ++i)
        result[A + i] = second[i];

    return result;
}

} // namespace Dsp
