#pragma once

#include "dsp_filters/AnalogPrototype.h"

namespace Dsp
{

namespace ChebyshevI
{
/** Equiripple pass band of the given ripple up to 1 rad/s. Sets the normal: DC, at gain 1 for an
    odd order and at the ripple's lower edge for an even one. */
void designAnalogLowPass (PoleZeroLayout& layout, int order, double rippleDb) noexcept;

/** A shelf of the given gain below 1 rad/s, rippling by at most rippleDb, gain 1 far above.
    Below 1e-12 dB of gain the shelf is flat: poles and zeros coincide. */
void designAnalogLowShelf (PoleZeroLayout& layout, int order, double gainDb, double rippleDb) noexcept;

struct LowPassPrototype
{
    static constexpr double normalW = 0.0;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        designAnalogLowPass (layout, input.order, input.extra[0]);
        return true;
    }
};

struct LowShelfPrototype
{
    static constexpr double normalW = 3.141592653589793;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        designAnalogLowShelf (layout, input.order, input.gainDb, input.extra[0]);
        return true;
    }
};
} // namespace ChebyshevI

namespace ChebyshevII
{
/** Flat pass band; from 1 rad/s on the stop band stays stopBandDb below the pass band. */
void designAnalogLowPass (PoleZeroLayout& layout, int order, double stopBandDb) noexcept;

/** The Chebyshev I shelf with the stop-band level in the place of the ripple. */
void designAnalogLowShelf (PoleZeroLayout& layout, int order, double gainDb, double stopBandDb) noexcept;

struct LowPassPrototype
{
    static constexpr double normalW = 0.0;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        designAnalogLowPass (layout, input.order, input.extra[0]);
        return true;
    }
};

struct LowShelfPrototype
{
    static constexpr double normalW = 3.141592653589793;
    static constexpr double normalGain = 1.0;

    static bool design (PoleZeroLayout& layout, const AnalogPrototypeInput& input) noexcept
    {
        designAnalogLowShelf (layout, input.order, input.gainDb, input.extra[0]);
        return true;
    }
};
} // namespace ChebyshevII

} // namespace Dsp
