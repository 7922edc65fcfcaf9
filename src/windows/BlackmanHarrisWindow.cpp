/*
 * Scales one sample by the four-term Blackman-Harris cosine series, taken half a step after the
 * given position.
 */
#include "windows/BlackmanHarrisWindow.h"

#include <cmath>

namespace VantLib
{

float BlackmanHarrisWindow::windowValue (float x, float position, float step) const
{
    const float v = (position + 0.5f) * step;
    return x * (0.35875f - 0.48829f * std::cos (twoPi * v) + 0.14128f * std::cos (2.0f * twoPi * v) -
                0.01168f * std::cos (3.0f * twoPi * v));
}

} // namespace VantLib
