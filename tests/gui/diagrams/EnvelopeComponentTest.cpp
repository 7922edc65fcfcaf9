/*
 * Exercises EnvelopeComponent through a real window: presses, drags and menu clicks go in, and the
 * stored points, the number of change messages and the rendered pixels are checked. Most editing
 * tests share a fixture whose envelope has two pinned end points and two free ones, and they
 * address positions through a helper that turns envelope values into pixels. The remaining tests
 * build their own editor, because they need another size, another envelope or control over its
 * lifetime. Points are compared with their ids, so a test can tell a point that moved from one
 * that was replaced.
 */
#include "gui/diagrams/EnvelopeComponent.h"

#include "DiagramTestSupport.h"

#include "support/ChangeCounter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace tovi::test;
using namespace tovi::test::diagrams;
using tovi::test::widgets::DesktopHost;
using VantLib::Envelope;
using VantLib::EnvelopeComponent;

namespace
{
// 210 x 110 with the margin of 5: the values 0..1 span 200 x 100 pixels from (5, 5), y upwards.
constexpr int editorWidth = 210, editorHeight = 110;
const juce::Colour envelopeBlue (0xff2050d0);

// Turns envelope values into component pixels: (0.25, 0.75) becomes (55, 30). The numbers hold
// just for an editor of editorWidth by editorHeight with unmapped axes, so a change to either
// constant has to be carried over here.
juce::Point<float> pixelOf (double x, double y)
{
    return {(float) (5.0 + 200.0 * x), (float) (5.0 + 100.0 * (1.0 - y))};
}

using PointRecord = std::tuple<double, double, int, bool, bool>; // x, y, id, start, end

std::vector<PointRecord> envelopePointsOf (const Envelope& envelope)
{
    std::vector<PointRecord> points;

    for (int i = 0; i < envelope.getNumPoints(); ++i)
    {
        const auto& p = envelope.getPoint (i);
        points.emplace_back (p.x, p.y, p.id, p.startPinned, p.endPinned);
    }

    return points;
}

// Compares the points in their stored order, so a point with the right values at the wrong index
// fails too.
void expectPoints (const Envelope& envelope, const std::vector<PointRecord>& expected)
{
    const auto actual = envelopePointsOf (envelope);
    // Stops here when the sizes differ, because the loop below indexes both lists by the same i.
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
    {
        // Coordinates have been through float pixels or repeated subtraction, so they are compared
        // with a small tolerance, while ids and flags must match exactly.
        EXPECT_NEAR (std::get<0> (actual[i]), std::get<0> (expected[i]), 1e-12) << "x of point " << i;
        EXPECT_NEAR (std::get<1> (actual[i]), std::get<1> (expected[i]), 1e-12) << "y of point " << i;
        EXPECT_EQ (std::get<2> (actual[i]), std::get<2> (expected[i])) << "id of point " << i;
        EXPECT_EQ (std::get<3> (actual[i]), std::get<3> (expected[i])) << "start flag of point " << i;
        EXPECT_EQ (std::get<4> (actual[i]), std::get<4> (expected[i])) << "end flag of point " << i;
    }
}

/** An editor of the "volume" envelope on the desktop, driven through the window's peer, with a
    counter of its change messages. */
struct EnvelopeEditing : ::testing::Test
{
    // The defaults let GoogleTest build the fixture without arguments, which TEST_F requires.
    explicit EnvelopeEditing (int width = editorWidth, int height = editorHeight)
    {
        component.setSize (width, height);
        component.defaultEnvelope = makeEnvelope (1.0, {}, 1.0);
        // Ids count up from left to right, so the start is 1, the free points are 2 and 3, and the
        // end is 4. The next point added gets 5. The expected lists in the tests below rely on
        // this numbering.
        component.envelope = makeEnvelope (0.8, {{0.3, 0.2}, {0.6, 0.9}}, 0.4); // ids 1, 2, 3, 4
        host = std::make_unique<DesktopHost> (component);
    }

    /** Change messages so far, each delivered as it is sent. */
    int messages() { return changes.dispatch(); }

    // The order of these members matters: the counter and the window both refer to the component,
    // so it must be built before them and destroyed after them.
    EnvelopeComponent component{envelopeBlue, "volume"};
    ChangeCounter changes{component};
    std::unique_ptr<DesktopHost> host;
};
} // namespace

TEST_F (EnvelopeEditing, aPointIsHitWithinSixPixelsWorthOfTheWholeSizeAndTheFirstOneWins)
{
    // Tolerances: 6 / 210 of x (5.71 inner pixels) and 6 / 110 of y (5.45 inner pixels).
    component.envelope = makeEnvelope (0.5, {{0.5, 0.5}, {0.51, 0.5}, {0.51, 0.5}}, 0.5); // ids 1..5
    const auto centre = pixelOf (0.5, 0.5);

    struct Case
    {
        float dx, dy;
        int id;
    };

    // At dx 2 the position is exactly on point 3, yet point 2 is still within reach and comes
    // first. At dx 7 point 2 is too far away and points 3 and 4 are both 5 pixels off, so 3 wins.
    // At dx 11 they are 9 pixels off and nothing is hit.
    for (const auto& c : {Case{0, 0, 2}, Case{-5, 0, 2}, Case{-6, 0, -1}, Case{0, 5, 2}, Case{0, -5, 2},
                          Case{0, 6, -1}, Case{0, -6, -1}, Case{2, 0, 2}, Case{7, 0, 3}, Case{11, 0, -1}})
        EXPECT_EQ (component.findPointAt (centre.x + c.dx, centre.y + c.dy), c.id) << c.dx << ", " << c.dy;

    EXPECT_EQ (component.findPointAt (pixelOf (0.0, 0.5).x, centre.y), 1) << "the start point";
}

TEST_F (EnvelopeEditing, aClickOnEmptySpaceAddsAPointAndReleasingItSendsOneMessage)
{
    const auto at = pixelOf (0.25, 0.75);
    host->press (at);
    // The press alone has already added the point and made it the dragged one, but the change is
    // not announced until the button goes up.
    EXPECT_EQ (messages(), 0);
    EXPECT_EQ (component.getDraggedPointId(), 5);

    host->release (at);
    EXPECT_EQ (messages(), 1);
    EXPECT_EQ (component.getDraggedPointId(), -1);

    // The new point is stored between its neighbours by x, although its id is the highest.
    expectPoints (component.envelope, {{0.0, 0.8, 1, true, false},
                                       {0.25, 0.75, 5, false, false},
                                       {0.3, 0.2, 2, false, false},
                                       {0.6, 0.9, 3, false, false},
                                       {1.0, 0.4, 4, false, true}});
}

// A popup click on a point acts on that point at once instead of opening the menu. The pinned
// points stay, but the change message is sent for them as well, so listeners cannot take a message
// as proof that something changed.
TEST_F (EnvelopeEditing, aPopupClickRemovesAFreePointAndLeavesThePinnedOnesButAlwaysBroadcasts)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys keys;
        int button;
        int removedId; // -1: nothing removed
    };

    const std::vector<Case> cases{
        {"right button on a free point", pixelOf (0.3, 0.2), {}, rightButton, 2},
        {"ctrl-click on a free point", pixelOf (0.6, 0.9), ctrlKey, juce::ModifierKeys::leftButtonModifier,
         3},
        {"right button on the start point", pixelOf (0.0, 0.8), {}, rightButton, -1},
        {"ctrl-click on the end point", pixelOf (1.0, 0.4), ctrlKey, juce::ModifierKeys::leftButtonModifier,
         -1},
    };

    for (const auto& c : cases)
    {
        // Each case starts from a fresh envelope, so the ids are 1 to 4 again and a removal in one
        // case does not reach the next.
        component.envelope = makeEnvelope (0.8, {{0.3, 0.2}, {0.6, 0.9}}, 0.4);
        // The counter runs on through the cases, so each one measures the difference from here.
        const auto before = messages();
        clickForMenu (*host, component, c.at, c.keys, c.button);

        EXPECT_EQ (messages() - before, 1) << c.what;
        EXPECT_EQ (component.getDraggedPointId(), -1) << c.what;
        EXPECT_TRUE (OpenMenu().getTexts().isEmpty()) << c.what;

        std::vector<int> ids;

        // Collects the ids other than the one that should be gone. If that point were still
        // stored, the list would hold 3 ids while the envelope had 4 points, and the last check of
        // the loop would fail.
        for (const auto& p : envelopePointsOf (component.envelope))
            if (std::get<2> (p) != c.removedId)
                ids.push_back (std::get<2> (p));

        EXPECT_EQ ((int) ids.size(), c.removedId < 0 ? 4 : 3) << c.what;
        EXPECT_EQ (component.envelope.getNumPoints(), (int) ids.size()) << c.what;
    }
}

TEST_F (EnvelopeEditing, draggedPointsFollowTheMouseWithinTheUnitSquareAndPinnedOnesOnlyUpAndDown)
{
    struct Case
    {
        const char* what;
        juce::Point<float> from, to;
        std::vector<PointRecord> points;
    };

    // Targets outside the component are limited to the unit square. With -50, -50 the raw values
    // would be x -0.275 and y 1.55, which become 0 and 1. With 400, 300 they would be 1.975 and
    // -1.95, which become 1 and 0. A free point that reaches x 0 or 1 still sorts inside the
    // pinned point at that end.
    const std::vector<Case> cases{
        {"the start point",
         pixelOf (0.0, 0.8),
         pixelOf (0.5, 0.5),
         {{0.0, 0.5, 1, true, false},
          {0.3, 0.2, 2, false, false},
          {0.6, 0.9, 3, false, false},
          {1.0, 0.4, 4, false, true}}},
        {"the end point",
         pixelOf (1.0, 0.4),
         pixelOf (0.2, 0.1),
         {{0.0, 0.8, 1, true, false},
          {0.3, 0.2, 2, false, false},
          {0.6, 0.9, 3, false, false},
          {1.0, 0.1, 4, false, true}}},
        {"a free point past its neighbour",
         pixelOf (0.3, 0.2),
         pixelOf (0.8, 0.5),
         {{0.0, 0.8, 1, true, false},
          {0.6, 0.9, 3, false, false},
          {0.8, 0.5, 2, false, false},
          {1.0, 0.4, 4, false, true}}},
        {"beyond the top left",
         pixelOf (0.6, 0.9),
         {-50.0f, -50.0f},
         {{0.0, 0.8, 1, true, false},
          {0.0, 1.0, 3, false, false},
          {0.3, 0.2, 2, false, false},
          {1.0, 0.4, 4, false, true}}},
        {"beyond the bottom right",
         pixelOf (0.3, 0.2),
         {400.0f, 300.0f},
         {{0.0, 0.8, 1, true, false},
          {0.6, 0.9, 3, false, false},
          {1.0, 0.0, 2, false, false},
          {1.0, 0.4, 4, false, true}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        component.envelope = makeEnvelope (0.8, {{0.3, 0.2}, {0.6, 0.9}}, 0.4);
        const auto before = messages();

        host->press (c.from);
        host->dragTo (c.to);
        expectPoints (component.envelope, c.points); // re-ordered at once, during the drag
        // The drag step sends one message and the release a second one, while a press sends none.
        EXPECT_EQ (messages() - before, 1);

        host->release (c.to);
        EXPECT_EQ (messages() - before, 2);
        EXPECT_EQ (component.getDraggedPointId(), -1);
    }
}

TEST_F (EnvelopeEditing, leavingTheComponentDuringADragSendsTheChangeAndEndsTheDrag)
{
    host->press (pixelOf (0.3, 0.2));
    EXPECT_EQ (component.getDraggedPointId(), 2);
    EXPECT_EQ (messages(), 0);

    // JUCE keeps the mouse on the component while a button is down, so the exit is sent directly.
    component.mouseExit (faders::mouseEventOn (component, {300.0f, 50.0f}));
    EXPECT_EQ (messages(), 1);
    EXPECT_EQ (component.getDraggedPointId(), -1);

    // The window still holds the button down, so it is released here; with no dragged point left,
    // this must not send a second message.
    host->release (pixelOf (0.3, 0.2));
    EXPECT_EQ (messages(), 1) << "the drag was over";
}

TEST_F (EnvelopeEditing, theMenuResetsOrReversesAndReversingTwiceRestoresEveryPoint)
{
    // Taken before any menu action, as the reference for reversing twice.
    const auto original = envelopePointsOf (component.envelope);
    const auto empty = pixelOf (0.45, 0.6);

    clickForMenu (*host, component, empty);
    {
        OpenMenu menu;
        EXPECT_EQ (menu.getTexts(), juce::StringArray ({"reset volume", "reverse volume"}));
        EXPECT_EQ (component.envelope.getNumPoints(), 4) << "no point added";
        menu.choose ("reverse volume");
    }

    EXPECT_EQ (messages(), 1);
    // Reversing turns x into 1 - x and the order around, so the point at 0.6 is now at 0.4. Ids
    // travel with their points, but the start and end flags belong to the ends: point 4 is now the
    // start and point 1 the end.
    expectPoints (component.envelope, {{0.0, 0.4, 4, true, false},
                                       {0.4, 0.9, 3, false, false},
                                       {0.7, 0.2, 2, false, false},
                                       {1.0, 0.8, 1, false, true}});

    // The same menu has to open for a ctrl-click with the left button.
    clickForMenu (*host, component, empty, ctrlKey, juce::ModifierKeys::leftButtonModifier);
    OpenMenu().choose ("reverse volume");
    EXPECT_EQ (messages(), 2);
    // 1 - (1 - x) can differ from x in the last digits, which the tolerance in expectPoints
    // absorbs.
    expectPoints (component.envelope, original);

    clickForMenu (*host, component, empty);
    OpenMenu().choose ("reset volume");
    EXPECT_EQ (messages(), 3);
    EXPECT_TRUE (component.envelope.equals (component.defaultEnvelope));

    // A dismissed menu does nothing.
    clickForMenu (*host, component, empty);
    // Returns true when a menu was actually closed, so this also proves that one was open.
    ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // The menu reports its result through the message queue, so the queue has to be emptied before
    // the count says anything.
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (messages(), 3);
}

TEST_F (EnvelopeEditing, aMenuChoiceAfterTheEditorIsGoneDoesNothing)
{
    // Uses an editor of its own instead of the fixture's, because it has to be destroyed while its
    // menu is open. Its name also shows that the menu texts are built from the constructor
    // argument.
    auto editor = std::make_unique<EnvelopeComponent> (envelopeBlue, "pan");
    editor->setSize (editorWidth, editorHeight);
    auto editorHost = std::make_unique<DesktopHost> (*editor);
    clickForMenu (*editorHost, *editor, pixelOf (0.5, 0.5));

    OpenMenu menu;
    ASSERT_EQ (menu.getTexts(), juce::StringArray ({"reset pan", "reverse pan"}));
    // The window goes first, since it shows the editor. The choice then reaches a callback whose
    // editor no longer exists, and it must not touch it.
    editorHost.reset();
    editor.reset();
    menu.choose ("reverse pan");
}

TEST_F (EnvelopeEditing, mappingsPlaceThePointsAndReadTheMouseBack)
{
    // y shown as its square root: the value 0.25 is drawn half way up.
    component.setScaleFunctions (
        {}, {}, [] (double y) { return std::sqrt (y); }, [] (double v) { return v * v; });
    component.envelope = makeEnvelope (0.8, {{0.5, 0.25}}, 0.4);

    EXPECT_EQ (component.findPointAt (pixelOf (0.5, 0.5).x, pixelOf (0.5, 0.5).y), 2);

    host->click (pixelOf (0.25, 0.5));
    expectPoints (component.envelope, {{0.0, 0.8, 1, true, false},
                                       {0.25, 0.25, 4, false, false},
                                       {0.5, 0.25, 2, false, false},
                                       {1.0, 0.4, 3, false, true}});
}

TEST_F (EnvelopeEditing, mappingsThatGiveNoNumberStoreNoNumber)
{
    // Stands in for a mapping that fails in both directions, so neither drawing a point nor
    // reading the mouse yields a usable number.
    const auto notANumber = [] (double) { return std::numeric_limits<double>::quiet_NaN(); };
    component.setScaleFunctions (notANumber, notANumber, notANumber, notANumber);
    component.envelope = makeEnvelope (0.8, {}, 0.4);

    host->press ({100.0f, 50.0f});
    host->dragTo ({120.0f, 60.0f});
    host->release ({120.0f, 60.0f});
    takeSnapshot (component, "no numbers");

    for (const auto& p : envelopePointsOf (component.envelope))
    {
        EXPECT_TRUE (std::isfinite (std::get<0> (p)));
        EXPECT_TRUE (std::isfinite (std::get<1> (p)));
    }

    // The press still adds a point to the two pinned ones, and its coordinates must be finite.
    EXPECT_EQ (component.envelope.getNumPoints(), 3);
}

namespace
{
struct ReadoutCase
{
    int width;
    juce::Point<int> mouse;
    juce::Point<int> box; // top left of the read-out's frame
};

class EnvelopeReadout : public ::testing::TestWithParam<ReadoutCase>
{
};

// GoogleTest finds this overload through the namespace of ReadoutCase and uses it to describe a
// failing case, so it has to stay in the same namespace as the type.
void PrintTo (const ReadoutCase& c, std::ostream* os)
{
    *os << c.width << " wide, mouse at " << c.mouse.toString();
}
} // namespace

TEST_P (EnvelopeReadout, movesLeftNearTheRightEdgeAndUpNearTheBottom)
{
    const auto& c = GetParam();
    EnvelopeComponent component (envelopeBlue, "volume");
    component.setSize (c.width, 200);
    component.envelope = makeEnvelope (0.5, {}, 0.5);
    component.xText = [] (double) { return "x"; };
    component.yText = [] (double) { return "y"; };

    DesktopHost host (component);
    host.move (c.mouse.toFloat());

    const auto image = takeSnapshot (component, "read-out");
    // Locates the read-out by the black pixels of its frame.
    const auto frame = findPixels (image, image.getBounds(), isColour (juce::Colours::black, 40));

    EXPECT_EQ (frame.getPosition(), c.box);
    // The frame is 122 wide, but the component's edge can cut it: with the mouse at 260 it starts
    // at 279, and 400 - 279 leaves 121.
    EXPECT_EQ (frame.getWidth(), std::min (122, c.width - c.box.x));
}

// The box is 120 x 18 inside a 1-pixel frame, 20 right of and 30 below the mouse; 140 left of it
// within 140 pixels of the right edge, 48 above it within 48 pixels of the bottom, and at x = 1
// when it would start left of the component.
INSTANTIATE_TEST_SUITE_P (
    Cases, EnvelopeReadout,
    ::testing::Values (ReadoutCase{400, {100, 50}, {119, 79}}, ReadoutCase{400, {260, 50}, {279, 79}},
                       ReadoutCase{400, {261, 50}, {120, 79}}, ReadoutCase{400, {100, 152}, {119, 181}},
                       ReadoutCase{400, {100, 153}, {119, 104}}, ReadoutCase{400, {300, 190}, {159, 141}},
                       ReadoutCase{150, {50, 50}, {0, 79}}));

TEST (EnvelopeComponent, theReadoutShowsTheValuesUnderTheMouseOrOfTheDraggedPoint)
{
    EnvelopeComponent component (envelopeBlue, "volume");
    component.setSize (editorWidth, editorHeight);
    component.envelope = makeEnvelope (0.5, {{0.5, 0.25}}, 0.5);
    juce::StringArray texts;
    // Both callbacks record the value they are given, which allows the numbers to be checked
    // without reading text out of the image.
    component.xText = [&texts] (double x)
    {
        texts.add ("x " + juce::String (x, 2));
        return juce::String ("x");
    };
    component.yText = [&texts] (double y)
    {
        texts.add ("y " + juce::String (y, 2));
        return juce::String ("y");
    };

    DesktopHost host (component);
    host.move (pixelOf (0.75, 0.5));
    takeSnapshot (component, "under the mouse");
    EXPECT_EQ (texts.joinIntoString (", "), "x 0.75, y 0.50");

    host.press (pixelOf (0.5, 0.25));
    // One pixel up is 0.01 of the height, so the point's y goes from 0.25 to 0.26.
    host.dragTo (pixelOf (0.5, 0.25) + juce::Point<float> (0.0f, -1.0f));
    texts.clear();
    takeSnapshot (component, "dragged point");
    EXPECT_EQ (texts.joinIntoString (", "), "x 0.50, y 0.26");
    host.release (pixelOf (0.5, 0.26));

    component.showValueReadout = false;
    // Forgets the calls of earlier draws, so an empty list means that this snapshot asked for no
    // text.
    texts.clear();
    takeSnapshot (component, "off");
    EXPECT_TRUE (texts.isEmpty());
}

TEST (EnvelopeComponent, inFrontAtItsDefaultItShowsTheNeutralBadge)
{
    EnvelopeComponent component (envelopeBlue, "volume");
    component.setSize (editorWidth, editorHeight);
    component.defaultEnvelope = makeEnvelope (1.0, {}, 1.0);
    // The badge depends on the two envelopes being equal, so both are given the same points.
    component.envelope = component.defaultEnvelope;

    const auto image = takeSnapshot (component, "front at default");

    // The badge: (w - 70, h - margin - 17, 65 - margin, 12) in the colour at 0.7 of its alpha.
    const juce::Rectangle<int> badge (140, 88, 60, 12);
    const auto badgeColour = envelopeBlue.withAlpha ((juce::uint8) 179);
    EXPECT_TRUE (isNear (image.getPixelAt (142, 94), badgeColour, 2));
    EXPECT_TRUE (isNear (image.getPixelAt (198, 94), badgeColour, 2));
    EXPECT_GT (countPixels (image, badge, isDarkerThan (0.2f)), 0) << "the text";
    EXPECT_TRUE (isTransparent (image.getClippedImage ({140, 101, 60, 9})));

    // The line along the top in the colour with its outline, the start and end triangles.
    EXPECT_TRUE (isNear (image.getPixelAt (105, 5), envelopeBlue, 2));
    // x 2 and x 208 lie in the margins, outside the 5 to 205 that the line spans, so the colour
    // there can come from the triangles alone.
    EXPECT_TRUE (isNear (image.getPixelAt (2, 5), envelopeBlue, 2)) << "the start triangle";
    EXPECT_TRUE (isNear (image.getPixelAt (208, 5), envelopeBlue, 2)) << "the end triangle";

    // This line falls from y 5 at the right to y 55 at the left, well above the badge area, so
    // anything found there would be the badge.
    component.envelope = makeEnvelope (0.5, {}, 1.0);
    const auto changed = takeSnapshot (component, "front changed");
    EXPECT_TRUE (isTransparent (changed.getClippedImage (badge))) << "no badge once it differs";
}

TEST (EnvelopeComponent, inTheBackgroundItIsHalfTransparentAndAtItsDefaultNotThereAtAll)
{
    EnvelopeComponent component (envelopeBlue, "volume");
    component.setSize (editorWidth, editorHeight);
    component.defaultEnvelope = makeEnvelope (1.0, {}, 1.0);
    component.envelope = makeEnvelope (0.5, {{0.5, 0.25}}, 0.5);

    // The strongest alpha in the image shows whether the editor fades as a whole. If overlapping
    // shapes were each drawn at half strength, two layers would add up to about 192 instead of
    // 128.
    const auto maximumAlpha = [] (const juce::Image& image)
    {
        int alpha = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = std::max (alpha, (int) image.getPixelAt (x, y).getAlpha());

        return alpha;
    };

    const auto front = takeSnapshot (component, "front");
    component.inBackground = true;
    const auto back = takeSnapshot (component, "background");

    EXPECT_EQ (maximumAlpha (front), 255);
    EXPECT_NEAR (maximumAlpha (back), 128, 2);
    // (105, 80) is the pixel of the free point at (0.5, 0.25).
    EXPECT_TRUE (isNear (back.getPixelAt (105, 80), envelopeBlue.withAlpha ((juce::uint8) 128), 3))
        << "the free point's marker";

    component.envelope = component.defaultEnvelope;
    EXPECT_TRUE (isTransparent (takeSnapshot (component, "background at default")));
}

TEST (EnvelopeComponent, withoutRoomInsideItsMarginsItIgnoresTheMouseAndDrawsNothing)
{
    // With a margin of 5 on both sides, these sizes leave an inner span of -5 and 0 pixels, so
    // there is no scale by which a mouse position could be turned into a value.
    for (const int size : {5, 10})
    {
        EnvelopeComponent component (envelopeBlue, "volume");
        component.setSize (size, size);
        component.envelope = makeEnvelope (0.5, {}, 0.5);
        ChangeCounter changes (component);

        DesktopHost host (component);
        host.move ({2.0f, 2.0f});
        host.drag ({2.0f, 2.0f}, {4.0f, 3.0f});
        clickForMenu (host, component, {3.0f, 3.0f});

        EXPECT_EQ (changes.dispatch(), 0) << size;
        // The two pinned points are still the whole envelope, so neither the drag nor the menu
        // click has added one.
        EXPECT_EQ (component.envelope.getNumPoints(), 2) << size;
        EXPECT_TRUE (OpenMenu().getTexts().isEmpty()) << size;
        EXPECT_EQ (component.findPointAt (2.0, 2.0), -1) << size;
        EXPECT_TRUE (isTransparent (takeSnapshot (component, juce::String (size) + " pixels"))) << size;
    }
}

TEST (EnvelopeComponent, storedPointsOutsideTheSquareOrWithoutNumbersAreDrawnWithoutHarm)
{
    // The tree is put together by hand so that it can hold values which editing would not store:
    // outside the unit square, far beyond pixel range, or not a number.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    juce::ValueTree points ("EnvelopePoints");

    for (const auto& [x, y, start, end] :
         {std::tuple{0.0, 1.5, true, false}, std::tuple{0.4, nan, false, false},
          std::tuple{nan, 0.5, false, false}, std::tuple{0.6, -0.5, false, false},
          std::tuple{1.0e300, -1.0e300, false, false}, std::tuple{1.0, 0.5, false, true}})
    {
        juce::ValueTree point ("EnvelopePoint");
        point.setProperty ("X", x, nullptr).setProperty ("Y", y, nullptr);
        point.setProperty ("IsStart", start, nullptr).setProperty ("IsEnd", end, nullptr);
        points.appendChild (point, nullptr);
    }

    juce::ValueTree tree ("Envelope");
    // Six ids count as used, so the next point added gets 7, which is how the click at the end
    // finds its point again.
    tree.setProperty ("IdCount", 6, nullptr);
    tree.appendChild (points, nullptr);

    EnvelopeComponent component (envelopeBlue, "volume");
    component.setSize (editorWidth, editorHeight);
    component.envelope = Envelope (tree);

    DesktopHost host (component);
    host.move (pixelOf (0.5, 0.5));
    const auto image = takeSnapshot (component, "odd points");
    EXPECT_FALSE (isTransparent (image));
    // The end point is at pixel (205, 55), and 3 pixels further right is inside its triangle in
    // the margin.
    EXPECT_TRUE (isNear (image.getPixelAt (pixelOf (1.0, 0.5).toInt().x + 3, pixelOf (1.0, 0.5).toInt().y),
                         envelopeBlue, 2))
        << "the end point is drawn";

    // The editor has to stay usable with the odd points still stored: an ordinary click adds a
    // point with exactly the values under the mouse.
    host.click (pixelOf (0.8, 0.8));
    const auto after = envelopePointsOf (component.envelope);
    const auto added =
        std::find_if (after.begin(), after.end(), [] (const auto& p) { return std::get<2> (p) == 7; });
    ASSERT_NE (added, after.end());
    EXPECT_DOUBLE_EQ (std::get<0> (*added), 0.8);
    EXPECT_DOUBLE_EQ (std::get<1> (*added), 0.8);
}
