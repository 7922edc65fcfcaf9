/*
 * Places the analog poles and zeros of Butterworth low passes and low shelves at equal angles on
 * circles around the origin, adding a real one for odd orders.
 */
#include "dsp_filters/ButterworthPrototypes.h"

#include <cmath>

namespace Dsp::Butterworth
{

namespace
{
constexpr double pi = 3.141592653589793;
}

void designAnalogLowPass (PoleZeroLayout& layout, int order) noexcept
{
    layout.reset();

    for (int i = 0; i < order / 2; ++i)
    {
        // Angles lie between 90 and 180 degrees, so the poles are in the stable left half-plane:
        // order 4 gives 112.5 and 157.5, and the conjugates complete the set.
        const double theta = pi / 2.0 + (2 * i + 1) * pi / (2.0 * order);
        layout.addConjugatePairs (std::polar (1.0, theta), infinity());
    }

    if (order % 2 != 0)
        layout.addSingle (-1.0, infinity());
}

void designAnalogLowShelf (PoleZeroLayout& layout, int order, double gainDb) noexcept
{
    layout.reset();

    // Each zero lies g squared times as far out as its pole, which over all orders multiplies to
    // the full gain at DC. For 20 dB at order 1, g is about 3.162, the pole -0.316 and the zero
    // -3.162, a ratio of 10.
    const double g = std::pow (std::pow (10.0, gainDb / 20.0), 1.0 / (2.0 * order));
    const double gp = -1.0 / g;
    const double gz = -g;

    for (int i = 1; i <= order / 2; ++i)
    {
        // These angles lie in the right half-plane; the negative gp and gz turn them to the left.
        // Order 2 gives 45 degrees, which becomes 225.
        const double theta = pi * (0.5 - (2 * i - 1) / (2.0 * order));
        layout.addConjugatePairs (gp * std::polar (1.0, theta), gz * std::polar (1.0, theta));
    }

    if (order % 2 != 0)
        layout.addSingle (gp, gz);
}

} // namespace Dsp::Butterworth
