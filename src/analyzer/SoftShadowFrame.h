#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VantLib
{

/** Draws a frame of borderWidth one-pixel rings just inside the rectangle: the top and left
    sides in topLeft, the bottom and right sides in bottomRight, each ring's alpha scaled by its
    depth (the left and right sides at three quarters of it). With outerRingStrongest the outermost
    ring has the colours' full alpha and the frame fades towards the inside; otherwise the
    innermost ring is strongest and the outermost transparent. Nothing is drawn outside the clip
    or for a border below 1. */
void drawSoftShadowFrame (juce::Graphics& g, int x, int y, int width, int height, int borderWidth,
                          const juce::Colour& topLeft, const juce::Colour& bottomRight,
                          bool outerRingStrongest);

} // namespace VantLib
