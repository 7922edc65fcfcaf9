/*
 * Scales a sample by the three-term Blackman cosine series, taken at position times step.
 */
#include "windows/BlackmanWindow2.h"

#include <cmath>

namespace VantLib
{

float BlackmanWindow2::windowValue (float x, float position, float step) const
{
    const float u = position * step;
    return x * (0.42f - 0.5f * std::cos (twoPi * u) + 0.08f * std::cos (2.0f * twoPi * u));
}

} // namespace VantLib
