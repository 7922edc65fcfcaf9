#pragma once

#include <cmath>
#include <limits>

namespace VantLib
{

/** The integer part of value, limited to int's range; 0 for NaN. Settings and rates come from
    saved data, so a plain cast of a huge or undefined value must never happen. */
inline int truncateToInt (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    if (value >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();

    if (value <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();

    return (int) value;
}

} // namespace VantLib
