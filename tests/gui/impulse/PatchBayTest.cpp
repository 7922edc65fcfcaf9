/*
 * Drives a patch bay through mouse gestures on a desktop host and checks its connections, cables,
 * change messages and pixels. Apart from the label and item-zero tests, each test builds a bay
 * from one pin table, so gesture points and expected results come from the same rows. A connection
 * is written as source item, source pin, target item, target pin, and item 0 marks the free end of
 * a dragged cable. The bay brings its cables up to date through the message loop, so the tests
 * deliver pending messages before they compare cable lists.
 */
#include "PatchbayTestSupport.h"

#include "support/ChangeCounter.h"
#include "support/CheckedAccess.h"

using namespace tovi::test;
using namespace tovi::test::impulse;
using tovi::test::widgets::DesktopHost;
using VantLib::PatchBay;
using VantLib::PatchBayPin;

namespace
{
// The pins of the generic bay: two sources on the left, two targets on the right, one pin of
// both directions in the middle.
enum PinName
{
    // The values index pinSpecs, so both must keep the same order. emptySpace has no row there and
    // has to stay last.
    sourceA,
    sourceB,
    targetA,
    targetB,
    twoWay,
    emptySpace
};

struct PinSpec
{
    // The direction decides which end of a connection the pin may be; item and number together
    // name it in a Connection.
    int direction, item, number;
    double x, y;
};

// One row per PinName, in its order: targetB is 3, which gives item 2, pin 1 at (0.9, 0.8).
constexpr PinSpec pinSpecs[] = {
    {PatchBayPin::source, 1, 0, 0.1, 0.2}, {PatchBayPin::source, 1, 1, 0.1, 0.8},
    {PatchBayPin::target, 2, 0, 0.9, 0.2}, {PatchBayPin::target, 2, 1, 0.9, 0.8},
    {PatchBayPin::both, 3, 0, 0.5, 0.5},
};

/** The bay with the five pins, 300 x 200, on the desktop. */
struct GenericBay
{
    // The members are built before this body runs, so the bay is already on the desktop and
    // watched when it gets its size and pins.
    GenericBay()
    {
        bay.setSize (300, 200);

        for (const auto& spec : pinSpecs)
        {
            auto pin = std::make_unique<PatchBayPin>();
            pin->direction = spec.direction;
            pin->itemId = spec.item;
            pin->pinNumber = spec.number;
            pin->label = juce::String (spec.item) + juce::String (spec.number);
            pin->x = spec.x;
            pin->y = spec.y;
            // The bay takes over the pin, so the pointer is empty from here on.
            bay.addPin (std::move (pin));
        }
    }

    juce::Point<float> at (PinName name) const
    {
        // Has to come before the lookup, because emptySpace would index one past the five rows.
        // The point lies above the two-way pin, which is centred at (150, 100), and clear of the
        // others.
        if (name == emptySpace)
            return {150.0f, 20.0f};

        const auto& spec = pinSpecs[name];
        // With the pin size of 14, sourceA lies at x = 0.1 * (300 - 28) + 14 = 41.2 and y = 0.2 *
        // (200 - 28) + 14 = 48.4, cut to (41, 48).
        return insetPinCentre (bay, spec.x, spec.y);
    }

    /** A point on the straight cable from one pin to another at fraction t of its length. */
    juce::Point<float> along (PinName from, PinName to, float t) const
    {
        // From sourceA at (41, 48) to targetA at (258, 48), t = 0.75 gives x = 41 + 217 * 0.75 =
        // 203.75.
        return at (from) + (at (to) - at (from)) * t;
    }

    // Adds a connection without a gesture. Tests count on this raising no change message: the pull
    // test expects exactly one after it, at pick-up.
    void connect (PinName from, PinName to)
    {
        const auto& s = pinSpecs[from];
        const auto& t = pinSpecs[to];
        bay.addConnection ({s.item, s.number, t.item, t.number}, false);
    }

    // Declared first, so that the host and the counter, which refer to the bay, are destroyed
    // before it.
    PatchBay bay;
    DesktopHost host{bay};
    ChangeCounter changes{bay};
};
} // namespace

TEST (PatchBay, aDragConnectsASourceToATargetOrATwoWayPinFromEitherEnd)
{
    struct Case
    {
        PinName from, to;
        bool connects;
        // Written source first whichever end the drag began at; not read when connects is false.
        Connection expected;
    };

    // The two-way pin is the target opposite a source and the source opposite a target. A drag
    // that begins on it acts as a source, so it reaches targetB but not sourceB.
    const Case cases[] = {
        {sourceA, sourceB, false, {}},          {targetA, targetB, false, {}},
        {sourceA, targetA, true, {1, 0, 2, 0}}, {targetA, sourceA, true, {1, 0, 2, 0}},
        {sourceA, twoWay, true, {1, 0, 3, 0}},  {twoWay, targetB, true, {3, 0, 2, 1}},
        {targetB, twoWay, true, {3, 0, 2, 1}},  {twoWay, sourceB, false, {}},
        {sourceA, emptySpace, false, {}},
    };

    for (const auto& c : cases)
    {
        // A new bay for each case, so that neither connections nor the change count carry over.
        GenericBay fixture;
        fixture.host.drag (fixture.at (c.from), fixture.at (c.to));
        ASSERT_TRUE (drainPendingMessages());

        const auto expected = c.connects ? std::vector<Connection>{c.expected} : std::vector<Connection>{};
        EXPECT_EQ (connectionsOf (fixture.bay), expected) << c.from << " to " << c.to;
        EXPECT_EQ (cablesOf (fixture.bay), expected) << "one cable per connection, the dragged one gone";
        EXPECT_EQ (fixture.changes.count, c.connects ? 1 : 0);
        EXPECT_EQ (fixture.bay.getDraggedCable(), nullptr);
        // The cables are the only child components expected, so a dragged cable left behind would
        // show up here.
        EXPECT_EQ (fixture.bay.getNumChildComponents(), (int) expected.size());
    }
}

// Each case presses at a fraction of the cable's length, checks the state while it is held, then
// drops the freed end and checks the result.
TEST (PatchBay, aCablePulledByItsMiddleFreesTheEndNearerTheMouse)
{
    struct Case
    {
        float fraction;
        PinName dropOn;
        // The ends while dragging: {1, 0, 0, 0} still holds sourceA and has its target end free.
        Connection freedEnds;
        std::vector<Connection> after;
    };

    // The cable runs from sourceA to targetA; the drop lands the freed end elsewhere.
    const Case cases[] = {
        {0.75f, targetB, {1, 0, 0, 0}, {{1, 0, 2, 1}}},
        {0.25f, sourceB, {0, 0, 2, 0}, {{1, 1, 2, 0}}},
        {0.5f, targetB, {1, 0, 0, 0}, {{1, 0, 2, 1}}}, // a tie frees the target end
        {0.75f, emptySpace, {1, 0, 0, 0}, {}},
    };

    for (const auto& c : cases)
    {
        GenericBay fixture;
        fixture.connect (sourceA, targetA);
        ASSERT_TRUE (drainPendingMessages());
        ASSERT_EQ (fixture.bay.getCables().size(), 1);
        // Kept to prove that the pull reuses this very object instead of making a new cable.
        auto* cable = fixture.bay.getCables()[0];

        const auto grip = fixture.along (sourceA, targetA, c.fraction);
        fixture.host.press (grip);
        // A small move straight down keeps the mouse close to the grip, so which end is nearer
        // does not change before the checks.
        fixture.host.dragTo (grip + juce::Point<float> (0.0f, 3.0f));

        EXPECT_EQ (fixture.bay.getDraggedCable(), cable) << "the cable itself is dragged";
        EXPECT_EQ (cable->getEnds(), c.freedEnds) << c.fraction;
        EXPECT_TRUE (fixture.bay.getConnections().isEmpty()) << "picked up at once";
        EXPECT_EQ (fixture.changes.dispatch(), 1) << "one message, at pick-up";

        fixture.host.dragTo (fixture.at (c.dropOn));
        fixture.host.release (fixture.at (c.dropOn));
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_EQ (connectionsOf (fixture.bay), c.after);
        EXPECT_EQ (cablesOf (fixture.bay), c.after);
        // The pick-up counts one, and a drop on a pin one more; the drop on empty space adds none.
        EXPECT_EQ (fixture.changes.count, 1 + (int) c.after.size());
        EXPECT_EQ (fixture.bay.getDraggedCable(), nullptr);
    }
}

// Three connections are made but only two cables appear, because the two equal ones share a cable.
TEST (PatchBay, equalConnectionsShareOneCableThatTakesBothAlongWhenPickedUp)
{
    GenericBay fixture;
    fixture.connect (sourceA, targetA);
    fixture.connect (sourceA, targetA);
    fixture.connect (sourceB, targetB);
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (fixture.bay.getConnections().size(), 3);
    EXPECT_EQ (cablesOf (fixture.bay), (std::vector<Connection>{{1, 0, 2, 0}, {1, 1, 2, 1}}));

    // 0.7 lies beyond the middle, so the target end comes free. Dropped on empty space, both equal
    // connections are gone, with a single change message for the pair.
    fixture.host.drag (fixture.along (sourceA, targetA, 0.7f), fixture.at (emptySpace));
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (connectionsOf (fixture.bay), (std::vector<Connection>{{1, 1, 2, 1}}));
    EXPECT_EQ (cablesOf (fixture.bay), (std::vector<Connection>{{1, 1, 2, 1}}));
    EXPECT_EQ (fixture.changes.count, 1);
}

TEST (PatchBay, aPressWithinHalfAPinSizeOfACableEndReachesThePin)
{
    GenericBay fixture;
    fixture.connect (sourceA, targetA);
    ASSERT_TRUE (drainPendingMessages());
    auto* cable = fixture.bay.getCables()[0];
    // hitTest takes coordinates relative to the cable, so the cable's position is subtracted from
    // the pin's centre.
    const auto end = fixture.at (targetA) - cable->getPosition().toFloat();

    // Half the default pin size of 14.
    EXPECT_FALSE (cable->hitTest ((int) end.x - 6, (int) end.y));
    // 6 pixels from the end is within 7 and is left to the pin; 8 pixels is outside and belongs to
    // the cable.
    EXPECT_TRUE (cable->hitTest ((int) end.x - 8, (int) end.y));

    // Inside the target pin, beside the cable's end: a new cable from the pin, the old one stays.
    fixture.host.press (fixture.at (targetA) - juce::Point<float> (5.0f, 0.0f));
    ASSERT_NE (fixture.bay.getDraggedCable(), nullptr);
    EXPECT_NE (fixture.bay.getDraggedCable(), cable);
    // The new cable begins at the target pin, so its target end is set and its source end is free.
    EXPECT_EQ (fixture.bay.getDraggedCable()->getEnds(), (Connection{0, 0, 2, 0}));
    fixture.host.dragTo (fixture.at (sourceB));
    fixture.host.release (fixture.at (sourceB));
    ASSERT_TRUE (drainPendingMessages());

    // The first connection remains beside the new one: a target pin takes more than one cable.
    EXPECT_EQ (connectionsOf (fixture.bay), (std::vector<Connection>{{1, 0, 2, 0}, {1, 1, 2, 0}}));
}

TEST (PatchBay, cablesFollowCablesVisibleExceptTheOneBeingDragged)
{
    GenericBay fixture;
    fixture.connect (sourceA, targetA);
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (tovi::test::objectAt (fixture.bay.getCables(), 0).isVisible());

    // The cables take up the new value when messages are delivered, not at the assignment.
    fixture.bay.cablesVisible = false;
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_FALSE (tovi::test::objectAt (fixture.bay.getCables(), 0).isVisible());

    fixture.connect (sourceB, targetB);
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_EQ (fixture.bay.getCables().size(), 2);
    EXPECT_FALSE (tovi::test::objectAt (fixture.bay.getCables(), 1).isVisible()) << "later cables too";

    // sourceA already has a hidden cable, yet the press starts a new one, which must show while it
    // is dragged.
    fixture.host.press (fixture.at (sourceA));
    fixture.host.dragTo (fixture.at (emptySpace));
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_NE (fixture.bay.getDraggedCable(), nullptr);
    EXPECT_TRUE (fixture.bay.getDraggedCable()->isVisible());

    // The release on empty space drops the dragged cable, so indices 0 and 1 below are the two
    // connected ones again.
    fixture.host.release (fixture.at (emptySpace));
    fixture.bay.cablesVisible = true;
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (tovi::test::objectAt (fixture.bay.getCables(), 0).isVisible());
    EXPECT_TRUE (tovi::test::objectAt (fixture.bay.getCables(), 1).isVisible());
}

TEST (PatchBay, aPinOfItemZeroIsRefused)
{
    PatchBay bay;
    auto pin = std::make_unique<PatchBayPin>();
    // The item is left at its default. Item 0 stands for a free end in a cable's ends, so a pin
    // with that item could not be told from none.
    bay.addPin (std::move (pin));
    EXPECT_TRUE (bay.getPins().isEmpty());

    // The first pointer was moved from, so a new pin is needed.
    pin = std::make_unique<PatchBayPin>();
    pin->itemId = 4;
    bay.addPin (std::move (pin));
    EXPECT_EQ (bay.getPins().size(), 1);
}

TEST (PatchBay, cableEndsLieOnTheirPinsTheTwoWayPinIncluded)
{
    GenericBay fixture;
    fixture.connect (sourceA, twoWay);
    fixture.connect (twoWay, targetB);
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_EQ (fixture.bay.getCables().size(), 2);

    // Cables come in the order they were made. Both pointers are read again after the resize, so
    // the bay has to keep the same cable objects.
    const auto* in = fixture.bay.getCables()[0];
    const auto* out = fixture.bay.getCables()[1];
    EXPECT_EQ (in->getSourcePoint(), fixture.at (sourceA));
    EXPECT_EQ (in->getTargetPoint(), fixture.at (twoWay));
    EXPECT_EQ (out->getSourcePoint(), fixture.at (twoWay));
    EXPECT_EQ (out->getTargetPoint(), fixture.at (targetB));

    // Bounds: the ends with half the connector margin of 8 around them.
    const auto from = fixture.at (sourceA).toInt();
    const auto to = fixture.at (twoWay).toInt();
    // Works with from as the top left because sourceA is left of and above the two-way pin: (41,
    // 48) and (150, 100) give 37, 44 to 154, 104.
    EXPECT_EQ (in->getBounds(),
               juce::Rectangle<int>::leftTopRightBottom (from.x - 4, from.y - 4, to.x + 4, to.y + 4));

    // Resizing moves the pins and the cables with them.
    fixture.bay.setSize (400, 300);
    ASSERT_TRUE (drainPendingMessages());
    // fixture.at uses the new size: sourceA is now at 0.1 * 372 + 14 = 51.2 and 0.2 * 272 + 14 =
    // 68.4, cut to (51, 68).
    EXPECT_EQ (in->getSourcePoint(), fixture.at (sourceA));
    EXPECT_EQ (out->getTargetPoint(), fixture.at (targetB));
}

TEST (PatchBay, pinsAreFramedWhiteSquaresAndCablesAreDrawnInTheWireColour)
{
    GenericBay fixture;
    fixture.connect (sourceA, targetA);
    ASSERT_TRUE (drainPendingMessages());
    const auto picture = takeSnapshot (fixture.bay, "pins and a cable");

    for (const auto& spec : pinSpecs)
    {
        const auto centre = insetPinCentre (fixture.bay, spec.x, spec.y).toInt();
        // sourceA at (41, 48) covers x 34 to 47 and y 41 to 54. The frame is one pixel wide, so
        // the next pixel inwards is already white.
        const juce::Rectangle<int> bounds (centre.x - 7, centre.y - 7, 14, 14);
        EXPECT_EQ (picture.getPixelAt (bounds.getX(), bounds.getY()), juce::Colour (0xff000000));
        EXPECT_EQ (picture.getPixelAt (bounds.getRight() - 1, bounds.getBottom() - 1),
                   juce::Colour (0xff000000));
        EXPECT_EQ (picture.getPixelAt (bounds.getX() + 1, bounds.getY() + 1), juce::Colour (0xffffffff));
        EXPECT_EQ (picture.getPixelAt (bounds.getX() - 1, bounds.getY()).getAlpha(), 0) << "no background";
    }

    // The arrow head in the middle of the cable, in the fallback wire colour.
    const auto middle = fixture.along (sourceA, targetA, 0.5f).toInt();
    // The middle is at (149, 48), clear of the two-way pin, whose square begins at y = 93.
    EXPECT_TRUE (coloursNear (picture.getPixelAt (middle.x, middle.y), juce::Colour (0xff008000), 2));
    EXPECT_GT (widgets::pixelsOf (picture, juce::Colour (0xff008000), {middle.x - 10, middle.y - 6, 20, 12}),
               30);
}

TEST (PatchBay, labelsGoInsideOrBesideTheirPins)
{
    PatchBay bay;
    bay.setSize (600, 100);

    for (const auto placement : {PatchBayPin::inside, PatchBayPin::left, PatchBayPin::right})
    {
        auto pin = std::make_unique<PatchBayPin>();
        // Any item but 0 will do; with 0 the bay would refuse the pin.
        pin->itemId = 1;
        pin->labelPlacement = placement;
        pin->label = "L";
        // Consecutive placement values put the pins 0.25 * (600 - 28) = 143 pixels apart, so a
        // label area reaching 56 pixels from its pin does not touch the next pin.
        pin->x = 0.25 * (placement + 1);
        pin->y = 0.5;
        bay.addPin (std::move (pin));
    }

    const auto picture = takeSnapshot (bay, "label placements");
    const auto dark = isDarkerThan (0.5f);

    // Beside a pin: its label area of four pin sizes less two pixels, 2 pixels off the pin.
    for (int i = 0; i < 3; ++i)
    {
        const auto bounds = bay.getPinBounds (*bay.getPins()[i]);
        const juce::Rectangle<int> leftOfPin (bounds.getX() - 56, bounds.getY(), 54, bounds.getHeight());
        const juce::Rectangle<int> rightOfPin (bounds.getRight() + 2, bounds.getY(), 54, bounds.getHeight());
        const auto placement = bay.getPins()[i]->labelPlacement;
        // Two pixels are taken off each side because the black frame would count as dark even
        // without a label.
        EXPECT_EQ (countPixels (picture, bounds.reduced (2), dark) > 0, placement == PatchBayPin::inside)
            << i;
        EXPECT_EQ (countPixels (picture, leftOfPin, dark) > 0, placement == PatchBayPin::left) << i;
        EXPECT_EQ (countPixels (picture, rightOfPin, dark) > 0, placement == PatchBayPin::right) << i;
    }
}
