#pragma once

#include "dsp_filters/AnalogPrototype.h"
#include "dsp_filters/RootFinder.h"

namespace Dsp::Legendre
{

/** The highest order the Legendre prototype designs. */
constexpr int maxOrder = 25;

/** The optimum-L polynomial of an order: |H(jw)|^2 = 1 / (1 + L(w^2)) is the steepest monotonic
    response with L(1) = 1. Writes L's coefficients, lowest power first, to l[0..order]; returns
    false for an order outside 1..maxOrder. */
bool optimumPolynomial (int order, double* l) noexcept;

/** Poles at the left-half-plane roots of 1 + L(-s^2), every zero at infinity. The finder needs
    room for degree 2 * order. Returns false, leaving the layout undefined, when the roots cannot
    be found. */
bool designAnalogLowPass (PoleZeroLayout& layout, int order, RootFinder& finder) noexcept;

struct LowPassPrototype
{
    static constexpr double normalW = 0.0;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        RootFinderStorage<2 * maxOrder> finder;
        return designAnalogLowPass (layout, input.order, finder);
    }
};

} // namespace Dsp::Legendre
