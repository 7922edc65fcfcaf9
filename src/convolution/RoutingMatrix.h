#pragma once

#include <array>

namespace TOVICONVOLUTION4
{

/** The engine's channel limit for inputs, impulse channels and outputs alike. */
constexpr int maxChannels = 64;

/** [input][impulse channel]: the output that receives that convolution, or -1 (unrouted). */
using RoutingMatrix = std::array<std::array<int, maxChannels>, maxChannels>;

inline RoutingMatrix makeUnroutedMatrix()
{
    RoutingMatrix matrix;

    for (auto& row : matrix)
        row.fill (-1);

    return matrix;
}

} // namespace TOVICONVOLUTION4
