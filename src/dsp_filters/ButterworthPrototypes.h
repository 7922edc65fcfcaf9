#pragma once

#include "dsp_filters/AnalogPrototype.h"

namespace Dsp::Butterworth
{

/** Poles evenly on the left half of the unit circle, every zero at infinity. */
void designAnalogLowPass (PoleZeroLayout& layout, int order) noexcept;

/** A shelf of the given gain below 1 rad/s and gain 1 far above it. */
void designAnalogLowShelf (PoleZeroLayout& layout, int order, double gainDb) noexcept;

struct LowPassPrototype
{
    static constexpr double normalW = 0.0;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        designAnalogLowPass (layout, input.order);
        return true;
    }
};

struct LowShelfPrototype
{
    static constexpr double normalW = 3.141592653589793;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        designAnalogLowShelf (layout, input.order, input.gainDb);
        return true;
    }
};

} // namespace Dsp::Butterworth
