#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VantLib
{

/** The settings of the skin editor's whole-skin adjustment; the defaults change nothing. */
struct ColourAdjustment
{
    /** Scales a* and b* of CIE L*a*b*: 0 gives greys, 2 doubles the colourfulness. */
    float colour = 1.0f;

    /** Added to L*, as a fraction of its range (1 adds 100). */
    float luminance = 0.0f;

    /** Degrees the hue turns by (HSB). */
    float hue = 0.0f;

    /** Multiplies the HSB saturation (capped at 1). */
    float saturation = 1.0f;

    /** The adjusted colour: L*a*b* scaled and moved (L* kept within 0 to 100), then the hue turned
        and the saturation multiplied; the alpha is kept. */
    juce::Colour apply (juce::Colour colour) const;
};

} // namespace VantLib
