/*
 * Recolours one colour in two stages, L*a*b* first and HSB second; a luminance of 0.5 on an L* of
 * 70 gives 120, held at 100.
 */
#include "gui/skins/ColourAdjustment.h"

#include "gui/looks/ColourHelpers.h"

namespace VantLib
{

juce::Colour ColourAdjustment::apply (juce::Colour original) const
{
    auto lab = colourToLabColour (original);
    lab.a *= colour;
    lab.b *= colour;
    lab.lightness = juce::jlimit (0.0f, 100.0f, lab.lightness + 100.0f * luminance);

    return labColourToColour (lab, 0.0f)
        .withAlpha (original.getAlpha())
        .withRotatedHue (hue / 360.0f)
        .withMultipliedSaturation (saturation);
}

} // namespace VantLib
