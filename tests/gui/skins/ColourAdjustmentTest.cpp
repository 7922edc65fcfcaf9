/*
 * Checks the arithmetic of ColourAdjustment on plain juce::Colour values, with no store or editor
 * involved. The settings are written as four numbers in a fixed order: a factor for the Lab
 * colour, a shift of the lightness, a hue turn in degrees and a factor for the HSB saturation, so
 * {1, 0, 0, 1} is neutral. Sweeps over the registered default colours check the neutral and the
 * colourless settings, and hand-picked values check the rest.
 */
#include "gui/skins/ColourAdjustment.h"

#include "gui/GuiTestSupport.h"
#include "skins/SkinColourIds.h"
#include "skins/SkinColourTools.h"

using namespace tovi::test;
using VantLib::ColourAdjustment;

namespace
{
// Runs the registration list with a macro that keeps the third argument, the default colour, and
// drops name and group, so a newly registered colour is tested without a change here.
std::vector<juce::Colour> registeredDefaultColours()
{
    std::vector<juce::Colour> colours;
#define TOVI_TEST_COLLECT_DEFAULT(name, group, defaultColour)                                                \
    colours.push_back (juce::Colour (defaultColour));
    VANT_SKIN_COLOUR_REGISTRATIONS (TOVI_TEST_COLLECT_DEFAULT)
#undef TOVI_TEST_COLLECT_DEFAULT
    return colours;
}
} // namespace

TEST (ColourAdjustment, theNeutralSettingsGiveEveryColourBackWithinOneStepPerChannel)
{
    auto colours = registeredDefaultColours();

    // Steps of 15 give 18 values per channel and hit both 0 and 255, so 5832 colours join the
    // defaults. Alpha is r ^ b, which runs from 0 where red equals blue to 255 for pairs such as
    // 240 and 15.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
                colours.push_back (
                    juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b, (juce::uint8) (r ^ b)));

    for (const auto colour : colours)
    {
        const auto adjusted = ColourAdjustment().apply (colour);
        // The conversions there and back end in 8-bit channels, so a channel may be off by one;
        // alpha must come through exactly.
        EXPECT_TRUE (coloursNear (adjusted, colour, 1));
        EXPECT_EQ (adjusted.getAlpha(), colour.getAlpha());
    }
}

TEST (ColourAdjustment, eachSettingActsOnItsOwnChannelOfTheColour)
{
    struct Case
    {
        const char* what;
        ColourAdjustment adjustment;
        juce::uint32 colour;
        juce::uint32 expected;
    };

    for (const auto& c : std::vector<Case>{
             // L* up by 100 (kept at 100) makes a grey white, down by 100 black.
             {"luminance +1 on grey", {1.0f, 1.0f, 0.0f, 1.0f}, 0xff808080, 0xffffffff},
             {"luminance -1 on grey", {1.0f, -1.0f, 0.0f, 1.0f}, 0xff808080, 0xff000000},
             {"luminance -1 keeps alpha", {1.0f, -1.0f, 0.0f, 1.0f}, 0x40c0c0c0, 0x40000000},
             // A grey has no colour to lose.
             {"no colour leaves a grey", {0.0f, 0.0f, 0.0f, 1.0f}, 0xff777777, 0xff777777},
             // Hue turns in thirds of the circle: red, green, blue.
             {"hue +120", {1.0f, 0.0f, 120.0f, 1.0f}, 0xffff0000, 0xff00ff00},
             {"hue -120", {1.0f, 0.0f, -120.0f, 1.0f}, 0xffff0000, 0xff0000ff},
             {"hue 180", {1.0f, 0.0f, 180.0f, 1.0f}, 0xffff0000, 0xff00ffff},
             // HSB: no saturation leaves the brightest channel in all three.
             {"saturation 0", {1.0f, 0.0f, 0.0f, 0.0f}, 0xff3366cc, 0xffcccccc},
             // Saturation 0.75 doubled is capped at 1: the smallest channel goes to 0, the middle
             // one to 204 (1 - 2/3) = 68, keeping the hue.
             {"saturation doubled", {1.0f, 0.0f, 0.0f, 2.0f}, 0xff3366cc, 0xff0044cc},
         })
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (
            coloursNear (c.adjustment.apply (juce::Colour (c.colour)), juce::Colour (c.expected), 1));
    }
}

TEST (ColourAdjustment, withoutColourEveryColourBecomesAGrey)
{
    for (const auto colour : registeredDefaultColours())
    {
        const auto grey = ColourAdjustment{0.0f, 0.0f, 0.0f, 1.0f}.apply (colour);
        EXPECT_LE (std::abs ((int) grey.getRed() - (int) grey.getGreen()), 1)
            << colour.toDisplayString (true);
        EXPECT_LE (std::abs ((int) grey.getRed() - (int) grey.getBlue()), 1) << colour.toDisplayString (true);
        // The grey is rounded to 8 bits too, so its lightness can match the original's only
        // closely.
        EXPECT_NEAR (VantLib::colourToLabColour (grey).lightness,
                     VantLib::colourToLabColour (colour).lightness, 0.5f);
    }
}

TEST (ColourAdjustment, doubledColourMovesAwayFromGreyAlongTheSameLabDirection)
{
    // A muted colour (138, 127, 112) leaves room for twice the distance from grey; a strong one
    // could run into the 0 to 255 limits and no longer double.
    const auto original = VantLib::colourToLabColour (juce::Colour (0xff8a7f70));
    const auto doubled = VantLib::colourToLabColour (
        ColourAdjustment{2.0f, 0.0f, 0.0f, 1.0f}.apply (juce::Colour (0xff8a7f70)));

    EXPECT_NEAR (doubled.lightness, original.lightness, 1.0f);
    EXPECT_NEAR (doubled.a, 2.0f * original.a, 1.0f);
    EXPECT_NEAR (doubled.b, 2.0f * original.b, 1.0f);
}
