#pragma once

namespace VantLib
{

/** One value of a fader scale, in the scale's own unit. The marker travels with the value and is
    left for the owner; no scale operation reads it. */
struct FaderValue
{
    double value = 0.0;
    bool marker = false;
};

} // namespace VantLib
