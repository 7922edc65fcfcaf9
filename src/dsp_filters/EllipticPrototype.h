#pragma once

#include "dsp_filters/AnalogPrototype.h"

namespace Dsp::Elliptic
{

/** The highest order the elliptic prototype designs. */
constexpr int maxOrder = 50;

/** The complete elliptic integral of the first kind, K(k), by the arithmetic-geometric mean. */
double ellipticK (double k) noexcept;

/** A Cauer low pass with equiripple pass band of rippleDb up to 1 rad/s and zeros in the stop
    band, which begins at 5 e^(transitionWidth - 1) + 1 rad/s. Sets the normal: DC, at gain 1 for an
    odd order and at the ripple's lower edge for an even one.

    Returns false, leaving the layout undefined, for an order outside 1..maxOrder, when the
    factorisation of the characteristic polynomial does not converge (values that are not finite)
    or when a pole would not lie in the left half-plane.
*/
bool designAnalogLowPass (PoleZeroLayout& layout, int order, double rippleDb,
                          double transitionWidth) noexcept;

struct LowPassPrototype
{
    static constexpr double normalW = 0.0;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        return designAnalogLowPass (layout, input.order, input.extra[0], input.extra[1]);
    }
};

} // namespace Dsp::Elliptic
