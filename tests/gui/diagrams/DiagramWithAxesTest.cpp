/*
 * Checks the frame around a diagram in three ways: how it lays out its display, what labels and
 * marker handles it draws, and how drags in its bands move markers and show a bubble. Layout tests
 * read component bounds. Drawing tests paint the frame without its children into an image and
 * measure the coloured pixels. Drag tests put the frame in an editor shown in a window, send mouse
 * events through a host and read the result back from the juce::Value behind each marker. Most
 * expected numbers rest on a display 200 pixels wide starting at x = 25, so a fraction f lies at
 * 25 + 200 f.
 */
#include "gui/diagrams/DiagramWithAxes.h"

#include "DiagramTestSupport.h"

#include "gui/frame/EditorTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::diagrams;
using tovi::test::widgets::DesktopHost;
using VantLib::DiagramWithAxes;

namespace
{
// The impulse diagram's frame: bands 25 wide and 15 high, top, left and bottom. At 225 x 130 the
// display fills (25, 15, 200, 100).
constexpr int bandWidth = 25, bandHeight = 15, frameWidth = 225, frameHeight = 130;
// Whole-number halves: 15 / 2 gives 7, so the top row is y = 7 and the bottom row 130 - 7 = 123,
// inside the bottom band, which covers 115 to 129.
constexpr int bottomBandY = frameHeight - bandHeight / 2, topBandY = bandHeight / 2;

const juce::Colour labelColour (0xff00aa00);

// Filled by position in the tables below, so the order top, left, bottom, right must stay as it
// is. The defaults give the impulse diagram's three bands.
struct Bands
{
    bool top = true, left = true, bottom = true, right = false;
};

// Builds a frame that owns its TestDiagram and the overlay, if one is given. The height is fixed
// at 130; a test that needs another height calls setSize again.
std::unique_ptr<DiagramWithAxes> makeFrame (Bands bands = {}, int width = frameWidth, int bandW = bandWidth,
                                            int bandH = bandHeight,
                                            std::unique_ptr<juce::Component> overlay = {})
{
    auto frame =
        std::make_unique<DiagramWithAxes> (std::make_unique<TestDiagram>(), std::move (overlay), bandW, bandH,
                                           bands.top, bands.left, bands.bottom, bands.right);
    // JUCE calls resized() from within setSize, so a caller can read the display's bounds at once,
    // with no message loop running.
    frame->setSize (width, frameHeight);
    return frame;
}

/** What the frame itself draws (labels and handles), without the display. */
juce::Image drawFrameOnly (DiagramWithAxes& frame)
{
    // Calling paint() directly leaves out child components, which JUCE draws from
    // paintEntireComponent(). That is what keeps the display's own lines and fill out of the
    // image.
    return render (frame.getWidth(), frame.getHeight(), [&] (juce::Graphics& g) { frame.paint (g); });
}

// The alpha threshold drops the faintest anti-aliased edge pixels, which would otherwise widen the
// measured bounds.
juce::Rectangle<int> visiblePixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return findPixels (image, area, [] (juce::Colour c) { return c.getAlpha() > 60; });
}

/** The skin's labels in a colour of their own. */
struct DiagramAxesLabels : ::testing::Test
{
    // Runs before a test body makes its frame, so the colour is in the skin by the first paint.
    // Green also keeps labels apart from the red lines and handles.
    DiagramAxesLabels() { store.setColour ("Diagram_Labels", labelColour.getARGB()); }

    SkinnedStore store;
};

// The value is read on the y axis for a horizontal line and on the x axis for a vertical one.
struct LabelledLine
{
    bool horizontal;
    double value;
};

/** Adds one labelled line, its label on both sides. */
void addLabelledLine (DiagramWithAxes& frame, LabelledLine line, juce::Colour colour = juce::Colours::red)
{
    // Two equal digits without descenders give ink that is symmetrical about the text's middle, so
    // the centre of the visible pixels can stand for the centre of the label.
    frame.getDisplay().addCoordinateLine (line.horizontal, "88", true, colour, true, line.value, true, false);
}
} // namespace

TEST (DiagramWithAxes, theDisplayFillsWhatTheBandsLeave)
{
    struct Case
    {
        Bands bands;
        int bandW, bandH;
        juce::Rectangle<int> display;
    };

    // Each band that is on takes its size off one side: with all four, 225 - 2 x 25 = 175 wide and
    // 130 - 2 x 15 = 100 high. A band that is on but has size 0 takes nothing, as the last two
    // cases show.
    const std::vector<Case> cases{
        {{true, true, true, false}, bandWidth, bandHeight, {25, 15, 200, 100}},
        {{true, true, true, true}, bandWidth, bandHeight, {25, 15, 175, 100}},
        {{false, false, false, false}, bandWidth, bandHeight, {0, 0, 225, 130}},
        {{false, true, true, true}, bandWidth, bandHeight, {25, 0, 175, 115}},
        {{true, true, true, true}, 0, bandHeight, {0, 15, 225, 100}},
        {{true, true, true, true}, bandWidth, 0, {25, 0, 175, 130}},
    };

    for (const auto& c : cases)
    {
        auto frame = makeFrame (c.bands, frameWidth, c.bandW, c.bandH);
        EXPECT_EQ (frame->getDisplay().getBounds(), c.display) << c.display.toString();
        EXPECT_EQ (frame->getDisplay().getParentComponent(), frame.get());
    }
}

TEST (DiagramWithAxes, theDisplayLivesInTheOverlayWhileTheOverlayIsVisible)
{
    auto frame = makeFrame ({}, frameWidth, bandWidth, bandHeight, std::make_unique<juce::Component>());
    auto& display = frame->getDisplay();
    // A plain pointer to what the frame now owns; it is valid until the frame is destroyed.
    auto* overlay = frame->getOverlay();
    const juce::Rectangle<int> inner (25, 15, 200, 100);

    // Shows and hides twice, so that moving the display back into an overlay it has already left
    // is covered too.
    for (const bool visible : {true, false, true, false})
    {
        overlay->setVisible (visible);
        // The cast gives both arms of the conditional the same pointer type. Bounds are relative
        // to the parent, so the same place on screen reads (0, 0) inside the overlay and (25, 15)
        // inside the frame.
        EXPECT_EQ (display.getParentComponent(), visible ? overlay : (juce::Component*) frame.get());
        EXPECT_TRUE (display.isVisible());
        EXPECT_EQ (display.getBounds(), visible ? juce::Rectangle<int> (0, 0, 200, 100) : inner) << visible;

        if (visible)
        {
            EXPECT_EQ (overlay->getBounds(), inner);
        }
    }

    // Destroying the frame with the display in the overlay deletes each once (ASan watches).
    overlay->setVisible (true);
    // The loop ends with the overlay hidden, so it had to be shown again to get the display back
    // inside it. From here on both `display` and `overlay` dangle.
    frame.reset();
}

TEST_F (DiagramAxesLabels, horizontalLabelsSitInTheSideBandsAgainstTheDiagramLevelWithTheLine)
{
    // y runs from 100 at the top to 0: the line at 75 is 25 pixels into the display, at y = 40.
    for (const bool rightBand : {false, true})
    {
        // A right band takes 25 pixels, so the frame grows from 225 to 250 and the display stays
        // 200 wide.
        auto frame = makeFrame ({true, true, true, rightBand}, rightBand ? 250 : frameWidth);
        // The first two arguments are the visible ends, top then bottom; the last two are the
        // whole range, low then high.
        frame->getDisplay().setYAxisRange (100.0, 0.0, 0.0, 100.0);
        addLabelledLine (*frame, {true, 75.0});

        const auto image = drawFrameOnly (*frame);
        const int pad = 2; // a tenth of the band width
        const auto left = visiblePixels (image, {0, 0, bandWidth, frameHeight});

        ASSERT_FALSE (left.isEmpty());
        EXPECT_NEAR (left.getRight(), bandWidth - pad, 2) << "right-justified";
        EXPECT_NEAR (left.getCentreY(), 40, 2);

        const auto right = visiblePixels (image, {frame->getWidth() - bandWidth, 0, bandWidth, frameHeight});
        // Without a right band this strip lies over the display's last 25 columns, where the frame
        // itself must draw nothing.
        EXPECT_EQ (right.isEmpty(), ! rightBand);

        if (rightBand)
        {
            EXPECT_NEAR (right.getX(), frame->getWidth() - bandWidth + pad, 2) << "left-justified";
            EXPECT_NEAR (right.getCentreY(), 40, 2);
        }

        // Tolerance 0 asks for at least one pixel in exactly the skin's colour, which shows that
        // the label does not take the line's red.
        EXPECT_EQ (countPixels (image, image.getBounds(), isColour (labelColour, 0)) > 0, true);
    }
}

TEST_F (DiagramAxesLabels, verticalLabelsAreCentredInTheTopAndBottomBandsAndTheRightEndOneKeepsInside)
{
    struct Case
    {
        double value;
        bool rightBand;
        int centre;    // expected centre of the label, or
        int rightEdge; // of a right-aligned one (centre < 0)
    };

    // A line at 0.5 lies at 25 + 0.5 x 200 = 125 and one at 1.0 at 225. With no right band, 225 is
    // also the frame's edge, so a label centred there has no room for its right half.
    const std::vector<Case> cases{
        {0.5, false, 125, -1},
        {1.0, true, 225, -1},         // centred on the line, half of it in the right band
        {1.0, false, -1, frameWidth}, // no right band: against the frame's right edge
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + (c.rightBand ? " with" : " without") + " a right band");
        auto frame = makeFrame ({true, true, true, c.rightBand}, c.rightBand ? 250 : frameWidth);
        addLabelledLine (*frame, {false, c.value});

        const auto image = drawFrameOnly (*frame);
        const auto top = visiblePixels (image, {0, 0, image.getWidth(), bandHeight});
        const auto bottom =
            visiblePixels (image, {0, frameHeight - bandHeight, image.getWidth(), bandHeight});

        ASSERT_FALSE (top.isEmpty());
        ASSERT_FALSE (bottom.isEmpty());
        if (c.centre >= 0)
        {
            EXPECT_NEAR (top.getCentreX(), c.centre, 2);
            EXPECT_NEAR (bottom.getCentreX(), c.centre, 2);
        }
        else
        {
            // What is left of the top label must reach the image's edge at 1.0 x 200 + 25 = 225,
            // so it starts at 225 less its visible width.
            EXPECT_NEAR (top.getX(), c.value * 200 + bandWidth - top.getWidth(), 2)
                << "the top label stays centred, half of it cut off";
            EXPECT_NEAR (bottom.getRight(), c.rightEdge, 2);
        }
    }
}

TEST_F (DiagramAxesLabels, labelsOfHiddenOrOutOfRangeLinesFollowTheirOwnRules)
{
    struct Case
    {
        const char* what;
        LabelledLine line;
        juce::Colour colour;
        bool showLabel;
        bool labelled;
    };

    // No case sets an axis range, so the values are judged against the default one: 0.5 is inside,
    // 1.5 and -0.01 are outside. The first case shows that the line's own alpha has no say in
    // whether its label is drawn.
    const std::vector<Case> cases{
        {"a transparent line keeps its label", {true, 0.5}, juce::Colours::transparentBlack, true, true},
        {"a horizontal line beyond its range", {true, 1.5}, juce::Colours::red, true, false},
        {"a vertical line before its range", {false, -0.01}, juce::Colours::red, true, false},
        {"a line whose label is off", {true, 0.5}, juce::Colours::red, false, false},
    };

    for (const auto& c : cases)
    {
        auto frame = makeFrame();
        frame->getDisplay().addCoordinateLine (c.line.horizontal, "88", c.showLabel, c.colour, true,
                                               c.line.value, true, false);

        // The frame paints nothing but labels and handles, so an image that is transparent
        // throughout means there is no label.
        EXPECT_EQ (isTransparent (drawFrameOnly (*frame)), ! c.labelled) << c.what;
    }

    // Equal axis ends map nothing: no label, no handle.
    auto frame = makeFrame();
    juce::Value marker (0.5);
    frame->getDisplay().addMarkerLine (0, marker, "m", juce::Colours::red, 0);
    addLabelledLine (*frame, {true, 0.5});
    // The marker and the line both sit exactly on the collapsed ends, so a plain range check would
    // let them pass, while mapping them would mean dividing 0 by 0. The marker depends on the x
    // axis and the line on the y axis, so both axes are collapsed.
    frame->getDisplay().setXAxisRange (0.5, 0.5, 0.0, 1.0);
    frame->getDisplay().setYAxisRange (0.5, 0.5, 0.0, 1.0);
    EXPECT_TRUE (isTransparent (drawFrameOnly (*frame)));
}

TEST_F (DiagramAxesLabels, markerHandlesPointDownAtTheirLineFromTheSideTheirDirectionNames)
{
    // Handles span the top band (15 pixels); the line at x occupies the pixel column x.
    struct Case
    {
        int direction;
        double value;
        int left, right; // of the handle's pixels
    };

    // The lines are at columns 75, 125 and 175. Direction -1 starts the handle at its line (75 to
    // 89), 0 centres it (125 - 7 to 125 + 7), and 1 ends it there (162 to 175).
    const std::vector<Case> cases{{-1, 0.25, 75, 89}, {0, 0.5, 118, 132}, {1, 0.75, 162, 175}};

    auto frame = makeFrame();
    // Filled completely before a marker line gets one of its values, because a growing vector may
    // move its elements.
    std::vector<juce::Value> values;

    for (const auto& c : cases)
        values.emplace_back (c.value);

    for (size_t i = 0; i < cases.size(); ++i)
        frame->getDisplay().addMarkerLine ((int) i, values[i], {}, juce::Colours::red, cases[i].direction);

    const auto image = drawFrameOnly (*frame);

    for (const auto& c : cases)
    {
        const auto x = (int) (c.value * 200) + bandWidth;
        // Reaches 20 pixels to either side, enough for a handle of about 15 in any direction. The
        // lines are 50 pixels apart, so no neighbouring handle falls inside.
        const auto handle = visiblePixels (image, {x - 20, 0, 40, bandHeight});

        EXPECT_NEAR (handle.getX(), c.left, 1) << c.direction;
        // getRight() is one past the last column, hence the - 1.
        EXPECT_NEAR (handle.getRight() - 1, c.right, 1) << c.direction;
        EXPECT_EQ (handle.getY(), 0) << c.direction;
        // Row 1 at the middle column is well inside the handle, away from blended edges, so the
        // colour can be compared exactly.
        EXPECT_TRUE (isNear (image.getPixelAt ((c.left + c.right) / 2, 1), juce::Colours::red, 0))
            << c.direction;
    }

    EXPECT_TRUE (
        isTransparent (image.getClippedImage ({0, bandHeight, frameWidth, frameHeight - bandHeight})))
        << "handles stay in the top band";
}

namespace
{
/** A frame with markers at the given fractions in an editor on the desktop, driven through the
    window's peer. The frame sits at (50, 80), so its display at (75, 95). */
struct DiagramAxesDragging : DiagramAxesLabels
{
    // Adds to `markers`, so a test that calls it again must clear them first. The values are all
    // in place before the lines are added, and the window is made last, around an editor that
    // already holds the frame.
    void setUpMarkers (std::initializer_list<double> fractions)
    {
        frame = makeFrame();
        frame->setTopLeftPosition (framePosition);
        editors.editor.addAndMakeVisible (*frame);

        for (const auto f : fractions)
            markers.emplace_back (f);

        for (size_t i = 0; i < markers.size(); ++i)
            frame->getDisplay().addMarkerLine ((int) i, markers[i], {}, juce::Colours::red, 0);

        host = std::make_unique<DesktopHost> (editors.editor);
    }

    /** A point of the frame in the editor's coordinates. */
    juce::Point<float> at (int x, int y) const { return (framePosition + juce::Point<int> (x, y)).toFloat(); }

    // Reads the test's own values, which the drag changes through the marker lines.
    std::vector<double> fractions() const
    {
        std::vector<double> result;

        for (const auto& m : markers)
            result.push_back (m.getValue());

        return result;
    }

    // Searches the editor's direct children, so a bubble placed inside the frame would not be
    // found. Gives null as long as there is none.
    juce::BubbleMessageComponent* findBubble()
    {
        for (auto* child : editors.editor.getChildren())
            if (auto* bubble = dynamic_cast<juce::BubbleMessageComponent*> (child))
                return bubble;

        return nullptr;
    }

    const juce::Point<int> framePosition{50, 80};
    // Members are destroyed in reverse order: the window goes first, then the frame, then the
    // markers, and the editor that held the frame last.
    EditorFixture editors;
    std::vector<juce::Value> markers;
    std::unique_ptr<DiagramWithAxes> frame;
    std::unique_ptr<DesktopHost> host;
};

void expectFractions (const std::vector<double>& actual, const std::vector<double>& expected)
{
    // Stops this helper when the sizes differ, so the loop cannot read past the end of `expected`.
    // The calling test carries on.
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_DOUBLE_EQ (actual[i], expected[i]) << "marker " << i;
}
} // namespace

// A marker moves by the distance dragged and does not jump to the pointer. The first press is at
// display pixel 215 - 25 = 190, nearest to the marker at 160; 10 more pixels take that marker to
// 170 / 200 = 0.85.
TEST_F (DiagramAxesDragging, aDragInATopOrBottomBandMovesTheNearestMarkerHoweverFar)
{
    struct Case
    {
        const char* what;
        juce::Point<int> press; // in the frame
        int dx;
        std::vector<double> fractions;
    };

    // Markers at pixels 40 and 160 of the display, which starts at frame x 25.
    const std::vector<Case> cases{
        {"bottom band near the second", {215, bottomBandY}, 10, {0.2, 0.85}},
        {"top band far left of the first", {0, topBandY}, -10, {0.15, 0.8}},
        {"past the end of the visible range", {185, bottomBandY}, 100, {0.2, 1.0}},
        {"past the start", {65, topBandY}, -100, {0.0, 0.8}},
        {"a side band moves no vertical marker", {10, 60}, 30, {0.2, 0.8}},
    };

    for (const auto& c : cases)
    {
        markers.clear();
        setUpMarkers ({0.2, 0.8});
        host->drag (at (c.press.x, c.press.y), at (c.press.x + c.dx, c.press.y));
        expectFractions (fractions(), c.fractions);
        // The old window must go before the next round makes one for the same editor.
        host.reset();
    }
}

// Each marker is held in range by itself, so their spacing can change: +30 turns 20, 100 and 180
// into 50, 130 and 210, and the last is cut to 200, giving 0.25, 0.65 and 1.0.
TEST_F (DiagramAxesDragging, aCtrlDragMovesEveryMarkerByTheSamePixelsEachKeptInRange)
{
    // Markers at pixels 20, 100 and 180.
    for (const auto& [dx, expected] : {std::pair{30, std::vector<double>{0.25, 0.65, 1.0}},
                                       std::pair{-50, std::vector<double>{0.0, 0.25, 0.65}}})
    {
        markers.clear();
        setUpMarkers ({0.1, 0.5, 0.9});
        host->drag (at (125, bottomBandY), at (125 + dx, bottomBandY), 5, ctrlKey);
        expectFractions (fractions(), expected);
        host.reset();
    }

    // The same 30-pixel drag without Ctrl, as a contrast: the press is right on the middle marker,
    // at display pixel 100, and that one alone moves.
    markers.clear();
    setUpMarkers ({0.1, 0.5, 0.9});
    host->drag (at (125, bottomBandY), at (155, bottomBandY));
    expectFractions (fractions(), {0.1, 0.65, 0.9});
}

TEST_F (DiagramAxesDragging, theBubbleShowsTheAxisValueAboveTheMarkerInTheEditorWhileDragging)
{
    setUpMarkers ({0.4});
    frame->getDisplay().setXAxisRange (0.0, 2.5, 0.0, 2.5);

    std::vector<double> texts;
    // The function receives the value on the axis, not the marker's fraction. It refers to the
    // local `texts`, so the drag has to end within this test.
    frame->getDisplay().bubbleTextFunction = [&texts] (double v)
    {
        texts.push_back (v);
        juce::AttributedString text;
        text.append (juce::String (v, 2) + " s");
        return text;
    };

    // The marker at display pixel 80 is dragged 20 pixels right, to the fraction 0.5 = 1.25 s.
    host->press (at (105, bottomBandY));
    // The button stays down during the checks that follow, because releasing it hides the bubble.
    host->dragTo (at (125, bottomBandY));

    ASSERT_FALSE (texts.empty());
    EXPECT_DOUBLE_EQ (texts.back(), 1.25);

    auto* bubble = findBubble();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isVisible());
    takeSnapshot (editors.editor, "bubble");

    // Aimed at a 3 x 3 target at (display x + 100 - 1, display top - 21), from above: JUCE puts
    // the arrow's tip on the target's top edge.
    const juce::Point<int> display (75, 95);
    EXPECT_NEAR (bubble->getBounds().getCentreX(), display.x + 100, 3);
    EXPECT_LT (bubble->getBounds().getCentreY(), display.y - 21);
    // The tip is at y = 95 - 21 = 74 and the bubble's bounds reach 5 pixels below it, so the
    // bottom may be 79 at most.
    EXPECT_LE (bubble->getBottom(), display.y - 21 + 5);

    host->release (at (125, bottomBandY));
    EXPECT_FALSE (bubble->isVisible());
    EXPECT_EQ (findBubble(), bubble) << "hidden, not destroyed";
}

TEST_F (DiagramAxesLabels, aDiagramWithGridLabelsAndThreeHandlesInTheImpulseDiagramsFrame)
{
    auto frame = makeFrame ({}, 425);
    // makeFrame fixes the height at 130. At 425 x 230 the bands leave a display of 400 x 200.
    frame->setSize (425, 230);
    frame->setLabelFontHeight (10.0f);
    auto& display = frame->getDisplay();
    display.setXAxisRange (0.0, 2.0, 0.0, 2.0);
    display.setYAxisRange (0.0, -60.0, -60.0, 0.0);

    const auto lines = store.colourOf ("Diagram_Lines");
    display.addTimeGridLines (lines, 0.0, 2.0);
    display.addCoordinateLinesInRange (lines, -60.0, 0.0);

    std::vector<juce::Value> markers{juce::Value (0.1), juce::Value (0.5), juce::Value (0.9)};
    const juce::Colour handles[] = {juce::Colours::orange, juce::Colours::red, juce::Colours::blue};

    // i - 1 gives the directions -1, 0 and 1, so the three handle shapes all appear in one
    // picture.
    for (int i = 0; i < 3; ++i)
        display.addMarkerLine (i, markers[(size_t) i], {}, handles[i], i - 1);

    // Draws the whole component with its children, unlike drawFrameOnly, so the display's
    // background and lines can be checked too.
    const auto image = takeSnapshot (*frame, "impulse frame");

    // The display (400 x 200 at (25, 15)): background between the lines, grid lines, outline.
    EXPECT_TRUE (isNear (image.getPixelAt (25 + 110, 15 + 30), store.colourOf ("Diagram_Background"), 0));
    // Column 25 is the display's first, where its outline runs. The background point before it
    // maps to 110 / 400 x 2 = 0.55 on the x axis and 30 / 200 x -60 = -9 on the y axis, which must
    // stay clear of grid lines.
    EXPECT_TRUE (isNear (image.getPixelAt (25, 15 + 30), store.colourOf ("Diagram_Outline"), 0));

    // Three handles in the top band, each in its marker's colour.
    for (int i = 0; i < 3; ++i)
    {
        const int x = 25 + (int) (400 * (double) markers[(size_t) i].getValue());
        // The lines are at x = 65, 225 and 385, and 16 pixels to either side hold a handle of any
        // direction.
        const auto handle = findPixels (image, {x - 16, 0, 32, 15}, isColour (handles[i], 0));
        EXPECT_FALSE (handle.isEmpty()) << i;
    }

    // Labels: levels in the left band, times in the bottom band.
    const PixelTest isLabel = [] (juce::Colour c)
    { return c.getAlpha() > 100 && c.getGreen() > 100 && c.getRed() < 60 && c.getBlue() < 60; };
    // isLabel takes a range of greens, so blended glyph edges count as well, while its limit on
    // red shuts out the orange and red handles.
    EXPECT_GT (countPixels (image, {0, 15, 25, 200}, isLabel), 0);
    EXPECT_GT (countPixels (image, {25, 215, 400, 15}, isLabel), 0);
}

TEST (DiagramWithAxesInZoomedEditor, theBubbleLivesInTheEditorBaseAtTheDraggedMarkerAtEveryZoom)
{
    for (const auto zoom : {1.0, 1.25, 2.0})
    {
        editor::EditorProduct product;
        // Stored before the wrapper is constructed, so the factor is already there when the editor
        // is built.
        product.file().setValue ("ScaleFactor", zoom);
        editor::ProbeWrapper wrapper (&product);
        auto& content = *wrapper.getContent();

        auto frame = makeFrame();
        frame->setTopLeftPosition (300, 400);
        content.addAndMakeVisible (*frame);
        juce::Value marker (0.4);
        frame->getDisplay().addMarkerLine (0, marker, {}, juce::Colours::red, 0);
        DesktopHost host (wrapper);

        // The marker at display pixel 80 is dragged 20 frame pixels right, to display pixel 100.
        const auto inWindow = [&] (int x, int y)
        { return wrapper.getLocalPoint (frame.get(), juce::Point<int> (x, y)).toFloat(); };
        // Points are given in frame pixels and converted to the wrapper's, so the zoom must cancel
        // out: 20 of the display's 200 pixels take the marker from 0.4 to 0.5 at each factor.
        host.press (inWindow (105, bottomBandY));
        host.dragTo (inWindow (125, bottomBandY));
        ASSERT_DOUBLE_EQ (marker.getValue(), 0.5) << zoom;

        juce::BubbleMessageComponent* bubble = nullptr;

        // Looks among the children of the wrapper's content, not of the wrapper, so a bubble put
        // beside the content would not be found.
        for (auto* child : content.getChildren())
            if (auto* b = dynamic_cast<juce::BubbleMessageComponent*> (child))
                bubble = b;

        ASSERT_NE (bubble, nullptr) << "in the editor base at " << zoom;
        ASSERT_TRUE (bubble->isVisible());

        // The arrow's tip points at 21 editor pixels above the marker's top: JUCE puts it in the
        // middle of the bubble's width, 5 pixels above its bottom edge (a 15-pixel margin around the
        // text, a 10-pixel arrow).
        const auto markerTop = content.getLocalPoint (&frame->getDisplay(), juce::Point<int> (100, 0));
        // Both positions are in the content's own coordinates, so the same numbers hold at each
        // zoom: the marker's top is at (300 + 25 + 100, 400 + 15) = (425, 415), the tip at y = 394
        // and the bubble's bottom at 399.
        const auto bounds = bubble->getBounds();
        EXPECT_NEAR (bounds.getCentreX(), markerTop.x, 2) << zoom;
        EXPECT_NEAR (bounds.getBottom() - 5, markerTop.y - 21, 2) << zoom;
        takeSnapshot (wrapper, "bubble at " + juce::String (juce::roundToInt (zoom * 100)) + " percent");

        host.release (inWindow (125, bottomBandY));
    }
}
