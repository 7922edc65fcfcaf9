#pragma once

#include "platform/VectorOps.h"

namespace VantLib
{

/** Multiplies every signal by the ramp's next values: one value per sample index, shared by all
    signals. Without a running ramp the target scales them; scratch holds numSamples values. */
template <typename Ramp>
void scaleByRamp (Ramp& ramp, float* const* signals, int numSignals, int numSamples, float* scratch) noexcept
{
    using Platform::VectorOps;

    if (! ramp.isRamping())
    {
        for (int s = 0; s < numSignals; ++s)
            VectorOps::scale (signals[s], ramp.getTarget(), numSamples);

        return;
    }

    for (int k = 0; k < numSamples; ++k)
        scratch[k] = ramp.getNextValue();

    for (int s = 0; s < numSignals; ++s)
        VectorOps::multiply (signals[s], scratch, numSamples);
}

} // namespace VantLib
