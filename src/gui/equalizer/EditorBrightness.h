#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace VantLib::Equalizer::GUI
{

/** The equaliser editor's brightness of a colour: sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2) of its
    channels in 0 ... 1. */
inline float getEditorBrightness (juce::Colour colour) noexcept
{
    const auto r = colour.getFloatRed(), g = colour.getFloatGreen(), b = colour.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

/** Above 0.5 a colour counts as light: black text and icons on it, else white. */
inline bool isLightForEditor (juce::Colour colour) noexcept
{
    return getEditorBrightness (colour) > 0.5f;
}

inline juce::Colour getContrastingInk (juce::Colour background) noexcept
{
    return isLightForEditor (background) ? juce::Colours::black : juce::Colours::white;
}

} // namespace VantLib::Equalizer::GUI
