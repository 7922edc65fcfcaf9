/*
 * Scales a sample by the Hamming raised cosine at position times step.
 */
#include "windows/HammingWindow.h"

#include <cmath>

namespace VantLib
{

float HammingWindow::windowValue (float x, float position, float step) const
{
    return x * (0.54f - 0.46f * std::cos (twoPi * position * step));
}

} // namespace VantLib
