#pragma once

#include "dsp_filters/PoleZeroPair.h"

namespace Dsp
{

/** One second-order section, (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).

    a0 is kept as given and the other five are kept divided by it, so that processing and
    responses work with the divided values; the getters give the coefficients as they were set.
*/
struct BiquadStage
{
    void setCoefficients (double newA0, double newA1, double newA2, double newB0, double newB1,
                          double newB2) noexcept;

    double getA0() const noexcept { return a0; }
    double getA1() const noexcept { return a1 * a0; }
    double getA2() const noexcept { return a2 * a0; }
    double getB0() const noexcept { return b0 * a0; }
    double getB1() const noexcept { return b1 * a0; }
    double getB2() const noexcept { return b2 * a0; }

    bool isFinite() const noexcept;

    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double b0 = 1.0;
};

/** The poles and zeros of a stage: a single pair for a first-order stage. */
PoleZeroPair biquadPoleState (const BiquadStage& stage) noexcept;

} // namespace Dsp
