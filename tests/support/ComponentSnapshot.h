#pragma once

// Pictures of components for GUI tests: a component drawn as the screen would show it, and pixel
// checks on the picture.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tovi::test
{

/** Draws the component with its children into an ARGB image of its size (transparent where it
    draws nothing) and keeps a PNG of it in the build tree's "snapshots" folder, named after the
    running test and name, for a look by eye. */
juce::Image takeSnapshot (juce::Component& component, const juce::String& name);

using PixelTest = std::function<bool (juce::Colour)>;

/** The pixels of area (clipped to the image) that pass the test. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test);

/** The smallest rectangle holding every pixel of area that passes the test; empty when none does. */
juce::Rectangle<int> findPixels (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test);

/** A test for colours within tolerance of expected in every channel, alpha included. */
PixelTest isColour (juce::Colour expected, int tolerance = 2);

/** A test for colours darker than the given brightness (0 to 1) and not transparent. */
PixelTest isDarkerThan (float brightness);

/** What a colour painted over an opaque background gives (source-over, straight alpha). */
juce::Colour paintedOver (juce::Colour background, juce::Colour paint);

} // namespace tovi::test
