/*
 * Checks the geometry and the painted pixels of the button and tab shapes that VantLookAndFeel
 * draws. The path tests build a rectangle with chosen rounded corners and look at its points,
 * bounds and hit results, with no image involved. The shape tests go through the drawing calls
 * instead: the arguments are rendered into a small image, and single pixels are compared with
 * tones worked out from the same base colour. Those tones come from the library's own Lab
 * conversion, so the tests pin where a tone is used, not how the conversion works.
 */
#include "gui/looks/ColourHelpers.h"
#include "gui/looks/VantLookAndFeel.h"

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovi::test;
using VantLib::VantLookAndFeel;

namespace
{
// Spans x 10 to 110 and y 20 to 60. It is off the origin and its sides differ, so a mix-up of x
// with y or a forgotten offset shows in the results.
const juce::Rectangle<float> buttonBox (10.0f, 20.0f, 100.0f, 40.0f);

// The flags go top left, top right, bottom left, bottom right, which is not the clockwise order in
// which the outline is drawn.
juce::Path partlyRounded (float radius, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    juce::Path path;
    VantLookAndFeel::addPartlyRoundedRectangle (path, buttonBox.getX(), buttonBox.getY(),
                                                buttonBox.getWidth(), buttonBox.getHeight(), radius, topLeft,
                                                topRight, bottomLeft, bottomRight);
    return path;
}

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    // Holds start and line points in drawing order. Curve and closing elements are passed over, so
    // the arc tests need arcs that reach the path as short lines.
    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator i (path); i.next();)
        if (i.elementType == juce::Path::Iterator::startNewSubPath ||
            i.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (i.x1, i.y1);

    return points;
}

/** The first point of the path within 1e-3 of p; -1 when none is. */
int indexOfPoint (const std::vector<juce::Point<float>>& points, juce::Point<float> p)
{
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].getDistanceFrom (p) < 1.0e-3f)
            return (int) i;

    return -1;
}

/** A button shape drawn by the library look on a 60 x 40 image, the shape 60 x 30 at the top. */
struct ShapeCall
{
    juce::Colour colour{0xff2560a3};
    // A negative value asks for fully rounded ends.
    float cornerSize = 3.0f;
    bool drawOutline = false;
    // A flat side squares the corners it touches: the left flag, for one, squares top left and
    // bottom left.
    bool flatOnLeft = false, flatOnRight = false, flatOnTop = false, flatOnBottom = false;
    bool isDown = false;
};

// Renders into an image 10 rows taller than the shape, so paint that runs below row 29 lands on
// rows that should stay empty.
juce::Image drawShape (const ShapeCall& call)
{
    SkinStore store;
    VantLookAndFeel look;

    return render (60, 40,
                   [&] (juce::Graphics& g)
                   {
                       look.drawButtonShape (g, call.colour, 0.0f, 0.0f, 60.0f, 30.0f, call.cornerSize,
                                             call.drawOutline, call.flatOnLeft, call.flatOnRight,
                                             call.flatOnTop, call.flatOnBottom, call.isDown);
                   });
}

// Holds when each rectangle fits into the other grown by 0.001, so no edge may differ by more than
// that. One containment test alone would accept a smaller rectangle.
bool nearlyEqual (juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    return a.expanded (1.0e-3f).contains (b) && b.expanded (1.0e-3f).contains (a);
}

// Moves the colour's lightness by offset on the way through Lab, so that a negative offset gives a
// darker tone.
juce::Colour shade (juce::Colour colour, float offset)
{
    return VantLib::labColourToColour (VantLib::colourToLabColour (colour), offset);
}
} // namespace

// With r = 8 the eight arc ends run from (10, 28) over (18, 20) and (102, 20) round to (10, 52).
// Their positions in the point list must rise, which proves the direction as well as the
// coordinates.
TEST (PartlyRoundedRectangle, runsClockwiseFromTheTopLeftThroughEachCornerEndingExactlyOnTheEdges)
{
    const auto r = 8.0f;
    const auto points = pointsOf (partlyRounded (r, true, true, true, true));
    ASSERT_FALSE (points.empty());
    EXPECT_EQ (points.front(), juce::Point<float> (buttonBox.getX(), buttonBox.getY() + r));

    // Where each arc starts and ends, in drawing order.
    const juce::Point<float> corners[] = {
        {buttonBox.getX(), buttonBox.getY() + r},          {buttonBox.getX() + r, buttonBox.getY()},
        {buttonBox.getRight() - r, buttonBox.getY()},      {buttonBox.getRight(), buttonBox.getY() + r},
        {buttonBox.getRight(), buttonBox.getBottom() - r}, {buttonBox.getRight() - r, buttonBox.getBottom()},
        {buttonBox.getX() + r, buttonBox.getBottom()},     {buttonBox.getX(), buttonBox.getBottom() - r},
    };

    // Starts at -1, the value a missing point gives. A corner that is not found can therefore
    // never exceed previous and fails, while the first corner may sit at index 0.
    int previous = -1;

    for (const auto& corner : corners)
    {
        const auto index = indexOfPoint (points, corner);
        EXPECT_GT (index, previous) << corner.toString();
        previous = index;
    }

    // The arcs: every point lies on its corner's circle or on the straight edges.
    for (const auto& p : points)
    {
        // Clamping p to the inner rectangle, x 18 to 102 and y 28 to 52, gives the centre of its
        // corner circle. An arc point near (12.34, 22.34) clamps to (18, 28), about 5.66 away on
        // both axes, which makes the distance 8.
        const auto cx = juce::jlimit (buttonBox.getX() + r, buttonBox.getRight() - r, p.x);
        const auto cy = juce::jlimit (buttonBox.getY() + r, buttonBox.getBottom() - r, p.y);
        const auto onEdge =
            std::abs (p.x - buttonBox.getX()) < 1.0e-3f || std::abs (p.x - buttonBox.getRight()) < 1.0e-3f ||
            std::abs (p.y - buttonBox.getY()) < 1.0e-3f || std::abs (p.y - buttonBox.getBottom()) < 1.0e-3f;
        EXPECT_TRUE (onEdge || std::abs (p.getDistanceFrom ({cx, cy}) - r) < 1.0e-3f) << p.toString();
    }
}

TEST (PartlyRoundedRectangle, squareCornersAreSinglePointsAndCurvedOnesCutTheCornerOff)
{
    struct Case
    {
        bool topLeft, topRight, bottomLeft, bottomRight;
    };

    // The mixed patterns tell left from right and top from bottom, so swapped flags show up.
    const Case cases[] = {{false, false, false, false},
                          {true, true, true, true},
                          {true, false, true, false},
                          {false, true, false, false},
                          {false, false, false, true}};

    for (const auto& c : cases)
    {
        const auto path = partlyRounded (10.0f, c.topLeft, c.topRight, c.bottomLeft, c.bottomRight);
        const std::pair<bool, juce::Point<float>> corners[] = {
            {c.topLeft, buttonBox.getTopLeft()},
            {c.topRight, buttonBox.getTopRight()},
            {c.bottomLeft, buttonBox.getBottomLeft()},
            {c.bottomRight, buttonBox.getBottomRight()},
        };

        // Two arcs of radius 10 leave a straight part of 80 across or 20 down, so the bounds stay
        // those of the box whichever corners are curved.
        EXPECT_TRUE (nearlyEqual (path.getBounds(), buttonBox));

        for (const auto& [curved, corner] : corners)
        {
            // One pixel inside the corner: cut off by an arc of radius 10, inside a square corner.
            const auto inside =
                corner + (buttonBox.getCentre() - corner) / buttonBox.getCentre().getDistanceFrom (corner);
            // For the top left corner, inside is near (10.93, 20.37). That is about 13.2 from the
            // arc centre (20, 30), more than the radius, so a curved corner leaves it out.
            EXPECT_EQ (path.contains (inside), ! curved) << corner.toString();
            EXPECT_EQ (indexOfPoint (pointsOf (path), corner) >= 0, ! curved) << corner.toString();
        }
    }
}

TEST (PartlyRoundedRectangle, aRadiusOfZeroGivesThePlainRectangle)
{
    // The flags ask for curves, yet a radius of 0 has to leave the corners whole.
    const auto path = partlyRounded (0.0f, true, true, true, true);
    EXPECT_TRUE (nearlyEqual (path.getBounds(), buttonBox));
    EXPECT_TRUE (path.contains (buttonBox.getX() + 0.1f, buttonBox.getY() + 0.1f));
    EXPECT_TRUE (path.contains (buttonBox.getRight() - 0.1f, buttonBox.getBottom() - 0.1f));
}

TEST (ButtonShape, cornersFollowTheCornerSizeAndTheFlatEdges)
{
    struct Case
    {
        const char* what;
        ShapeCall call;
        juce::Point<int> pixel;
        bool covered;
    };

    ShapeCall roundEnds;
    roundEnds.cornerSize = -1.0f;
    ShapeCall allFlat;
    allFlat.flatOnLeft = allFlat.flatOnRight = allFlat.flatOnTop = allFlat.flatOnBottom = true;
    ShapeCall leftFlat;
    leftFlat.flatOnLeft = true;

    // With fully rounded ends, pixel (3, 3) falls in the cut-off corner, while (4, 15) sits
    // halfway down the end and is covered.
    const Case cases[] = {
        {"corner 3 covers near its corner", {}, {3, 3}, true},
        {"corner 3 leaves the corner pixel", {}, {1, 1}, false},
        {"a negative corner size rounds the ends fully", roundEnds, {3, 3}, false},
        {"a negative corner size rounds the ends fully", roundEnds, {4, 15}, true},
        {"four flat edges: square corners", allFlat, {0, 0}, true},
        {"four flat edges: square corners", allFlat, {58, 0}, true},
        {"flat on the left: the body starts a pixel further left", leftFlat, {0, 15}, true},
        {"not flat: the body starts one pixel in", {}, {0, 15}, false},
        {"flat on the left: square left corners", leftFlat, {0, 1}, true},
        {"flat on the left: square left corners", leftFlat, {0, 28}, true},
        {"flat on the left: rounded right corners", leftFlat, {58, 1}, false},
    };

    for (const auto& c : cases)
    {
        const auto alpha = drawShape (c.call).getPixelAt (c.pixel.x, c.pixel.y).getAlpha();
        // Alpha must be above 200 or below 60, not just on one side of a middle value. A
        // half-covered pixel with alpha 120 fails one of the two checks, whichever result the case
        // expects.
        EXPECT_EQ (alpha > 200, c.covered)
            << c.what << " at " << c.pixel.toString() << ": alpha " << (int) alpha;
        EXPECT_EQ (alpha < 60, ! c.covered)
            << c.what << " at " << c.pixel.toString() << ": alpha " << (int) alpha;
    }
}

TEST (ButtonShape, upTheBodyRunsFromLighterToDarkerTonesOfItsColourWithAShadowBelow)
{
    for (const auto argb : {0xff2560a3u, 0xffd3d3d3u, 0xff9f6a2du})
    {
        const juce::Colour colour (argb);
        ShapeCall call;
        call.colour = colour;
        const auto image = drawShape (call);
        SCOPED_TRACE (colour.toDisplayString (true));

        // Rows 1 to 28 are the body (its inner pass from row 2), the shadow shows on row 29.
        const auto top = image.getPixelAt (30, 2);
        // Samples are taken in column 30, the middle of the width, to keep clear of the rounded
        // ends.
        const auto middle = image.getPixelAt (30, 15);
        const auto bottom = image.getPixelAt (30, 27);
        EXPECT_GT (top.getPerceivedBrightness(), middle.getPerceivedBrightness());
        EXPECT_GT (middle.getPerceivedBrightness(), bottom.getPerceivedBrightness());
        EXPECT_TRUE (coloursNear (image.getPixelAt (30, 14), colour, 8));
        EXPECT_TRUE (coloursNear (image.getPixelAt (30, 29), shade (colour, -0.7f), 1));
        // Row 30 is the first one below the shape and has to stay fully transparent.
        EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0);
    }
}

TEST (ButtonShape, pressedWithoutOutlineHasNoShadowNoInnerPassAndIsAPixelTaller)
{
    const juce::Colour colour (0xff2560a3);
    ShapeCall call;
    call.colour = colour;
    call.isDown = true;
    // Rows 8, 15 and 24 checked below lie at about 27, 50 and 80 % of the 30 pixel height, inside
    // the level part of the gradient.
    const auto image = drawShape (call);

    // The body alone: its gradient holds L-0.1 from 15 % to 90 % of the height and reaches row 29.
    for (const auto y : {8, 15, 24})
        EXPECT_TRUE (coloursNear (image.getPixelAt (30, y), shade (colour, -0.1f), 2)) << y;

    // Unpressed, this row shows the shadow tone L-0.7. Here it must be nearly opaque and brighter
    // than that tone, which tells body from shadow.
    EXPECT_GT (image.getPixelAt (30, 29).getAlpha(), 200);
    EXPECT_GT (image.getPixelAt (30, 29).getPerceivedBrightness(),
               shade (colour, -0.7f).getPerceivedBrightness());
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0);
}

TEST (ButtonShape, theOutlineIsTheWholeRectangleInADarkerTone)
{
    const juce::Colour colour (0xff9f6a2d);
    ShapeCall call;
    call.colour = colour;
    call.drawOutline = true;
    const auto image = drawShape (call);

    // Column 0 is empty without an outline, since the body starts one pixel in, and row 29 would
    // carry the shadow tone. Finding L-0.5 in both places shows that the outline reaches the
    // edges.
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 15), shade (colour, -0.5f), 1));
    EXPECT_TRUE (coloursNear (image.getPixelAt (30, 29), shade (colour, -0.5f), 1));
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0);
}

TEST (TabShape, anOutlinedTabHasADarkStripAlongItsBottomBetweenTheCornersAndAFadingHighlight)
{
    SkinStore store;
    VantLookAndFeel look;
    const juce::Colour colour (0xff76a2c2);

    for (const auto& [flatOnLeft, flatOnRight] :
         {std::pair (false, false), std::pair (true, false), std::pair (false, true)})
    {
        // A lambda cannot capture structured bindings before C++20, so the two flags are copied in
        // under new names.
        const auto image = render (60, 30,
                                   [&, left = flatOnLeft, right = flatOnRight] (juce::Graphics& g)
                                   {
                                       look.drawTabShape (g, colour, 0.0f, 0.0f, 60.0f, 30.0f, 6.0f, 10.0f,
                                                          true, left, right, false, false, false, false);
                                   });
        SCOPED_TRACE (juce::String (flatOnLeft ? "flat on the left" : "") +
                      (flatOnRight ? "flat on the right" : ""));

        // The strip runs from r - 1 to width - r + 1, or to the flat side's edge.
        EXPECT_TRUE (coloursNear (image.getPixelAt (30, 29), shade (colour, -0.8f), 1));
        // With radius 6 and width 60 the strip covers x 5 to 55, so pixel 5 carries it in the
        // three cases, while pixels 0 and 59 do so just when their side is flat.
        EXPECT_TRUE (coloursNear (image.getPixelAt (5, 29), shade (colour, -0.8f), 1));
        EXPECT_EQ (isNear (image.getPixelAt (0, 29), shade (colour, -0.8f), 1), flatOnLeft);
        EXPECT_EQ (isNear (image.getPixelAt (59, 29), shade (colour, -0.8f), 1), flatOnRight);

        // The inner highlight fades from L+0.15 to the colour over 10 pixels, then stays plain.
        EXPECT_GT (image.getPixelAt (30, 2).getPerceivedBrightness(), colour.getPerceivedBrightness());
        // Row 20 is well past the 10 pixel fade, while row 2 is still inside it.
        EXPECT_TRUE (coloursNear (image.getPixelAt (30, 20), colour, 2));
    }
}
