#pragma once

#include "dsp_filters/AnalogPrototype.h"
#include "dsp_filters/RootFinder.h"

namespace Dsp::Bessel
{

/** The highest order the Bessel prototypes design: their root finder's degree. */
constexpr int maxOrder = 25;

/** Coefficient k of the reverse Bessel polynomial of order n: (2n - k)! / (2^(n - k) k! (n - k)!). */
double reverseBesselCoefficient (int k, int n) noexcept;

/** Poles at the roots of the reverse Bessel polynomial, unscaled, every zero at infinity.
    Returns false, leaving the layout undefined, when the roots cannot be found. */
bool designAnalogLowPass (PoleZeroLayout& layout, int order, RootFinder& finder) noexcept;

/** Poles of the low pass; zeros where the polynomial plus (gain - 1) times its constant term
    vanishes, so that the gain applies at DC and 1 far above. Below a few decibels of cut some
    zeros are real: a pair then holds two different real zeros. */
bool designAnalogLowShelf (PoleZeroLayout& layout, int order, double gainDb, RootFinder& poleFinder,
                           RootFinder& zeroFinder) noexcept;

struct LowPassPrototype
{
    static constexpr double normalW = 0.0;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        RootFinderStorage<maxOrder> finder;
        return designAnalogLowPass (layout, input.order, finder);
    }
};

struct LowShelfPrototype
{
    static constexpr double normalW = 3.141592653589793;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        RootFinderStorage<maxOrder> poleFinder, zeroFinder;
        return designAnalogLowShelf (layout, input.order, input.gainDb, poleFinder, zeroFinder);
    }
};

} // namespace Dsp::Bessel
