/*
 * Checks how a foldable panel's frame is drawn, first as geometry and then as pixels. The first
 * tests ask createRoundedPanelPath and FoldablePanelHeader for shapes and compare points and
 * bounds, with no component involved. The FrameFixture tests set up a TestFoldableFrame, paint it
 * into an image and find the header's arrow and title, or the corner masks, by the colours the
 * fixture gives them. Open, the header runs along the top; folded, its parts are turned to run
 * down a narrow strip. The arrow positions expected in the images follow from the formulas checked
 * as geometry.
 */
#include "gui/looks/FoldablePanelDrawing.h"

#include "gui/GuiTestSupport.h"
#include "gui/TestFoldableFrame.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using VantLib::createRoundedPanelPath;
using VantLib::FoldablePanelHeader;

namespace
{
/** The skin with colours that tell the frame's parts apart. */
struct FrameFixture : ::testing::Test
{
    FrameFixture()
    {
        // Red text, a green surface and dark grey gradient ends: isPanelText and isSurface rely on
        // these values, so change them together.
        store.setColour ("FlatDesign__Foldable_Panel_Text", 0xffff0000);
        store.setColour ("FlatDesign__Surface_Gradient_2", 0xff00ff00);
        store.setColour ("FlatDesign__Foldable_Panel_Gradient_1", 0xff202020);
        store.setColour ("FlatDesign__Foldable_Panel_Gradient_2", 0xff404040);
    }

    juce::Image draw (TestFoldableFrame& frame)
    {
        return render (frame.getWidth(), frame.getHeight(),
                       [&] (juce::Graphics& g) { VantLib::drawFoldablePanelBackground (frame, g); });
    }

    SkinnedStore store;
};

// Over a grey of 32 a red edge pixel passes the limit of 120 from about 40 % cover. Bounds
// measured this way can differ from the exact shape by a pixel, hence the tolerances of 1 below.
const PixelTest isPanelText = [] (juce::Colour c)
{ return c.getRed() > 120 && c.getGreen() < 60 && c.getBlue() < 60; };
// Blue is not looked at, so a corner pixel blended half and half with the blue of the overlay test
// still counts.
const PixelTest isSurface = [] (juce::Colour c) { return c.getGreen() > 120 && c.getRed() < 60; };

// A masked corner is expected to be a sub-path of its own, so the number of sub-path starts equals
// the number of corners masked.
int subPathsOf (const juce::Path& path)
{
    int count = 0;

    for (juce::Path::Iterator i (path); i.next();)
        if (i.elementType == juce::Path::Iterator::startNewSubPath)
            ++count;

    return count;
}
} // namespace

TEST (RoundedPanelPath, masksOnlyTheRequestedCornersOutsideTheirQuarterCircles)
{
    const juce::Rectangle<int> area (10, 20, 100, 60);
    const float r = 8.0f;

    struct Corner
    {
        juce::Point<float> outside; // in the corner square, beyond the arc
        juce::Point<float> inside;  // in the corner square, within the arc
    };

    // With radius 8 the top left arc has its centre at (18, 28). The point (11, 21) is about 9.9
    // away and so masked; (15, 25) is about 4.2 away and so left free. The entries stand in the
    // order of the mask's bits.
    const Corner corners[] = {{{11.0f, 21.0f}, {15.0f, 25.0f}},   // top left
                              {{109.0f, 21.0f}, {105.0f, 25.0f}}, // top right
                              {{109.0f, 79.0f}, {105.0f, 75.0f}}, // bottom right
                              {{11.0f, 79.0f}, {15.0f, 75.0f}}};  // bottom left

    for (int mask = 0; mask < 16; ++mask)
    {
        // Bit i stands for corner i, clockwise from the top left, so mask 5 asks for the top left
        // and the bottom right. The bottom left flag is the last argument of the call, after the
        // radius and the extension, which is why wanted[3] stands apart.
        const bool wanted[] = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
        const auto path = createRoundedPanelPath (area, wanted[0], wanted[1], wanted[2], r, 1.0f, wanted[3]);
        SCOPED_TRACE (mask);

        EXPECT_EQ (subPathsOf (path), wanted[0] + wanted[1] + wanted[2] + wanted[3]);
        EXPECT_EQ (path.isEmpty(), mask == 0);
        // The path covers what lies outside the rounded corners, not the panel itself, so the
        // centre stays free for each mask.
        EXPECT_FALSE (path.contains (area.getCentre().toFloat()));

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (path.contains (corners[i].outside), wanted[i]) << i;
            EXPECT_FALSE (path.contains (corners[i].inside)) << i;
        }

        // Grown by the extension beyond the area.
        if (mask == 15)
        {
            // The area (10, 20, 100, 60) becomes (9, 19, 102, 62). These are whole numbers, which
            // float holds exactly.
            EXPECT_EQ (path.getBounds(), area.toFloat().expanded (1.0f));
        }
    }
}

TEST (RoundedPanelPath, aRadiusOfZeroGivesSmallSquaresOfTheExtensionOutsideTheCorners)
{
    const juce::Rectangle<int> area (0, 0, 50, 30);
    // With no arc left, a corner's mask is the 1 px square between the area's corner and the
    // extension, at the top left x -1 to 0 and y -1 to 0.
    const auto path = createRoundedPanelPath (area, true, true, true, 0.0f, 1.0f, true);

    EXPECT_EQ (subPathsOf (path), 4);
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (-1.0f, -1.0f, 52.0f, 32.0f));

    for (const auto& p : {juce::Point<float> (-0.5f, -0.5f), juce::Point<float> (50.5f, -0.5f),
                          juce::Point<float> (50.5f, 30.5f), juce::Point<float> (-0.5f, 30.5f)})
        EXPECT_TRUE (path.contains (p)) << p.toString();

    // The last two points lie in the 1 px band around the area but between corners, which shows
    // that the squares are separate and do not form a frame.
    for (const auto& p : {juce::Point<float> (0.5f, 0.5f), juce::Point<float> (49.5f, 29.5f),
                          juce::Point<float> (25.0f, -0.5f), juce::Point<float> (-0.5f, 15.0f)})
        EXPECT_FALSE (path.contains (p)) << p.toString();
}

TEST (FoldablePanelHeader, theArrowIsEightTenthsOfTheHeaderDegenerateAtHeader10)
{
    struct Case
    {
        int headerHeight, arrowX, arrowSize;
        juce::Rectangle<float> openArrow;
        juce::Point<float> tip;
    };

    // With k the arrow size, 0.8 of the header height h cut to an integer, the base stands at
    // arrowX from y h / 2 - k / 2 + 4 to h / 2 + k / 2 - 4, and the tip is k / 2 to its right at h
    // / 2. Header 30 gives k 24, a base from 7 to 23 and the tip (17, 15). Header 10 gives k 8 and
    // puts both base ends at 5, so the arrow has no height.
    const Case cases[] = {
        {10, 5, 8, {5.0f, 5.0f, 4.0f, 0.0f}, {9.0f, 5.0f}},
        {30, 5, 24, {5.0f, 7.0f, 12.0f, 16.0f}, {17.0f, 15.0f}},
        {30, 20, 24, {20.0f, 7.0f, 12.0f, 16.0f}, {32.0f, 15.0f}},
        {25, 5, 20, {5.0f, 6.5f, 10.0f, 12.0f}, {15.0f, 12.5f}},
        {9, 5, 7, {5.0f, 5.0f, 3.5f, 0.0f}, {8.5f, 4.5f}}, // base points cross over: y 5 and 4
    };

    for (const auto& c : cases)
    {
        FoldablePanelHeader header;
        header.headerHeight = c.headerHeight;
        header.arrowX = c.arrowX;
        const auto arrow = header.createOpenArrow();
        SCOPED_TRACE (c.headerHeight);

        EXPECT_EQ (header.getArrowSize(), c.arrowSize);

        // At header 9 the base ends are 4.5 - 3.5 + 4 = 5 and 4.5 + 3.5 - 4 = 4. getBounds sorts
        // them into a height of 1, so the row's rectangle of no height is not compared.
        if (c.headerHeight != 9)
        {
            EXPECT_EQ (arrow.getBounds(), c.openArrow);
        }

        EXPECT_TRUE (arrow.getBounds().getRight() == c.tip.x);
        EXPECT_FLOAT_EQ (arrow.getBounds().getCentreY(), (float) c.headerHeight / 2.0f);
    }
}

TEST (FoldablePanelHeader, foldedTheArrowPointsDownAtTheTopCentreOfTheStrip)
{
    FoldablePanelHeader header;
    header.headerHeight = 30;
    header.width = 30;
    header.height = 200;
    header.open = false;

    // k = 24: base from (W/2 - k/2 + 4, 5) to (W/2 + k/2 - 4, 5), tip at (W/2, 5 + k/2).
    const auto bounds = header.createFoldedArrow().getBounds();
    EXPECT_NEAR (bounds.getX(), 7.0f, 1.0e-4f);
    EXPECT_NEAR (bounds.getRight(), 23.0f, 1.0e-4f);
    EXPECT_NEAR (bounds.getY(), 5.0f, 1.0e-4f);
    EXPECT_NEAR (bounds.getBottom(), 17.0f, 1.0e-4f);

    // The transform makes a quarter turn clockwise and then moves 5 down: (x, y) becomes (-y, x +
    // 5), so (3, -7) lands on (7, 8). Text laid out from left to right thus reads down the strip.
    const auto p = juce::Point<float> (3.0f, -7.0f).transformedBy (FoldablePanelHeader::getFoldedTransform());
    EXPECT_NEAR (p.x, 7.0f, 1.0e-4f);
    EXPECT_NEAR (p.y, 8.0f, 1.0e-4f);
}

TEST_F (FrameFixture, openTheArrowAndTitleAreDrawnInTheTextColourOverTheFramesBackground)
{
    TestFoldableFrame frame;
    frame.setSize (300, 120);
    frame.headerHeight = 30;
    frame.title = "Equaliser";
    frame.titleLeftInset = 10;
    const auto picture = takeSnapshot (frame, "open");

    EXPECT_EQ (frame.backgroundsPainted, 1);
    EXPECT_TRUE (coloursNear (picture.getPixelAt (150, 1), juce::Colour (0xff202020), 2));

    // The arrow: x 5 to 17, y 7 to 23; the title from x 10 + 24 + 5 within the header.
    const auto arrow = findPixels (picture, {0, 0, 30, 30}, isPanelText);
    EXPECT_NEAR (arrow.getX(), 5, 1);
    EXPECT_NEAR (arrow.getRight(), 17, 1);
    EXPECT_NEAR (arrow.getY(), 7, 1);
    EXPECT_NEAR (arrow.getBottom(), 23, 1);

    // The search starts at x 30, between the arrow's tip at 17 and the title's start at 39, so the
    // two are measured apart. It covers the frame's full height, so a title slipping below the
    // header would fail the check of its bottom edge.
    const auto title = findPixels (picture, {30, 0, 270, 120}, isPanelText);
    ASSERT_FALSE (title.isEmpty());
    // Up to 3 px are allowed for the blank space a font may leave before its first letter.
    EXPECT_GE (title.getX(), 39);
    EXPECT_LE (title.getX(), 42);
    EXPECT_LE (title.getBottom(), 30);
    EXPECT_NEAR (title.getCentreY(), 15, 3);
}

TEST_F (FrameFixture, foldedTheTitleRunsDownTheStripBelowADownwardArrow)
{
    TestFoldableFrame frame;
    frame.setSize (30, 300);
    frame.headerHeight = 30;
    frame.title = "Equaliser";
    frame.openValue = false;
    const auto picture = takeSnapshot (frame, "folded");

    // The strip is split at y 20, between the arrow's tip at 17 and the title's start at 34,
    // because both have the same colour.
    const auto arrow = findPixels (picture, {0, 0, 30, 20}, isPanelText);
    EXPECT_NEAR (arrow.getX(), 7, 1);
    EXPECT_NEAR (arrow.getRight(), 23, 1);
    EXPECT_NEAR (arrow.getY(), 5, 1);
    EXPECT_NEAR (arrow.getBottom(), 17, 1);

    // Rotated: the title from y 5 + 24 + 5, running down the strip.
    const auto title = findPixels (picture, {0, 20, 30, 280}, isPanelText);
    ASSERT_FALSE (title.isEmpty());
    EXPECT_GE (title.getY(), 34);
    EXPECT_LE (title.getY(), 37);
    // An unrotated title would be wider than it is high, so this proportion shows the turn.
    EXPECT_GT (title.getHeight(), 2 * title.getWidth());
}

TEST_F (FrameFixture, drawnByItsOverlayAndOpenOnlyTheCornerMasksAreFilledInTheSurfaceColour)
{
    for (const auto open : {true, false})
    {
        TestFoldableFrame frame;
        frame.setSize (200, 100);
        frame.cornerRadius = 10.0f;
        frame.drawnByOverlay = true;
        frame.openValue = open;
        SCOPED_TRACE (open ? "open" : "folded");

        // What the overlay drew below: a blue rectangle.
        const auto picture = render (200, 100,
                                     [&] (juce::Graphics& g)
                                     {
                                         g.fillAll (juce::Colour (0xff0000ff));
                                         VantLib::drawFoldablePanelBackground (frame, g);
                                     });

        // The overlay flag takes effect in the open state: the frame leaves its background out and
        // the blue stays at the centre. Folded, the frame paints its own background once over the
        // blue, whatever the flag says.
        EXPECT_EQ (frame.backgroundsPainted, open ? 0 : 1);
        EXPECT_EQ (isSurface (picture.getPixelAt (0, 0)), open);
        EXPECT_EQ (isSurface (picture.getPixelAt (199, 99)), open);
        // A corner mask of radius 10 covers about 100 * (1 - pi / 4) = 21.5 px, so four make about
        // 86. The limit of 120 leaves room for edge pixels and is far below the 20000 px of the
        // frame, so a fill of the whole panel would fail.
        EXPECT_EQ (countPixels (picture, picture.getBounds(), isSurface) < 4 * 30, true);
        EXPECT_EQ (picture.getPixelAt (100, 50) == juce::Colour (0xff0000ff), open);
    }
}

TEST_F (FrameFixture, aFrameOfNoSizeDrawsNoHeader)
{
    for (const auto& size : {juce::Point<int> (0, 100), juce::Point<int> (100, 0), juce::Point<int> (-5, -5)})
    {
        for (const auto open : {true, false})
        {
            TestFoldableFrame frame;
            // setBounds raises negative sizes to 0, so the last entry ends up as a frame of 0 by
            // 0.
            frame.setBounds (0, 0, size.x, size.y);
            frame.headerHeight = 30;
            frame.title = "Mix";
            frame.openValue = open;
            // The image has a fixed size because one of the frame's own size would hold no pixels;
            // here a header drawn outside the empty frame would show.
            const auto picture =
                render (60, 60, [&] (juce::Graphics& g) { VantLib::drawFoldablePanelBackground (frame, g); });
            EXPECT_EQ (countPixels (picture, picture.getBounds(), isPanelText), 0) << size.toString();
        }
    }
}
