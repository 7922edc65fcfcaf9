/*
 * Scales a sample by the Hann raised cosine, zero at position 0.
 */
#include "windows/HannWindow.h"

#include <cmath>

namespace VantLib
{

float HannWindow::windowValue (float x, float position, float step) const
{
    return x * (0.5f * (1.0f - std::cos (twoPi * position * step)));
}

} // namespace VantLib
