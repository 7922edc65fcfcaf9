/*
 * Stores a second-order section in normalised form and recovers its poles and zeros from the
 * coefficients as they were set.
 */
#include "dsp_filters/BiquadStage.h"

#include <cmath>

namespace Dsp
{

void BiquadStage::setCoefficients (double newA0, double newA1, double newA2, double newB0, double newB1,
                                   double newB2) noexcept
{
    // Given a0 = 2 and b0 = 1, the stage keeps 2 and 0.5, and getB0 multiplies back to 1. A zero
    // newA0 makes the quotients infinite or NaN, which isFinite reports.
    a0 = newA0;
    a1 = newA1 / newA0;
    a2 = newA2 / newA0;
    b0 = newB0 / newA0;
    b1 = newB1 / newA0;
    b2 = newB2 / newA0;
}

bool BiquadStage::isFinite() const noexcept
{
    return std::isfinite (a0) && std::isfinite (a1) && std::isfinite (a2) && std::isfinite (b0) &&
           std::isfinite (b1) && std::isfinite (b2);
}

PoleZeroPair biquadPoleState (const BiquadStage& stage) noexcept
{
    const double a0 = stage.getA0(), a1 = stage.getA1(), a2 = stage.getA2();
    const double b0 = stage.getB0(), b1 = stage.getB1(), b2 = stage.getB2();

    if (a2 == 0.0 && b2 == 0.0)
        return {{-a1, 0.0}, {-b0 / b1, 0.0}};

    // The complex square root lets a negative discriminant give a conjugate pair: a0 = 1, a1 = 0,
    // a2 = 0.25 yields poles at -0.5i and 0.5i.
    const Complex c = std::sqrt (Complex (a1 * a1 - 4.0 * a0 * a2, 0.0));
    const Complex d = std::sqrt (Complex (b1 * b1 - 4.0 * b0 * b2, 0.0));

    return {{-(a1 + c) / (2.0 * a0), (c - a1) / (2.0 * a0)}, {-(b1 + d) / (2.0 * b0), (d - b1) / (2.0 * b0)}};
}

} // namespace Dsp
