/*
 * Tests ZoomBar by setting its start, end and centred values, dragging in a window and reading the
 * values back, with snapshots for the drawing. The bar's geometry runs through the whole set: 200
 * pixels of travel make the pixel positions and drag distances easy to turn into values. Changes
 * to the values reach their listeners through the message queue, so tests that depend on the bar's
 * reaction empty the queue before they go on.
 */
#include "gui/diagrams/ZoomBar.h"
#include "kernel/ZoomSettings.h"

#include "DiagramTestSupport.h"

#include <cmath>
#include <limits>

using namespace tovi::test;
using namespace tovi::test::diagrams;
using tovi::test::widgets::DesktopHost;
using VantLib::ZoomBar;

namespace
{
// 210 pixels wide with 5-pixel knobs: 200 pixels of travel, so a pixel is 0.005.
constexpr int barWidth = 210, barHeight = 20;

// Sets the mode after both ends, and returns with the notifications of these changes possibly
// still queued. A test that needs the centred mode's adjustment to be done has to drain the
// messages first.
std::unique_ptr<ZoomBar> makeBar (double start, double end, bool centred = false, int width = barWidth)
{
    auto bar = std::make_unique<ZoomBar>();
    bar->setSize (width, barHeight);
    bar->start = start;
    bar->end = end;
    bar->centred = centred;
    return bar;
}

double zoomValueOf (const juce::Value& value)
{
    return value.getValue();
}
} // namespace

TEST (ZoomBar, knobsSitOnTheGrooveInTheKnobColoursFallback)
{
    SkinnedStore store;
    auto bar = makeBar (0.25, 0.75);
    const auto image = takeSnapshot (*bar, "quarter to three quarters");
    const auto black = juce::Colours::black;

    // Start knob at (int) (0.25 * 200) = 50, end knob at 5 + 150 = 155, each 5 wide.
    for (const auto& knob :
         {juce::Rectangle<int> (50, 0, 5, barHeight), juce::Rectangle<int> (155, 0, 5, barHeight)})
    {
        // Each knob must be solid: 5 by 20 gives 100 pixels, and the tolerance of 0 allows no
        // blended edge.
        EXPECT_EQ (countPixels (image, knob, isColour (black, 0)), knob.getWidth() * knob.getHeight());
        // Row 2 is above the groove, so the columns directly beside the knob must be fully
        // transparent there.
        EXPECT_TRUE (isNear (image.getPixelAt (knob.getX() - 1, 2), juce::Colours::transparentBlack, 0));
        EXPECT_TRUE (isNear (image.getPixelAt (knob.getRight(), 2), juce::Colours::transparentBlack, 0));
    }

    // The groove: a translucent dark edge over a translucent light one, 6 pixels high around the
    // middle (rows 7 to 12), nothing above or below it.
    const auto isShade = [] (juce::Colour c, bool dark)
    {
        return c.getAlpha() > 0 && c.getAlpha() < 0x66 &&
               (dark ? c.getBrightness() < 0.1f : c.getBrightness() > 0.9f);
    };

    EXPECT_TRUE (isShade (image.getPixelAt (100, 8), true));
    EXPECT_TRUE (isShade (image.getPixelAt (100, 11), false));
    // Columns 60 to 149 lie between the two knobs, so these areas above and below the groove hold
    // nothing else.
    EXPECT_TRUE (isTransparent (image.getClippedImage ({60, 0, 90, 7})));
    EXPECT_TRUE (isTransparent (image.getClippedImage ({60, 13, 90, 7})));
}

TEST (ZoomBar, ownersCanPaintTheKnobsInAnotherSkinColour)
{
    SkinnedStore store;
    auto bar = makeBar (0.0, 1.0);
    EXPECT_EQ (bar->getKnobColour(), juce::Colours::black);

    bar->setKnobColourId ("FlatDesign__Surface_Button_2");
    const auto expected = store.colourOf ("FlatDesign__Surface_Button_2");
    EXPECT_EQ (bar->getKnobColour(), expected);

    // Changes the skin after the id has been set. The bar must look the colour up again rather
    // than keep the one it found first.
    store.setColour ("FlatDesign__Surface_Button_2", 0xff123456);
    EXPECT_EQ (bar->getKnobColour(), juce::Colour (0xff123456)) << "it follows the skin";

    const auto image = takeSnapshot (*bar, "skin coloured");
    EXPECT_TRUE (isNear (image.getPixelAt (2, 10), juce::Colour (0xff123456), 0));
}

TEST (ZoomBar, dragsMoveTheKnobOrRangeUnderThePressAndStopAtTheirLimits)
{
    struct Case
    {
        const char* what;
        bool centred;
        double start, end;
        int press, dx;
        double expectedStart, expectedEnd;
    };

    // Start 0.25, end 0.75: the start knob covers 50..55, the end knob 155..160.
    const std::vector<Case> cases{
        {"start knob left", false, 0.25, 0.75, 52, -20, 0.15, 0.75},
        {"start knob past the bar's start", false, 0.25, 0.75, 52, -100, 0.0, 0.75},
        {"start knob past the end knob", false, 0.25, 0.75, 52, 150, 0.75, 0.75},
        {"before the start knob", false, 0.25, 0.75, 10, 20, 0.35, 0.75},
        {"end knob right", false, 0.25, 0.75, 157, 20, 0.25, 0.85},
        {"end knob past the bar's end", false, 0.25, 0.75, 157, 100, 0.25, 1.0},
        {"end knob past the start knob", false, 0.25, 0.75, 157, -150, 0.25, 0.25},
        {"beyond the end knob", false, 0.25, 0.75, 200, -20, 0.25, 0.65},
        {"range right", false, 0.25, 0.75, 100, 20, 0.35, 0.85},
        {"range past the end shrinks", false, 0.25, 0.75, 100, 100, 0.75, 1.0},
        {"range past the start shrinks", false, 0.25, 0.75, 100, -100, 0.0, 0.25},
        {"centred, left half", true, 0.25, 0.75, 52, 20, 0.35, 0.65},
        {"centred, left half past the middle", true, 0.25, 0.75, 52, 60, 0.5, 0.5},
        {"centred, right half", true, 0.25, 0.75, 157, 20, 0.15, 0.85},
        {"centred, right half past the middle", true, 0.25, 0.75, 157, -100, 0.5, 0.5},
        {"centred, right half past the end", true, 0.25, 0.75, 157, 100, 0.0, 1.0},
    };

    for (const auto& c : cases)
    {
        auto bar = makeBar (c.start, c.end, c.centred);
        // Lets the bar handle the values from makeBar before the drag, so that no late
        // notification mixes with the result.
        ASSERT_TRUE (drainPendingMessages());
        DesktopHost host (*bar);
        host.drag ({(float) c.press, 10.0f}, {(float) (c.press + c.dx), 10.0f});

        EXPECT_NEAR (zoomValueOf (bar->start), c.expectedStart, 1e-12) << c.what;
        EXPECT_NEAR (zoomValueOf (bar->end), c.expectedEnd, 1e-12) << c.what;
    }
}

TEST (ZoomBar, aBarWithoutRoomForItsKnobTrackIgnoresDrags)
{
    // The two knobs take 10 pixels. A width of 10 leaves no travel to divide by, so nothing may
    // move; a width of 11 leaves one pixel, which is enough for the end knob under the press at 9
    // to react.
    for (const auto& [width, moves] : {std::pair{10, false}, std::pair{11, true}})
    {
        auto bar = makeBar (0.0, 1.0, false, width);
        DesktopHost host (*bar);
        host.drag ({9.0f, 10.0f}, {0.0f, 10.0f});

        EXPECT_DOUBLE_EQ (zoomValueOf (bar->start), 0.0) << width;
        EXPECT_EQ (zoomValueOf (bar->end) != 1.0, moves) << width;
        EXPECT_TRUE (std::isfinite (zoomValueOf (bar->end))) << width;
    }
}

TEST (ZoomBar, centredModeMakesTheRangeSymmetricWhenSwitchedOn)
{
    struct Case
    {
        double start, end, expectedStart, expectedEnd;
    };

    // The start decides and the end follows as 1 - start: 0.2 and 0.9 become 0.2 and 0.8. A start
    // beyond the middle is brought back to 0.5, so both ends meet there, even when the end was
    // below the start.
    for (const auto& c : {Case{0.2, 0.9, 0.2, 0.8}, Case{0.7, 0.9, 0.5, 0.5}, Case{0.6, 0.3, 0.5, 0.5}})
    {
        auto bar = makeBar (c.start, c.end);
        bar->centred = true;
        // The adjustment follows from the notification about centred, so it has not happened until
        // the queue is empty.
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_DOUBLE_EQ (zoomValueOf (bar->start), c.expectedStart) << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ (zoomValueOf (bar->end), c.expectedEnd) << c.start << " " << c.end;
    }
}

TEST (ZoomBar, boundToZoomSettingsItWritesThemAndAnEmptyRangeReadsBackAThousandthWide)
{
    VantLib::ZoomSettings settings ("IRZoomSettings");
    auto bar = makeBar (0.0, 1.0);
    // After referTo the bar's values and the settings share the same source. Binding must not
    // write anything itself, which the change count of 0 confirms.
    bar->start.referTo (settings.getZoomStartValue());
    bar->end.referTo (settings.getZoomEndValue());
    EXPECT_EQ (settings.changeCount.load(), 0);

    bar->start = 0.7;
    bar->end = 0.9;
    bar->centred = true;
    ASSERT_TRUE (drainPendingMessages());

    // The default of -1 lies outside the valid range, so a property that was never written would
    // show up.
    EXPECT_DOUBLE_EQ (settings.getDoubleProperty ("ZoomStartPosition", -1.0), 0.5);
    EXPECT_DOUBLE_EQ (settings.getDoubleProperty ("ZoomEndPosition", -1.0), 0.5);

    // The settings still store two equal ends; the width of 0.001 is added when the range is read,
    // so code that uses the range gets a width above zero.
    const auto range = settings.getZoomRange();
    EXPECT_DOUBLE_EQ (range.start, 0.5);
    EXPECT_DOUBLE_EQ (range.end, 0.501);
    EXPECT_DOUBLE_EQ (range.width, 0.001);
}

TEST (ZoomBar, storedValuesThatAreNotNumbersAreDrawnAndDraggedAsTheFullRange)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    auto bar = makeBar (notANumber, notANumber);
    const auto image = takeSnapshot (*bar, "not a number");
    EXPECT_TRUE (isNear (image.getPixelAt (2, 10), juce::Colours::black, 0)) << "start knob at 0";
    EXPECT_TRUE (isNear (image.getPixelAt (207, 10), juce::Colours::black, 0)) << "end knob at 1";

    DesktopHost host (*bar);
    // Starting from 0..1, 20 pixels move the range by 0.1 to 0.1..1.1, and the end is held at 1.
    host.drag ({100.0f, 10.0f}, {120.0f, 10.0f});

    EXPECT_DOUBLE_EQ (zoomValueOf (bar->start), 0.1) << "the range moved from the full range";
    EXPECT_DOUBLE_EQ (zoomValueOf (bar->end), 1.0);
}

TEST (ZoomBar, theRightButtonsMenuSwitchesTheModeEvenFromTheTickedItem)
{
    auto bar = makeBar (0.25, 0.75);
    DesktopHost host (*bar);

    struct Step
    {
        const char* ticked;
        const char* choice;
        bool centredAfter;
    };

    // Choosing either item flips the mode, whichever one is ticked. The steps share one bar, so
    // each begins with the mode the one before left behind, and their order matters.
    for (const auto& step : {Step{"flexible", "flexible", true}, Step{"centered", "centered", false},
                             Step{"flexible", "centered", true}, Step{"centered", "flexible", false}})
    {
        clickForMenu (host, *bar, {100.0f, 10.0f});
        OpenMenu menu;

        EXPECT_EQ (menu.getTexts(), juce::StringArray ({"flexible", "centered"}));
        EXPECT_EQ (menu.getTickedTexts(), juce::StringArray (step.ticked));
        menu.choose (step.choice);
        EXPECT_EQ ((bool) bar->centred.getValue(), step.centredAfter) << step.choice;
    }

    // 0.25 and 0.75 are already symmetric, so switching to centred leaves them alone and any
    // difference would come from the clicks.
    EXPECT_DOUBLE_EQ (zoomValueOf (bar->start), 0.25) << "the right button drags nothing";
    EXPECT_DOUBLE_EQ (zoomValueOf (bar->end), 0.75);
}

TEST (ZoomBar, aMenuChoiceAfterTheBarIsGoneDoesNothing)
{
    auto bar = makeBar (0.25, 0.75);
    auto host = std::make_unique<DesktopHost> (*bar);
    clickForMenu (*host, *bar, {100.0f, 10.0f});
    OpenMenu menu;
    ASSERT_EQ (menu.getTexts().size(), 2);

    // The window is closed before its bar is destroyed, while the menu stays open. The choice
    // below then arrives without a bar and must be ignored.
    host.reset();
    bar.reset();
    menu.choose ("centered");
}
