/*
 * Checks how VantLib turns a Lab colour and a lightness offset into a juce::Colour, and which
 * highlight step it picks for a colour. Expected shades come from a separate double-precision
 * conversion, blended towards white or black where the request leaves the lightness range. Lab
 * lightness runs from 0 to 100 while offsets are fractions of that range, so 0.3 means 30 units.
 */
#include "gui/looks/ColourHelpers.h"
#include "gui/looks/VantLookAndFeel.h"

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovi::test;
using VantLib::LabColour;
using VantLib::labColourToColour;

namespace
{
/** CIE L*a*b* (D65) to 8-bit sRGB by the textbook formulas in double precision, alpha opaque. */
juce::Colour referenceLabToSrgb (double lightness, double a, double b)
{
    // fy carries the lightness alone, and a and b only shift fx and fz away from it. At lightness
    // 0 with a = 30, y is 0 but fx is 0.06 larger than fy and gives an x above 0, so a coloured
    // shade at lightness 0 is not black.
    const auto fy = (lightness + 16.0) / 116.0;
    const auto fx = fy + a / 500.0;
    const auto fz = fy - b / 200.0;
    const auto inverse = [] (double f)
    { return f * f * f > 216.0 / 24389.0 ? f * f * f : (116.0 * f - 16.0) / (24389.0 / 27.0); };

    const auto x = inverse (fx) * 0.95047;
    const auto y = inverse (fy);
    const auto z = inverse (fz) * 1.08883;

    const auto toByte = [] (double linear)
    {
        const auto v = linear > 0.0031308 ? 1.055 * std::pow (linear, 1.0 / 2.4) - 0.055 : 12.92 * linear;
        // Strong Lab colours can fall outside sRGB, so the clamp has to come before the cast: a
        // channel of 1.2 would otherwise become 306, which does not fit a byte.
        return (juce::uint8) std::lround (juce::jlimit (0.0, 1.0, v) * 255.0);
    };

    return juce::Colour (toByte (3.2406 * x - 1.5372 * y - 0.4986 * z),
                         toByte (-0.9689 * x + 1.8758 * y + 0.0415 * z),
                         toByte (0.0557 * x - 0.2040 * y + 1.0570 * z));
}

/** Each channel moved the given proportion of the way to the target byte. */
juce::Colour blended (juce::Colour colour, juce::uint8 target, double proportion)
{
    const auto mix = [=] (juce::uint8 channel) {
        return (juce::uint8) std::lround ((double) channel +
                                          ((double) target - (double) channel) * proportion);
    };

    return juce::Colour (mix (colour.getRed()), mix (colour.getGreen()), mix (colour.getBlue()),
                         colour.getAlpha());
}
} // namespace

TEST (LabColourShades, withoutOffsetAColourFromSrgbComesBackWithinOneStepPerChannel)
{
    // Skin colours of the factory skins, primaries, greys and translucent colours.
    for (const auto argb : {0xff76a2c2u, 0xffede3c4u, 0xff2560a3u, 0xff9f6a2du, 0x503c6698u, 0x50957640u,
                            0xff000000u, 0xffffffffu, 0xff808080u, 0xffd3d3d3u, 0xffff0000u, 0xff00ff00u,
                            0xff0000ffu, 0xffffff00u, 0xff00ffffu, 0xffff00ffu, 0xff010203u, 0x00123456u})
    {
        const juce::Colour colour (argb);
        SCOPED_TRACE (colour.toDisplayString (true));
        EXPECT_TRUE (coloursNear (labColourToColour (VantLib::colourToLabColour (colour), 0.0f), colour, 1));
    }
}

TEST (LabColourShades, anOffsetMovesTheLightnessInWholeLabUnitsAndKeepsAAndB)
{
    struct Case
    {
        LabColour lab;
        float offset;
        double expectedLightness;
    };

    // The offset is scaled by 100 and added: 65 with -0.45 gives 20. Two rows land exactly on 100
    // and 0, where no blending may set in yet.
    const Case cases[] = {
        {{50.0f, 20.0f, -30.0f, 1.0f}, 0.3f, 80.0}, {{50.0f, 20.0f, -30.0f, 1.0f}, -0.2f, 30.0},
        {{65.0f, -4.0f, -18.0f, 1.0f}, 0.1f, 75.0}, {{65.0f, -4.0f, -18.0f, 1.0f}, -0.45f, 20.0},
        {{90.0f, 1.0f, 12.0f, 1.0f}, 0.1f, 100.0},  {{20.0f, 30.0f, 20.0f, 1.0f}, -0.2f, 0.0},
        {{40.0f, 0.0f, 0.0f, 1.0f}, 0.15f, 55.0},   {{75.0f, -30.0f, 40.0f, 1.0f}, -0.1f, 65.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lab.lightness) + " " + juce::String (c.offset));
        EXPECT_TRUE (coloursNear (labColourToColour (c.lab, c.offset),
                                  referenceLabToSrgb (c.expectedLightness, c.lab.a, c.lab.b), 1));
    }
}

TEST (LabColourShades, pastTheLightnessRangeTheShadeAtTheEndIsBlendedTowardsWhiteOrBlack)
{
    struct Case
    {
        LabColour lab;
        float offset;
        double endLightness;
        juce::uint8 target;
        double proportion;
    };

    // The part of the request outside 0 to 1 sets the proportion, with a different factor at each
    // end. Above, it counts five times: 1.0 + 0.04 gives 0.2. Below, it counts twice: 0.05 - 0.1
    // gives 0.1. The proportion stops at 1, as in the row asking for 1.7.
    const Case cases[] = {
        // Requested lightness 1.1: the L 100 shade halfway to white; 1.2 and beyond: white.
        {{90.0f, 10.0f, -20.0f, 1.0f}, 0.2f, 100.0, 255, 0.5},
        {{95.0f, 10.0f, -20.0f, 1.0f}, 0.25f, 100.0, 255, 1.0},
        {{80.0f, 10.0f, -20.0f, 1.0f}, 0.9f, 100.0, 255, 1.0},
        {{100.0f, -5.0f, 5.0f, 1.0f}, 0.04f, 100.0, 255, 0.2},
        // Requested lightness -0.2: the L 0 shade (a and b kept) 40 % towards black; -0.5: black.
        {{20.0f, 30.0f, 20.0f, 1.0f}, -0.4f, 0.0, 0, 0.4},
        {{20.0f, 30.0f, 20.0f, 1.0f}, -0.7f, 0.0, 0, 1.0},
        {{10.0f, 30.0f, 20.0f, 1.0f}, -0.9f, 0.0, 0, 1.0},
        {{5.0f, 40.0f, 40.0f, 1.0f}, -0.1f, 0.0, 0, 0.1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lab.lightness) + " " + juce::String (c.offset));
        const auto end = referenceLabToSrgb (c.endLightness, c.lab.a, c.lab.b);
        EXPECT_TRUE (
            coloursNear (labColourToColour (c.lab, c.offset), blended (end, c.target, c.proportion), 2));
    }
}

TEST (LabColourShades, theAlphaSurvivesToTheByteAlsoWhenBlendedTowardsWhiteOrBlack)
{
    // Values outside 0 to 1 are clamped. Two rows sit at about half a byte and pin the rounding:
    // 0.5 * 255 = 127.5 has to give 128, but 0.7 * 255, about 178.5, has to give 178.
    const std::pair<float, int> alphas[] = {{0.0f, 0},     {0.2f, 51},  {0.5f, 128}, {0.7f, 178},
                                            {0.999f, 255}, {1.0f, 255}, {1.5f, 255}, {-0.5f, 0}};

    for (const auto& [alpha, expectedByte] : alphas)
    {
        // From lightness 60 these offsets ask for 0.6, 0.8, 1.2, 0.2 and -0.2, which covers the
        // plain path and both blends.
        for (const auto offset : {0.0f, 0.2f, 0.6f, -0.4f, -0.8f})
        {
            SCOPED_TRACE (juce::String (alpha) + " " + juce::String (offset));
            EXPECT_EQ (labColourToColour ({60.0f, 10.0f, 10.0f, alpha}, offset).getAlpha(), expectedByte);
        }
    }
}

TEST (LabColourShades, lightGreysAndWhiteHighlightInSmallerStepsThanEveryOtherColour)
{
    // The small step needs three equal channels of at least 0xd3, whatever the alpha. 0xd2d2d2 is
    // one step too dark, and 0xd3d3d4 is bright enough but no longer a pure grey.
    const std::pair<juce::uint32, float> cases[] = {
        {0xffd3d3d3, 0.1f},  {0xffffffff, 0.1f},  {0xffe6e6e6, 0.1f},  {0x80d3d3d3, 0.1f},
        {0xffd2d2d2, 0.15f}, {0xffd3d3d4, 0.15f}, {0xff808080, 0.15f}, {0xff000000, 0.15f},
        {0xff2c7eba, 0.15f}, {0xffffffef, 0.15f}, {0xffadd8e6, 0.15f},
    };

    for (const auto& [argb, step] : cases)
        EXPECT_FLOAT_EQ (VantLib::VantLookAndFeel::getHighlightStep (juce::Colour (argb)), step)
            << juce::String::toHexString ((juce::int64) argb);
}
