#pragma once

namespace Dsp
{

/** A design's native parameter values by position. Positions at or beyond the design's parameter
    count are carried along but never read; sets are always copied whole. */
struct Params
{
    static constexpr int maxParams = 8;

    double& operator[] (int position) noexcept { return value[position]; }
    double operator[] (int position) const noexcept { return value[position]; }

    double value[maxParams]{};
};

} // namespace Dsp
