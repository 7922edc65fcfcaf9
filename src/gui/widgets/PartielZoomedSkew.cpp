/*
 * Maps fader travel to parameter value and back with two power curves that meet at travel b and
 * value a.
 */
#include "gui/widgets/PartielZoomedSkew.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace VantLib
{
namespace
{
/** Arguments outside 0 ... 1 (or NaN) would give NaN from the fractional powers. */
double clampUnit (double x)
{
    return std::isnan (x) ? 0.0 : juce::jlimit (0.0, 1.0, x);
}
} // namespace

PartielZoomedSkew::PartielZoomedSkew (double lowerShare, double lowerEnd, double lowerExponent,
                                      double upperExponent)
    : a (lowerShare)
    , b (lowerEnd)
    , c (lowerExponent)
    , d (upperExponent)
{
    // These limits keep the divisions by a, b, 1 - a, 1 - b, c and d away from zero.
    jassert (a > 0.0 && a < 1.0 && b > 0.0 && b < 1.0 && c > 0.0 && d > 0.0);
}

double PartielZoomedSkew::toParameterValue (double position) const
{
    // Below b only the first term grows; above it that term stays at a and the second adds to it.
    // With a = 0.25, b = 0.5, c = 2, d = 1, position 0.25 gives 0.0625 and 0.75 gives 0.25 + 0.375
    // = 0.625.
    const auto p = clampUnit (position);
    const auto lower = a * std::pow (std::min (p, b) / b, c);
    const auto upper = (1.0 - a) * std::pow (std::max (p - b, 0.0) / (1.0 - b), d);
    return juce::jlimit (0.0, 1.0, lower + upper);
}

double PartielZoomedSkew::toFaderPosition (double parameterValue) const
{
    const auto x = clampUnit (parameterValue);
    const auto lower = b * std::pow (std::min (x, a) / a, 1.0 / c);
    const auto upper = (1.0 - b) * std::pow (std::max (x - a, 0.0) / (1.0 - a), 1.0 / d);
    return juce::jlimit (0.0, 1.0, lower + upper);
}

} // namespace VantLib
