/*
 * Turns directly given poles and zeros into the coefficients of one biquad stage; the gain in
 * decibels scales the numerator alone.
 */
#include "dsp_filters/CustomDesigns.h"

#include <cmath>

namespace Dsp::Custom::Design
{

bool OnePole::calculate (const Params& p, BiquadStage& stage) noexcept
{
    const double g = std::pow (10.0, p[1] / 20.0);
    const double pole = p[2];
    const double zero = p[3];
    stage.setCoefficients (1.0, -pole, 0.0, -zero * g, g, 0.0);
    return true;
}

bool TwoPole::calculate (const Params& p, BiquadStage& stage) noexcept
{
    const double g = std::pow (10.0, p[1] / 20.0);
    // Not std::polar, whose distance must not be negative.
    const Complex pole (p[2] * std::cos (p[3]), p[2] * std::sin (p[3]));
    const Complex zero (p[4] * std::cos (p[5]), p[4] * std::sin (p[5]));
    // A conjugate pair multiplies out to 1 - 2 Re(p) z^-1 + |p|^2 z^-2: distance 0.5 at angle 0
    // gives -1 and 0.25.
    stage.setCoefficients (1.0, -2.0 * pole.real(), std::norm (pole), g, -2.0 * zero.real() * g,
                           std::norm (zero) * g);
    return true;
}

} // namespace Dsp::Custom::Design
