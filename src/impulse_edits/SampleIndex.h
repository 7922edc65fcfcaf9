#pragma once

#include <cmath>

namespace VantLib
{

/** The int part of a sample position computed in double, limited to [low, high] before the
    conversion, so that huge or NaN parameter values (NaN gives low) cannot overflow an int. */
inline int truncateToIndex (double value, int low, int high) noexcept
{
    if (! (value > (double) low))
        return low;

    if (value >= (double) high)
        return high;

    return (int) value;
}

/** The same after rounding to the nearest integer, ties to even. */
inline int roundToIndex (double value, int low, int high) noexcept
{
    return truncateToIndex (std::nearbyint (value), low, high);
}

} // namespace VantLib
