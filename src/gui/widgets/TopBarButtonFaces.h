#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>

namespace VantLib::TopBarButtonFaces
{

/** Where the A/B buttons draw their two letters: the left and the right half of the button,
    3 pixels in from the edges and the middle, lowered by down (1 while drawn down, else 0). */
inline std::pair<juce::Rectangle<int>, juce::Rectangle<int>> letterHalves (int width, int height, int down)
{
    return {{3, down, width / 2 - 6, height}, {width / 2 + 3, down, width / 2 - 6, height}};
}

/** The font height of the letters of the two-letter faces. */
inline float letterHeight (int buttonHeight)
{
    return 0.8f * (float) buttonHeight;
}

} // namespace VantLib::TopBarButtonFaces
