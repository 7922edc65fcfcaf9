#pragma once

#include <vector>

namespace VantLib
{

/** One routing entry: input channel `input`, convolved with impulse channel `impulseChannel`, is
    summed into output channel `output`. */
struct ConvolutionRoute
{
    int input = 0;
    int impulseChannel = 0;
    int output = 0;

    bool operator== (const ConvolutionRoute& other) const noexcept
    {
        return input == other.input && impulseChannel == other.impulseChannel && output == other.output;
    }
};

using ConvolutionRouting = std::vector<ConvolutionRoute>;

} // namespace VantLib
