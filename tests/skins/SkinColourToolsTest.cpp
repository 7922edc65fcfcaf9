/*
 * Checks the colour helpers: the conversion to L*a*b* against a separate computation in double
 * precision, and the functions that copy store colours onto buttons and child components. The
 * component tests read the result back with findColour and use the store's use counts to see how
 * often a colour was fetched. Ids the store does not hold are passed on purpose to bring out the
 * fallback colours.
 */
#include "skins/SkinColourTools.h"
#include "skins/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovi::test;
namespace Ids = VantLib::SkinColourIds;

namespace
{
struct Lab
{
    double l, a, b;
};

// The CIE L*a*b* conversion with the D65 white in double precision.
Lab referenceLab (juce::uint8 red, juce::uint8 green, juce::uint8 blue)
{
    // Undoes the sRGB curve and scales to 0 to 100. The branch changes between the bytes 10 and
    // 11: 10 / 255 = 0.0392 is still on the straight part, 11 / 255 = 0.0431 on the power curve.
    const auto linear = [] (juce::uint8 byte)
    {
        const double v = byte / 255.0;
        return 100.0 * (v > 0.04045 ? std::pow ((v + 0.055) / 1.055, 2.4) : v / 12.92);
    };
    // Small ratios use a straight line in place of the cube root. For black, t = 0 gives 16 / 116,
    // so the lightness becomes 116 * 16 / 116 - 16 = 0.
    const auto f = [] (double t) { return t > 0.008856 ? std::cbrt (t) : 7.787 * t + 16.0 / 116.0; };

    const auto r = linear (red), g = linear (green), b = linear (blue);
    // Each sum is divided by the white point's value for its axis, so white gives ratios close to
    // 1 and nearly equal fx, fy and fz.
    const auto fx = f ((0.4124 * r + 0.3576 * g + 0.1805 * b) / 95.047);
    const auto fy = f ((0.2126 * r + 0.7152 * g + 0.0722 * b) / 100.0);
    const auto fz = f ((0.0193 * r + 0.1192 * g + 0.9505 * b) / 108.883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}
} // namespace

TEST (SkinColourTools, labOfWhiteIsLightnessHundredWithNeutralAxesAndFullAlpha)
{
    const auto lab = VantLib::colourToLabColour (juce::Colour (0xffffffff));
    const auto reference = referenceLab (255, 255, 255);

    EXPECT_NEAR (lab.lightness, 100.0, 1.0e-3);
    EXPECT_NEAR (lab.a, reference.a, 1.0e-3);
    EXPECT_NEAR (lab.b, reference.b, 1.0e-3);
    // The rounded matrix puts white a hundredth off the axes, no more.
    EXPECT_NEAR (lab.a, 0.0, 0.02);
    EXPECT_NEAR (lab.b, 0.0, 0.02);
    EXPECT_EQ (lab.alpha, 1.0f);
}

TEST (SkinColourTools, labOfBlackIsLightnessZero)
{
    const auto lab = VantLib::colourToLabColour (juce::Colour (0xff000000));

    EXPECT_NEAR (lab.lightness, 0.0, 1.0e-4);
    EXPECT_NEAR (lab.a, 0.0, 1.0e-4);
    EXPECT_NEAR (lab.b, 0.0, 1.0e-4);
}

TEST (SkinColourTools, labMatchesTheDoubleComputationAcrossBothBranchesOfEveryChannel)
{
    // The channels 0a and 0b lie on either side of the curve's threshold. Several colours are
    // partly or fully transparent, to show that alpha does not alter the other three values:
    // 00000a00 still counts as a dark green.
    const juce::uint32 colours[] = {0xff0a0a0a, 0x80050a01, 0xff0a0000, 0x00000a00, 0xff2c7eba,
                                    0xffeae0c5, 0xff0b0b0b, 0x40ff0a80, 0xff17395d, 0xff808080};

    for (const auto argb : colours)
    {
        const juce::Colour colour (argb);
        const auto lab = VantLib::colourToLabColour (colour);
        const auto reference = referenceLab (colour.getRed(), colour.getGreen(), colour.getBlue());
        SCOPED_TRACE (juce::String::toHexString (argb));

        EXPECT_NEAR (lab.lightness, reference.l, 2.0e-3);
        EXPECT_NEAR (lab.a, reference.a, 2.0e-3);
        EXPECT_NEAR (lab.b, reference.b, 2.0e-3);
        EXPECT_FLOAT_EQ (lab.alpha, (float) colour.getAlpha() / 255.0f);
    }
}

TEST (SkinColourTools, buttonOnColourTakesTheClampedAlphaAndTheOtherSlotsTheirColours)
{
    // The alpha is clamped to 0 to 1 and scaled to a byte: 0.5 gives 127.5, rounded to 128 = 80
    // hex, and 0.2 gives 51 = 33 hex.
    const struct
    {
        float onAlpha;
        juce::uint8 alphaByte;
    } cases[] = {{0.5f, 0x80}, {-1.0f, 0x00}, {2.0f, 0xff}, {0.0f, 0x00}, {1.0f, 0xff}, {0.2f, 0x33}};

    SkinStore store;

    for (const auto& c : cases)
    {
        juce::TextButton button;
        VantLib::applySkinColoursToButton (*store, button, Ids::FlatDesign__Top_Button,
                                           Ids::FlatDesign__Top_Button_Active,
                                           Ids::FlatDesign__Top_Button_Text, "NoSuchToggleText", c.onAlpha);
        SCOPED_TRACE (c.onAlpha);

        // The given alpha replaces that of the colour, so 0.5 gives 80a6a6a6. The cast keeps the
        // shift into the top bit unsigned.
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(),
                   ((juce::uint32) c.alphaByte << 24) | 0xa6a6a6u);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xfff2f2f2u);
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xff000000u);
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xff000000u);
        // The toggle text id is unknown to the store, so this slot shows the black fallback.
        EXPECT_EQ (button.findColour (juce::ToggleButton::textColourId).getARGB(), 0xff000000u);
    }
}

TEST (SkinColourTools, unknownIdsGiveTheButtonItsFallbacksAndEveryReadCounts)
{
    SkinStore store;
    juce::TextButton button;

    VantLib::applySkinColoursToButton (*store, button, "NoButton", "NoOn", Ids::Diagram_Labels, "NoToggle",
                                       1.0f);

    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xfff2f2f2u);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffa6a6a6u);
    EXPECT_EQ (button.findColour (juce::ToggleButton::textColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (entryOf (*store, Ids::Diagram_Labels).useCount, 2)
        << "the text colour is read for both text slots";
}

TEST (SkinColourTools, textColourReachesDirectLabelsAndToggleButtonsOnly)
{
    SkinStore store;
    // The colour is set in the store first, so the value found on the children can be told from a
    // default.
    store->readColours (makeSkinDocument ({{"Diagram_Labels", "ff336699", "1", {}}}), false);

    juce::Component parent, group;
    juce::Label label;
    juce::ToggleButton toggle;
    juce::TextButton other;
    juce::Label nested;
    parent.addAndMakeVisible (label);
    parent.addAndMakeVisible (toggle);
    parent.addAndMakeVisible (other);
    parent.addAndMakeVisible (group);
    group.addAndMakeVisible (nested);
    // Noted beforehand because a label without a colour of its own still reports one from its look
    // and feel.
    const auto nestedBefore = nested.findColour (juce::Label::textColourId);

    VantLib::applySkinTextColourToChildren (*store, parent, Ids::Diagram_Labels);

    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xff336699u);
    EXPECT_EQ (toggle.findColour (juce::ToggleButton::textColourId).getARGB(), 0xff336699u);
    // findColour would fall back to the look and feel here, so the test asks whether the button
    // itself was given the colour.
    EXPECT_FALSE (other.isColourSpecified (juce::ToggleButton::textColourId));
    EXPECT_EQ (nested.findColour (juce::Label::textColourId), nestedBefore);
    // One read for each coloured child, the label and the toggle button. The text button and the
    // group cost none.
    EXPECT_EQ (entryOf (*store, Ids::Diagram_Labels).useCount, 2);
}
