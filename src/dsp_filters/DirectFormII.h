#pragma once

#include "dsp_filters/BiquadStage.h"

namespace Dsp
{

/** The two delay values of one stage of one channel. */
struct DirectFormII
{
    void reset() noexcept { delay1 = delay2 = 0.0; }

    /** One sample through a stage; no denormal guard and no dither are added. */
    double process (double x, const BiquadStage& s) noexcept
    {
        const double w = x - s.a1 * delay1 - s.a2 * delay2;
        const double y = s.b0 * w + s.b1 * delay1 + s.b2 * delay2;
        delay2 = delay1;
        delay1 = w;
        return y;
    }

    double delay1 = 0.0;
    double delay2 = 0.0;
};

} // namespace Dsp
