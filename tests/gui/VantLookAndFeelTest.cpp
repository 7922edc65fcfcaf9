/*
 * Checks what the look-and-feel draws by calling its draw methods directly on small off-screen
 * images and then counting, locating or sampling pixels. LibraryLook supplies each test with its
 * look, and FileRows supplies the list component whose colours the row drawing needs. Strong,
 * distinct test colours let the pixel predicates tell which colour id a draw method used. Most
 * tests pass a component only for its state, such as enabled or disabled; the tab text test
 * instead attaches the look to a bar and snapshots a real button.
 */
#include "gui/looks/VantLookAndFeel.h"
#include "gui/looks/ColourHelpers.h"

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tovi::test;
using VantLib::VantLookAndFeel;

namespace
{
constexpr auto lookPi = juce::MathConstants<float>::pi;

// Members are built in declaration order and destroyed in reverse, so the store exists before the
// look and outlives it. Keep the two in this order.
struct LibraryLook
{
    SkinStore store;
    VantLookAndFeel look;
};

// Any non-zero alpha passes, so a translucent knob counts. The disabled grey (0x80 in each
// channel) fails on blue, and the large knob's light 0xe6 tone fails on red and green.
const PixelTest isBlueKnob = [] (juce::Colour c)
{ return c.getAlpha() > 0 && c.getBlue() > 200 && c.getRed() < 40 && c.getGreen() < 40; };

// Uses the library's own Lab helpers for the expected tone, so a test built on this checks which
// shade is drawn and where, not the conversion arithmetic.
juce::Colour lookShade (juce::Colour colour, float offset)
{
    return VantLib::labColourToColour (VantLib::colourToLabColour (colour), offset);
}

/** A file list to draw rows for; it reads no folder. */
struct FileRows
{
    FileRows()
    {
        // Normal text is red, selected text green and the selection fill blue, so a row's pixels
        // show which of the three colours was used.
        list.setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colour (0xffff0000));
        list.setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId,
                        juce::Colour (0xff00ff00));
        list.setColour (juce::DirectoryContentsDisplayComponent::highlightColourId,
                        juce::Colour (0xff0000ff));
    }

    juce::Image draw (juce::LookAndFeel& look, int width, const juce::String& name, bool selected,
                      bool directory)
    {
        // The image is at least one pixel wide even for a zero or negative width, while the draw
        // call below still receives the width unchanged.
        return render (juce::jmax (1, width), 20,
                       [&] (juce::Graphics& g)
                       {
                           look.drawFileBrowserRow (g, width, 20, juce::File(), name, nullptr, "1 MB",
                                                    "today", directory, selected, 0, list);
                       });
    }

    // The list refers to contents and contents refers to thread, so this declaration order is
    // required: each object must outlive the one that uses it.
    juce::TimeSliceThread thread{"file rows"};
    juce::DirectoryContentsList contents{nullptr, thread};
    juce::FileListComponent list{contents};
};

// Blue is not tested, so red text blended into the blue selection fill still counts. The alpha
// limit drops the faintest antialiased edges.
const PixelTest isLookRed = [] (juce::Colour c)
{ return c.getAlpha() > 80 && c.getRed() > 150 && c.getGreen() < 100; };
const PixelTest isGreen = [] (juce::Colour c)
{ return c.getAlpha() > 80 && c.getGreen() > 150 && c.getRed() < 100; };
} // namespace

// Integer halves make 31 behave like 30: 31 / 2 - 3 = 12 is still small, while 32 / 2 - 3 = 13 is
// the first large one. Size 6 gives radius 0 and draws nothing.
TEST (LibraryRotarySlider, knobsOfRadius12OrLessAreJucesSmallKnobLargerOnesTheTickedDial)
{
    // The radius is min (w / 2, h / 2) - 3 with integer halves.
    const std::pair<int, const char*> sizes[] = {{6, "nothing"}, {20, "small"}, {30, "small"},
                                                 {31, "small"},  {32, "large"}, {80, "large"}};

    LibraryLook library;
    juce::Slider slider;

    for (const auto& [size, kind] : sizes)
    {
        const auto image = render (size, size,
                                   [&] (juce::Graphics& g) {
                                       library.look.drawRotarySlider (g, 0, 0, size, size, 0.5f,
                                                                      1.2f * lookPi, 2.8f * lookPi, slider);
                                   });
        const auto blue = countPixels (image, image.getBounds(), isBlueKnob);
        const auto light = countPixels (image, image.getBounds(), isColour (juce::Colour (0xffe6e6e6), 12));
        SCOPED_TRACE (size);

        // Each check is an equivalence, so a kind must show its own mark and also lack the
        // others': a small knob with any light pixel fails, as does a large one with any blue.
        EXPECT_EQ (isTransparent (image), juce::String (kind) == "nothing");
        EXPECT_EQ (blue > 0, juce::String (kind) == "small");
        EXPECT_EQ (light > 0, juce::String (kind) == "large");
    }
}

TEST (LibraryRotarySlider, theSmallKnobIsTranslucentBlueAndGreyWhenDisabled)
{
    LibraryLook library;
    juce::Slider slider;
    // Returns the colour of the most opaque pixel, not just its alpha. Antialiased edges are
    // weaker than the fill, so the peak is the fill itself; translucent shapes painted over each
    // other would push it above the expected alpha. The slider is captured by reference, so a
    // later call sees its new enabled state.
    const auto maximumAlpha = [&]
    {
        const auto image = render (
            30, 30,
            [&] (juce::Graphics& g)
            { library.look.drawRotarySlider (g, 0, 0, 30, 30, 0.5f, 1.2f * lookPi, 2.8f * lookPi, slider); });
        int alpha = 0;
        juce::Colour strongest;

        // The strict comparison keeps the first of equally opaque pixels in row order. If nothing
        // is drawn, the result stays the default transparent colour.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                if (image.getPixelAt (x, y).getAlpha() > alpha)
                    strongest = image.getPixelAt (x, y), alpha = strongest.getAlpha();

        return strongest;
    };

    const auto enabled = maximumAlpha();
    EXPECT_TRUE (coloursNear (enabled, juce::Colour (0xff0000ff).withAlpha ((juce::uint8) 0x59), 2));

    slider.setEnabled (false);
    const auto disabled = maximumAlpha();
    EXPECT_TRUE (coloursNear (disabled, juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x80), 2));
}

TEST (LibraryRotarySlider, theLargeKnobHas17TicksAndAPointerAtTheValue)
{
    LibraryLook library;
    juce::Slider slider;
    // Angles run clockwise from twelve o'clock, so the sweep goes from 216 to 504 degrees: 288
    // degrees of dial, with a 72 degree gap at the bottom.
    const auto start = 1.2f * lookPi;
    const auto end = 2.8f * lookPi;

    for (const auto position : {0.0f, 0.3f, 1.0f})
    {
        const auto image =
            render (80, 80,
                    [&] (juce::Graphics& g)
                    { library.look.drawRotarySlider (g, 0, 0, 80, 80, position, start, end, slider); });
        SCOPED_TRACE (position);

        // R = 37: the ticks run from radius 40 to 37; walk the circle of radius 38.5 once.
        const juce::Point<float> centre (40.0f, 40.0f);
        int ticks = 0;
        bool inTick = false;

        for (int step = 0; step < 3600; ++step)
        {
            // Starts 0.3 radians (about 17 degrees) before the first tick, inside the bottom gap,
            // and advances 0.1 degree a step for one full turn. Starting on a tick would split it
            // and count it twice.
            const auto angle = start - 0.3f + (float) step * 2.0f * lookPi / 3600.0f;
            const auto p = centre.getPointOnCircumference (38.5f, angle).toInt();
            const auto dark = image.getPixelAt (p.x, p.y).getAlpha() > 60;

            // Counts only the change from clear to dark. Many consecutive steps land in the same
            // pixel, so counting dark samples would give far more than the number of ticks.
            if (dark && ! inTick)
                ++ticks;

            inTick = dark;
        }

        EXPECT_EQ (ticks, 17);

        // Samples at 0.8 of the radius, 29.6 pixels from the centre. Position 0.3 gives the angle
        // 1.2 pi + 0.3 * 1.6 pi = 1.68 pi.
        const auto pointer =
            centre.getPointOnCircumference (0.8f * 37.0f, start + position * (end - start)).toInt();
        EXPECT_TRUE (isDarkerThan (0.1f) (image.getPixelAt (pointer.x, pointer.y)));
    }
}

TEST (LibraryFileRows, hiddenExtensionsAreStrippedOnlyWhereTheNameEndsWithThemInTheSameCase)
{
    struct Case
    {
        juce::StringArray hidden;
        const char* name;
        const char* shown;
    };

    // Extensions are listed without their dot, but the dot goes with them. Matching is
    // case-sensitive, so "Hall.WAV" stays whole when only "wav" is hidden, and any entry of the
    // list may match. A name that is nothing but the extension becomes empty.
    const Case cases[] = {
        {{}, "Hall.WAV.wav", "Hall.WAV.wav"},
        {{"wav"}, "Hall.WAV.wav", "Hall.WAV"},
        {{"wav"}, "Hall.WAV", "Hall.WAV"},
        {{"wav"}, "Hall.wav", "Hall"},
        {{"wav"}, "wavHall", "wavHall"},
        {{"aif", "wav"}, "Room.wav", "Room"},
        {{"WAV", "wav"}, "Cave.WAV", "Cave"},
        {{"wav", "tovi3"}, "Church.tovi3", "Church"},
        {{"wav"}, ".wav", ""},
    };

    for (const auto& c : cases)
    {
        LibraryLook library;
        library.look.hiddenExtensions = c.hidden;
        EXPECT_EQ (library.look.getDisplayedFileName (c.name), c.shown) << c.name;
    }
}

TEST (LibraryFileRows, theNameIsAlwaysInTheTextColourAndNarrowRowsOf37PixelsOrLessShowNone)
{
    struct Case
    {
        int width;
        bool selected, directory, nameShown;
    };

    // Widths 37 and 40 bracket the limit from both sides. The selected and folder rows show that
    // neither state changes the name's colour or whether it appears.
    const Case cases[] = {
        {37, false, false, false}, {30, true, false, false},  {37, false, true, false},
        {40, false, false, true},  {120, false, false, true}, {120, true, false, true},
        {600, true, true, true},   {600, true, false, true},
    };

    LibraryLook library;
    library.look.hiddenExtensions = {"wav"};
    FileRows rows;

    for (const auto& c : cases)
    {
        const auto image = rows.draw (library.look, c.width, "Hall.wav", c.selected, c.directory);
        SCOPED_TRACE (juce::String (c.width) + (c.selected ? " selected" : "") +
                      (c.directory ? " folder" : ""));

        const auto name = findPixels (image, image.getBounds(), isLookRed);
        EXPECT_EQ (! name.isEmpty(), c.nameShown);
        // No green even in selected rows: the highlighted text colour is set on the list but must
        // not be used.
        EXPECT_EQ (countPixels (image, image.getBounds(), isGreen), 0);

        // The position is checked only where a name is expected, since a row without red pixels
        // has no left edge to compare. Names must start at column 32 or later.
        if (c.nameShown)
        {
            EXPECT_GE (name.getX(), 32);
        }
    }
}

TEST (LibraryLook, menusAndMenuBarsAreFilledPlainlyOrWithTheGreyShape)
{
    LibraryLook library;
    library.look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff336699));

    const auto menu =
        render (30, 30, [&] (juce::Graphics& g) { library.look.drawPopupMenuBackground (g, 30, 30); });
    // Zero tolerance over all 900 pixels: the menu background is one flat fill with no border or
    // gradient.
    EXPECT_EQ (countPixels (menu, menu.getBounds(), isColour (juce::Colour (0xff336699), 0)), 30 * 30);

    juce::MenuBarComponent bar;
    bar.setSize (100, 24);

    for (const auto enabled : {true, false})
    {
        bar.setEnabled (enabled);
        const auto image =
            render (100, 24,
                    [&] (juce::Graphics& g) { library.look.drawMenuBarBackground (g, 100, 24, false, bar); });
        const juce::Colour grey (0xffd3d3d3);

        // All edges flat: every corner covered, the body reaching the left and top edges; enabled,
        // the outline's darker tone shows along the right and bottom edges.
        EXPECT_GE (image.getPixelAt (0, 0).getAlpha(), 250);
        EXPECT_GE (image.getPixelAt (99, 23).getAlpha(), 250);
        // Row 12 is mid-height, clear of the corners. A disabled bar has no darker outline, so its
        // right edge keeps the body's grey.
        EXPECT_TRUE (coloursNear (image.getPixelAt (99, 12), enabled ? lookShade (grey, -0.5f) : grey, 3))
            << enabled;
        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 12), grey, 3)) << enabled;
    }
}

TEST (LibraryLook, scrollBarsAreDrawnWithAWhiteThumbOnABlackTrackBothTranslucent)
{
    LibraryLook library;
    juce::ScrollBar scrollBar (true);
    scrollBar.setSize (12, 100);
    // The image is discarded; the call matters for its side effect. Drawing stores the thumb and
    // track colours on the scroll bar, so it has to run before findColour reads them. Alpha 0x66
    // is 40 percent.
    render (12, 100,
            [&] (juce::Graphics& g)
            { library.look.drawScrollbar (g, scrollBar, 0, 0, 12, 100, true, 20, 30, false, false); });

    EXPECT_EQ (scrollBar.findColour (juce::ScrollBar::thumbColourId), juce::Colour (0x66ffffff));
    EXPECT_EQ (scrollBar.findColour (juce::ScrollBar::trackColourId), juce::Colour (0x66000000));
}

TEST (LibraryComboBox, drawsTheTextAreaAndButtonAsOutlinedShapesAndTheArrowOnlyWhenEnabled)
{
    LibraryLook library;
    juce::ComboBox box;
    box.setSize (120, 24);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff2560a3));
    // This button colour narrowly fails isLookRed, its green being 106 against a limit of 100, so
    // red pixels in the button area come from the arrow and not from the fill.
    box.setColour (juce::ComboBox::buttonColourId, juce::Colour (0xff9f6a2d));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffff0000));

    for (const auto enabled : {true, false})
    {
        box.setEnabled (enabled);
        const auto image = render (120, 24,
                                   [&] (juce::Graphics& g)
                                   { library.look.drawComboBox (g, 120, 24, false, 96, 0, 24, 24, box); });
        SCOPED_TRACE (enabled);

        // The left edge carries the outline, a darker shade of the background colour, whether the
        // box is enabled or not.
        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 12), lookShade (juce::Colour (0xff2560a3), -0.5f), 1));
        EXPECT_EQ (countPixels (image, {96, 0, 24, 24}, isLookRed) > 0, enabled);
        EXPECT_EQ (countPixels (image, {0, 0, 96, 24}, isLookRed), 0);
    }
}

TEST (LibraryTabs, overlapByAThirdOfTheirDepthPlusOne)
{
    LibraryLook library;

    // The third is an integer division: depth 31 gives 10 + 1 = 11, the same as 30, and depth 0
    // still overlaps by one.
    for (const auto& [depth, overlap] :
         {std::pair (0, 1), std::pair (10, 4), std::pair (30, 11), std::pair (31, 11)})
        EXPECT_EQ (library.look.getTabButtonOverlap (depth), overlap) << depth;
}

TEST (LibraryTabs, theShadowBehindTheFrontTabIsFainterOnADisabledBar)
{
    LibraryLook library;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);

    // The expected row 28 values are 0x33 * 0.75 = 38.25 when enabled and 0x1a * 0.75 = 19.5 when
    // disabled, far enough apart for the tolerance of 2.
    for (const auto& [enabled, startAlpha] : {std::pair (true, 0x33), std::pair (false, 0x1a)})
    {
        bar.setEnabled (enabled);
        const auto image =
            render (100, 30,
                    [&] (juce::Graphics& g) { library.look.drawTabAreaBehindFrontButton (bar, g, 100, 30); });

        // The shadow fades from the bottom edge over a fifth of the depth (row 28 at a quarter of
        // it); the bottom row is the line.
        EXPECT_NEAR (image.getPixelAt (50, 28).getAlpha(), startAlpha * 0.75, 2.0) << enabled;
        // The shadow is 30 / 5 = 6 pixels deep and ends at row 24, so row 20 must be untouched.
        EXPECT_EQ (image.getPixelAt (50, 20).getAlpha(), 0);
    }
}

TEST (LibraryTabs, tabTextIsBlackOnBrightTabsWhiteOnDarkOnesUnlessTheButtonSetsAColour)
{
    LibraryLook library;

    struct Case
    {
        juce::uint32 tabColour;
        // Empty means the button sets no colour of its own, which leaves the choice to the look,
        // by the tab's brightness.
        std::optional<juce::uint32> buttonTextColour;
        const char* expected;
    };

    const Case cases[] = {
        {0xffeeeeee, {}, "dark"}, {0xff102040, {}, "light"}, {0xffeeeeee, 0xffff0000, "red"}};

    for (const auto& c : cases)
    {
        juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
        bar.setLookAndFeel (&library.look);
        bar.setSize (200, 30);
        bar.addTab ("Reverb", juce::Colour (c.tabColour), -1);
        bar.addTab ("Equaliser", juce::Colour (c.tabColour), -1);
        bar.setCurrentTabIndex (0);

        // Tab 0 is the current one, so this is a tab behind the front one.
        auto& tab = *bar.getTabButton (1);

        if (c.buttonTextColour)
            tab.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colour (*c.buttonTextColour));

        // Inside the tab shape, away from its outline.
        const auto picture = takeSnapshot (tab, c.expected);
        const auto inside = tab.getTextArea().reduced (14, 10);
        // On a dark tab the body itself counts as dark, and on a light tab as light, so each count
        // says something about the text only on the opposite kind of tab. The branches below test
        // just that one.
        const auto dark = countPixels (picture, inside, isDarkerThan (0.35f));
        const auto light =
            countPixels (picture, inside, [] (juce::Colour p) { return p.getPerceivedBrightness() > 0.7f; });
        const auto red = countPixels (picture, inside, isLookRed);
        const juce::String expected (c.expected);
        SCOPED_TRACE (expected);

        // The tabs' bodies: light grey (brightness above 0.7) or dark blue (below 0.35).
        if (expected == "dark")
        {
            EXPECT_GT (dark, 10);
        }
        else if (expected == "light")
        {
            EXPECT_GT (light, 10);
        }
        else
        {
            // The red case has a light body, so any dark pixel would be the default black text;
            // the button's colour must replace it entirely.
            EXPECT_EQ (dark, 0);
        }

        EXPECT_EQ (red > 10, expected == "red");
        bar.setLookAndFeel (nullptr);
    }
}
