#pragma once

#include "modulation/LinearRamp.h"
#include "modulation/MultiplicativeRamp.h"

namespace VantLib
{

/** The chain's level glide: a constant ratio per sample from the level reached to the target,
    from and to at least 1e-10, and the target exactly once it ends. The kernel's ramp already
    follows these rules. */
using MultiplicativeGlide = MultiplicativeRamp;

/** The chain's pre-delay and width glide: equal steps per sample, ending exactly on the target. */
using LinearGlide = LinearRamp;

} // namespace VantLib
