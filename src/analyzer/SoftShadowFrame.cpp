/*
 * Paints a bevelled frame as nested one-pixel rings from the inside outwards, giving each ring its
 * own alpha through a rounding, clamping helper.
 */
#include "analyzer/SoftShadowFrame.h"

#include <cmath>

namespace VantLib
{
namespace
{
juce::Colour withScaledAlpha (const juce::Colour& colour, float factor)
{
    const auto alpha = std::round ((float) colour.getAlpha() * factor);
    return colour.withAlpha ((juce::uint8) juce::jlimit (0.0f, 255.0f, alpha));
}
} // namespace

void drawSoftShadowFrame (juce::Graphics& g, int x, int y, int width, int height, int borderWidth,
                          const juce::Colour& topLeft, const juce::Colour& bottomRight,
                          bool outerRingStrongest)
{
    if (borderWidth < 1 || ! g.clipRegionIntersects ({x, y, width, height}))
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    const int e = borderWidth;

    for (int k = 0; k < e; ++k)
    {
        // With a border of 4, the factor runs from the inner to the outer ring as 0.25, 0.5, 0.75,
        // 1, or in the other case as 0.75, 0.5, 0.25, 0.
        const float u = outerRingStrongest ? (float) (k + 1) / (float) e : (float) (e - 1 - k) / (float) e;
        const int left = x + e - 1 - k;
        const int top = y + e - 1 - k;
        const int ringWidth = width - 2 * e + 2 + 2 * k;
        // The sides leave out the corner pixels, which the horizontal lines own, so translucent
        // colours are not blended twice there.
        const int sideHeight = height - 2 * e + 2 * k;

        g.setColour (withScaledAlpha (topLeft, u));
        g.fillRect (left, top, ringWidth, 1);
        g.setColour (withScaledAlpha (topLeft, 0.75f * u));
        g.fillRect (left, y + e - k, 1, sideHeight);
        g.setColour (withScaledAlpha (bottomRight, u));
        g.fillRect (left, y + height - e + k, ringWidth, 1);
        g.setColour (withScaledAlpha (bottomRight, 0.75f * u));
        g.fillRect (x + width - e + k, y + e - k, 1, sideHeight);
    }
}

} // namespace VantLib
