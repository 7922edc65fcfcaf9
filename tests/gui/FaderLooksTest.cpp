/*
 * Paints the fader looks into pictures and counts or locates pixels of given colours to check
 * where the thumb, its lines and its text appear. Most tests take a look from makeLook, whose size
 * and value fit the thumb constants, then snapshot it and search a fixed area. Colours come from a
 * skin store that is created before the look and changed before the snapshot that should show
 * them. The style cap pictures are also compared directly, by their opaque width.
 */
#include "gui/looks/FaderFlat.h"
#include "gui/looks/FaderWithDisplay.h"
#include "gui/looks/RoundKnobFader.h"
#include "gui/looks/StyleFader.h"
#include "gui/widgets/AudioProcessorParameterFader.h"

#include "FaderTestSupport.h"

#include <set>

using namespace tovi::test;
using namespace tovi::test::faders;
using namespace tovi::test::widgets;
using namespace VantLib;

namespace
{
// Vertical looks are 60 x 200 at position 0.5: the thumb runs from y = 5 + 76 = 81 for 39
// pixels (centre row 100) across the track band x = 31 ... 55.
constexpr int thumbTop = 81, thumbCentre = 100;

/** The width of a cap picture: its opaque pixels on a row between the grooves. */
int capWidthOf (const juce::Image& picture)
{
    // Only alpha 255 counts, so soft edges and shadows do not widen the cap.
    return countPixels (picture, {0, 8, picture.getWidth(), 1},
                        [] (juce::Colour c) { return c.getAlpha() == 255; });
}

// Size and value here are the ones thumbTop and thumbCentre were worked out for; a look of another
// size or value needs its own numbers.
template <typename Look>
std::unique_ptr<Look> makeLook (Fader::Options options = {})
{
    auto look = std::make_unique<Look> (std::move (options), nullptr);
    look->setSize (60, 200);
    look->setValue ({0.5, false}, false);
    return look;
}

/** The rows of an area that hold a pixel of the colour. */
std::set<int> rowsOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    // The rows are in image coordinates, not relative to the area, so they compare directly with
    // thumbCentre. One matching pixel, within a tolerance of 4, is enough for a row to count.
    std::set<int> rows;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (pixelsOf (image, colour, {area.getX(), y, area.getWidth(), 1}, 4) > 0)
            rows.insert (y);

    return rows;
}
} // namespace

TEST (FaderLooks, theStyleImageNumberPicksTheNarrowMiddleOrWideCap)
{
    // The three widths must differ before the table below can mean anything: were they equal, each
    // case would pass whichever picture it got.
    const auto narrow = capWidthOf (StyleFader::thumbImageFor (2));
    const auto middle = capWidthOf (StyleFader::thumbImageFor (4));
    const auto wide = capWidthOf (StyleFader::thumbImageFor (3));
    EXPECT_LT (narrow, middle);
    EXPECT_LT (middle, wide);

    struct Case
    {
        int styleImage;
        int capWidth;
    };

    // In this table only 2 and 4 give another cap than the wide one; numbers outside the known
    // ones, even -1, fall back to wide.
    const Case cases[] = {{2, narrow}, {4, middle}, {3, wide}, {0, wide}, {1, wide}, {5, wide}, {-1, wide}};
    DecibelProcessor processor;

    for (const auto& c : cases)
    {
        const auto picture = StyleFader::thumbImageFor (c.styleImage);
        EXPECT_EQ (picture.getWidth(), 40);
        EXPECT_EQ (picture.getHeight(), 53);
        EXPECT_EQ (picture.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (capWidthOf (picture), c.capWidth) << c.styleImage;

        // The parameter fader builds the style look with that picture.
        Fader::Options options;
        options.style = 1;
        options.styleImage = c.styleImage;
        AudioProcessorParameterFader parameterFader (processor, DecibelProcessor::wetGainIndex, "0", {},
                                                     options, nullptr);
        auto* look = dynamic_cast<StyleFader*> (parameterFader.getFader());
        // Stops the test here if another look was built, since the next line dereferences the
        // pointer.
        ASSERT_NE (look, nullptr);
        EXPECT_EQ (capWidthOf (look->getThumbImage()), c.capWidth) << c.styleImage;
    }
}

TEST (FaderLooks, theStyleCapLiesAcrossTheTravelWithItsCentreLineOnTheThumbCentre)
{
    SkinStore store;

    for (const bool vertical : {true, false})
    {
        // Built anew on each pass, because the look takes the options by move.
        Fader::Options options;
        options.vertical = vertical;
        StyleFader look (std::move (options), nullptr);
        look.setThumbImage (StyleFader::thumbImageFor (4));
        look.setSize (vertical ? 60 : 200, vertical ? 200 : 60);
        look.setValue ({0.5, false}, false);

        const auto image = takeSnapshot (look, vertical ? "vertical" : "horizontal");
        // The whole picture is searched, not just the thumb, so an extent of 1 along the travel
        // also rules out near-black pixels elsewhere.
        const auto line = findPixels (image, image.getBounds(), isColour (juce::Colours::black, 10));

        // The black centre line runs across the travel, through the thumb centre (100 along
        // the travel, 43 across in the middle of the track band).
        if (vertical)
        {
            EXPECT_EQ (line.getY(), thumbCentre);
            EXPECT_EQ (line.getHeight(), 1);
            EXPECT_GE (line.getWidth(), 20);
            EXPECT_NEAR (line.getCentreX(), 43, 2);
        }
        else
        {
            EXPECT_EQ (line.getX(), thumbCentre);
            EXPECT_EQ (line.getWidth(), 1);
            EXPECT_GE (line.getHeight(), 20);
            EXPECT_NEAR (line.getCentreY(), 43, 2);
        }
    }
}

TEST (FaderLooks, aStyleFaderWithoutAPicturePaintsNoThumb)
{
    SkinStore store;
    auto look = makeLook<StyleFader>();
    const auto image = takeSnapshot (*look, "no picture");
    // Black is the colour of the centre line in the cap pictures, so none of it in the 24 x 39
    // thumb area means that no cap was drawn.
    EXPECT_EQ (pixelsOf (image, juce::Colours::black, {31, thumbTop, 24, 39}, 10), 0);
}

TEST (FaderLooks, theDisplayThumbShowsTheValueOnlyWhenItIsTallerThanEightPixels)
{
    SkinStore store;

    // The lengths 8 and 12 lie on either side of the limit, and 8 itself must still show no text.
    for (const int thumbLength : {6, 8, 12, 39})
    {
        Fader::Options options;
        options.thumbLength = thumbLength;
        auto look = makeLook<FaderWithDisplay> (std::move (options));
        const auto thumb = look->getThumbBounds();
        const auto image = takeSnapshot (*look, "thumb " + juce::String (thumbLength));

        // The red body has to be there at each length, so a missing text cannot be explained by a
        // missing thumb.
        EXPECT_GT (pixelsOf (image, juce::Colours::red, thumb), 0) << thumbLength;
        // Two pixels are cut from each side to keep the thumb's edge out of the count. A length of
        // 6 still leaves 2 rows to search, so a count of 0 is a real result.
        const auto text = countPixels (image, thumb.reduced (2), isDarkerThan (0.5f));
        EXPECT_EQ (text > 0, thumbLength > 8) << thumbLength;
    }
}

TEST (FaderLooks, theFlatCapHasItsCentreLineAndGripLinesSixAndTwelvePixelsAway)
{
    SkinStore store;
    const auto spike = juce::Colour (0xffc00000), ripple = juce::Colour (0xff00a000);
    setSkinColour (store, "FlatDesign__Fader_Spike", spike);
    setSkinColour (store, "FlatDesign__Fader_Ripple", ripple);

    auto look = makeLook<FaderFlat>();
    const auto image = takeSnapshot (*look, "flat");
    const juce::Rectangle<int> cap (34, thumbTop, 18, 39);

    // Whole sets are compared, so an extra row fails as well as a missing one: the spike colour is
    // on row 100 alone, the ripple colour on 88, 94, 106 and 112.
    EXPECT_EQ (rowsOf (image, spike, cap), std::set<int> ({thumbCentre}));
    EXPECT_EQ (rowsOf (image, ripple, cap),
               std::set<int> ({thumbCentre - 12, thumbCentre - 6, thumbCentre + 6, thumbCentre + 12}));
}

TEST (FaderLooks, aSkinChangeShowsInTheFlatAndRoundKnobLooksOnTheNextPaint)
{
    SkinStore store;
    const auto newColour = juce::Colour (0xff2060e0);

    struct Case
    {
        const char* look;
        const char* colourId;
        juce::Rectangle<int> area;
    };

    // The slot above the thumb, the cap's middle and the knob's middle.
    const Case cases[] = {
        {"flat", "FlatDesign__Fader_Marker", {40, 30, 8, 40}},
        {"flat", "FlatDesign__Fader_Gradient_2", {34, thumbCentre - 1, 18, 1}},
        {"round knob", "FlatDesign__Fader_Marker", {40, 30, 8, 40}},
        {"round knob", "FlatDesign__Fader_Knob", {38, thumbCentre - 4, 10, 8}},
    };

    for (const auto& c : cases)
    {
        // The store lives through all cases, and the third uses the same colour id that the first
        // left at the new colour. Without this reset its "before" picture would already contain
        // it.
        setSkinColour (store, c.colourId, juce::Colours::grey);
        std::unique_ptr<Fader> look;

        if (juce::String (c.look) == "flat")
            look = makeLook<FaderFlat>();
        else
            look = makeLook<RoundKnobFader>();

        EXPECT_EQ (pixelsOf (takeSnapshot (*look, "before"), newColour, c.area, 12), 0)
            << c.look << c.colourId;
        // The look is neither rebuilt nor told of the change, so the second snapshot shows whether
        // the same object picks up the new colour when it paints.
        setSkinColour (store, c.colourId, newColour);
        EXPECT_GT (pixelsOf (takeSnapshot (*look, "after"), newColour, c.area, 12), 0)
            << c.look << c.colourId;
    }

    setSkinColour (store, "FlatDesign__Fader_Marker", juce::Colours::black);
}
