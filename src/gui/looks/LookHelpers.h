#pragma once

// Small rules the library look and the flat look share.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>

namespace VantLib
{

/** Which corners of a shape are rounded: those where neither adjoining edge is flat. */
struct ShapeCorners
{
    bool topLeft = true;
    bool topRight = true;
    bool bottomLeft = true;
    bool bottomRight = true;

    static ShapeCorners fromFlatEdges (bool flatOnLeft, bool flatOnRight, bool flatOnTop, bool flatOnBottom)
    {
        return {! (flatOnLeft || flatOnTop), ! (flatOnRight || flatOnTop), ! (flatOnLeft || flatOnBottom),
                ! (flatOnRight || flatOnBottom)};
    }
};

/** A widget's colour as its shape is drawn: more saturated under focus, contrasted when pressed
    (more) or highlighted. */
inline juce::Colour getBaseColour (juce::Colour colour, bool focused, bool down, bool highlighted)
{
    const auto saturated = colour.withMultipliedSaturation (focused ? 1.3f : 0.9f);

    if (down)
        return saturated.contrasting (0.2f);

    if (highlighted)
        return saturated.contrasting (0.1f);

    return saturated;
}

/** The colour at half its alpha when the component (or a parent) is disabled. */
inline juce::Colour dimmedWhenDisabled (juce::Colour colour, const juce::Component& component)
{
    return colour.withMultipliedAlpha (component.isEnabled() ? 1.0f : 0.5f);
}

/** The colour with its alpha multiplied by factor, rounded to the nearest step (halves up) and kept
    at 255 or below. */
inline juce::Colour withScaledAlpha (juce::Colour colour, double factor)
{
    const auto alpha = std::lround (colour.getAlpha() * factor);
    return colour.withAlpha ((juce::uint8) juce::jlimit (0L, 255L, alpha));
}

/** Black on bright backgrounds (perceived brightness 0.5 or more), white on dark ones. */
inline juce::Colour getTextColourOn (juce::Colour background)
{
    return background.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

/** The centres of a resizer bar's three dots: the bar's centre and spacing either side of it,
    along the bar. */
inline std::array<juce::Point<float>, 3> getResizerBarDots (int w, int h, bool isVerticalBar, float spacing)
{
    const juce::Point<float> centre ((float) w / 2.0f, (float) h / 2.0f);
    const auto step = isVerticalBar ? juce::Point<float> (0.0f, spacing) : juce::Point<float> (spacing, 0.0f);
    return {centre - step, centre, centre + step};
}

} // namespace VantLib
