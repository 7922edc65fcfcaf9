/*
 * Checks how an envelope keeps its points ordered, numbered and pinned while it is edited, copied,
 * compared and stored as a tree. Most tests start from makeDefaultVolume, change the envelope and
 * hand it to expectPoints, which compares position, value, id and pins in list order. Ids count
 * upwards from 1 and stay with their point when it moves. Edits clamp and sort, while reading a
 * tree keeps what is stored, so the two paths are tested separately.
 */
#include "impulse_edits/Envelope.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using VantLib::Envelope;
using VantLib::EnvelopePoint;

namespace
{
struct ExpectedPoint
{
    double x, y;
    int id;
    bool startPinned, endPinned;
};

// Copies the points out in the order the envelope holds them, so that the order is checked along
// with the values.
std::vector<ExpectedPoint> pointsOf (const Envelope& envelope)
{
    std::vector<ExpectedPoint> points;

    for (int i = 0; i < envelope.getNumPoints(); ++i)
    {
        const auto& p = envelope.getPoint (i);
        points.push_back ({p.x, p.y, p.id, p.startPinned, p.endPinned});
    }

    return points;
}

void expectPoints (const Envelope& envelope, const std::vector<ExpectedPoint>& expected)
{
    const auto actual = pointsOf (envelope);
    // The sizes have to match first, because the loop indexes both lists by the expected size.
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("point " + std::to_string (i));
        EXPECT_DOUBLE_EQ (actual[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ (actual[i].y, expected[i].y);
        EXPECT_EQ (actual[i].id, expected[i].id);
        EXPECT_EQ (actual[i].startPinned, expected[i].startPinned);
        EXPECT_EQ (actual[i].endPinned, expected[i].endPinned);
    }
}

/** The default volume envelope: pinned points at x 0 and 1, y 1, ids 1 and 2. */
Envelope makeDefaultVolume()
{
    Envelope envelope;
    envelope.addPoint (true, false, 0.0, 1.0);
    envelope.addPoint (false, true, 1.0, 1.0);
    return envelope;
}

// Each edit works on a new default envelope whose pins hold ids 1 and 2, so the first point it
// adds is number 3.
struct EditCase
{
    const char* name;
    std::function<void (Envelope&)> edit;
    std::vector<ExpectedPoint> expected;
};

// The pins as they stand before an edit. Cases use them in the expected list where the edit must
// leave a pin alone.
const ExpectedPoint startPoint{0.0, 1.0, 1, true, false};
const ExpectedPoint endPoint{1.0, 1.0, 2, false, true};
} // namespace

TEST (Envelope, editsKeepThePointOrderAndThePins)
{
    const std::vector<EditCase> cases{
        {"a free point goes between the pins",
         [] (Envelope& e) { e.addPoint (false, false, 0.5, 0.25); },
         {startPoint, {0.5, 0.25, 3, false, false}, endPoint}},
        {"x and y are clamped to the unit square",
         [] (Envelope& e) { e.addPoint (false, false, -0.3, 1.7); },
         {startPoint, {0.0, 1.0, 3, false, false}, endPoint}},
        {"free points at the same x stand in the order of their ids",
         [] (Envelope& e)
         {
             // This point gets id 3 and the next one id 4. Moving 3 onto x 0.5 makes a tie, and 3
             // then stands first although 4 was there before it.
             e.addPoint (false, false, 0.7, 0.1);
             e.addPoint (false, false, 0.5, 0.2);
             e.movePoint (3, 0.5, 0.1);
         },
         {startPoint, {0.5, 0.1, 3, false, false}, {0.5, 0.2, 4, false, false}, endPoint}},
        {"a moved point passes another",
         [] (Envelope& e)
         {
             // Point 3 starts left of point 4 and ends right of it. It keeps its id, so a caller
             // can go on using the id after the order has changed.
             e.addPoint (false, false, 0.2, 0.5);
             e.addPoint (false, false, 0.6, 0.5);
             e.movePoint (3, 0.9, 0.4);
         },
         {startPoint, {0.6, 0.5, 4, false, false}, {0.9, 0.4, 3, false, false}, endPoint}},
        {"the pinned points cannot be removed",
         [] (Envelope& e)
         {
             // Removing a pin is ignored without an error, so the envelope keeps both of its ends.
             e.removePoint (1);
             e.removePoint (2);
         },
         {startPoint, endPoint}},
        {"a free point is removed",
         [] (Envelope& e)
         {
             e.addPoint (false, false, 0.5, 0.5);
             e.removePoint (3);
         },
         {startPoint, endPoint}},
        {"removing or moving an unknown id changes nothing",
         [] (Envelope& e)
         {
             // No point has id 7, since only 1 and 2 have been given out.
             e.removePoint (7);
             e.movePoint (7, 0.5, 0.5);
         },
         {startPoint, endPoint}},
        {"the end point moves only in y",
         [] (Envelope& e) { e.movePoint (2, 0.3, 0.25); },
         {startPoint, {1.0, 0.25, 2, false, true}}},
        {"reverse swaps the pins and mirrors x",
         [] (Envelope& e) { e.reverse(); },
         {{0.0, 1.0, 2, true, false}, {1.0, 1.0, 1, false, true}}},
        {"reverse mirrors a free point",
         [] (Envelope& e)
         {
             // x becomes 1 - 0.25 = 0.75 and y stays. The pin flags belong to the ends and not to
             // the ids: after the reversal id 2 is the start point and id 1 the end point.
             e.addPoint (false, false, 0.25, 0.5);
             e.reverse();
         },
         {{0.0, 1.0, 2, true, false}, {0.75, 0.5, 3, false, false}, {1.0, 1.0, 1, false, true}}},
        {"a NaN position is taken as 0",
         [] (Envelope& e) { e.addPoint (false, false, std::numeric_limits<double>::quiet_NaN(), 0.5); },
         {startPoint, {0.0, 0.5, 3, false, false}, endPoint}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto envelope = makeDefaultVolume();
        c.edit (envelope);
        expectPoints (envelope, c.expected);
    }
}

TEST (Envelope, addPointNumbersThePointsFromOne)
{
    Envelope envelope;
    // The end is added before the start, so the ids follow the order of the calls while the list
    // follows the pins.
    EXPECT_EQ (envelope.addPoint (false, true, 1.0, 0.5), 1);
    EXPECT_EQ (envelope.addPoint (true, false, 0.0, 0.5), 2);
    EXPECT_EQ (envelope.getIdCount(), 2);

    // With two points the start-pinned one goes first.
    expectPoints (envelope, {{0.0, 0.5, 2, true, false}, {1.0, 0.5, 1, false, true}});
}

TEST (Envelope, treeFormatWritesThePropertiesInOrder)
{
    const auto tree = makeDefaultVolume().toValueTree();

    EXPECT_EQ (tree.getType().toString(), "Envelope");
    // IdCount stores how many ids have been given out, which is not the number of points once some
    // have been removed.
    EXPECT_EQ ((int) tree["IdCount"], 2);
    ASSERT_EQ (tree.getNumChildren(), 1);

    const auto points = tree.getChild (0);
    EXPECT_EQ (points.getType().toString(), "EnvelopePoints");
    ASSERT_EQ (points.getNumChildren(), 2);

    const auto first = points.getChild (0);
    EXPECT_EQ (first.getType().toString(), "EnvelopePoint");
    ASSERT_EQ (first.getNumProperties(), 5);

    const char* names[] = {"X", "Y", "ID", "IsStart", "IsEnd"};

    // The position of each property is checked as well as its name, because a lookup by name would
    // hide a changed order.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (first.getPropertyName (i).toString(), names[i]);

    // A juce::var converts silently when it is cast, so the stored types need checks of their own.
    EXPECT_TRUE (first["X"].isDouble());
    EXPECT_TRUE (first["Y"].isDouble());
    EXPECT_TRUE (first["ID"].isInt());
    EXPECT_TRUE (first["IsStart"].isBool());
    EXPECT_TRUE (first["IsEnd"].isBool());
    EXPECT_TRUE ((bool) first["IsStart"]);
    EXPECT_TRUE ((bool) points.getChild (1)["IsEnd"]);
}

TEST (Envelope, aTreeIsReadAsStoredAndWrittenBackInTheSameOrder)
{
    juce::ValueTree tree ("Envelope");
    // The counter is larger than any id below, which shows that it is read from the tree and not
    // worked out from the points.
    tree.setProperty ("IdCount", 9, nullptr);
    juce::ValueTree points ("EnvelopePoints");

    // Out of order, outside [0, 1], and one node of another type that still counts as a point.
    points.appendChild (EnvelopePoint (5, 1.5, -2.0, false, true).toValueTree(), nullptr);
    points.appendChild (EnvelopePoint (3, 0.7, 0.5, false, false).toValueTree(), nullptr);
    // This node has no property but X, so it reads as y 0, id 0 and no pins.
    points.appendChild (juce::ValueTree ("Other").setProperty ("X", 0.1, nullptr), nullptr);
    tree.appendChild (points, nullptr);

    const Envelope envelope (tree);
    EXPECT_EQ (envelope.getIdCount(), 9);
    // Nothing is sorted or clamped on reading: the end point stays first, with x 1.5 and y -2.
    expectPoints (envelope,
                  {{1.5, -2.0, 5, false, true}, {0.7, 0.5, 3, false, false}, {0.1, 0.0, 0, false, false}});

    const auto written = envelope.toValueTree().getChildWithName ("EnvelopePoints");
    ASSERT_EQ (written.getNumChildren(), 3);
    EXPECT_DOUBLE_EQ ((double) written.getChild (0)["X"], 1.5);
    EXPECT_DOUBLE_EQ ((double) written.getChild (1)["X"], 0.7);
    EXPECT_DOUBLE_EQ ((double) written.getChild (2)["X"], 0.1);
    // A second trip through the tree has to give an equal envelope, including the counter.
    EXPECT_TRUE (Envelope (envelope.toValueTree()).equals (envelope));
}

TEST (Envelope, missingPropertiesReadAsZeroAndFalse)
{
    juce::ValueTree tree ("Envelope");
    juce::ValueTree points ("EnvelopePoints");
    points.appendChild (juce::ValueTree ("EnvelopePoint"), nullptr);
    tree.appendChild (points, nullptr);

    const Envelope envelope (tree);
    // A missing counter reads as 0 even though the tree holds a point.
    EXPECT_EQ (envelope.getIdCount(), 0);
    expectPoints (envelope, {{0.0, 0.0, 0, false, false}});

    // A tree without a list of points and an invalid tree both give an empty envelope.
    EXPECT_EQ (Envelope (juce::ValueTree ("Envelope")).getNumPoints(), 0);
    EXPECT_EQ (Envelope (juce::ValueTree()).getNumPoints(), 0);
}

TEST (Envelope, equalityComparesEveryFieldExactly)
{
    const auto a = makeDefaultVolume();
    auto sameValuesOtherIds = Envelope();
    // Using up id 1 gives the pins ids 2 and 3. Their positions and values match the default
    // envelope, yet both the ids and the counter differ, so the two must not compare equal.
    sameValuesOtherIds.addPoint (false, false, 0.5, 0.5); // burns id 1
    sameValuesOtherIds.removePoint (1);
    sameValuesOtherIds.addPoint (true, false, 0.0, 1.0);
    sameValuesOtherIds.addPoint (false, true, 1.0, 1.0);

    EXPECT_TRUE (a.equals (makeDefaultVolume()));
    EXPECT_FALSE (a.equals (sameValuesOtherIds));
    EXPECT_TRUE (Envelope().equals (Envelope()));

    auto moved = makeDefaultVolume();
    // The x passed here is the one the end point already has, so a difference of 0.001 in y is the
    // whole change.
    moved.movePoint (2, 1.0, 0.999);
    EXPECT_FALSE (a.equals (moved));
}

TEST (Envelope, copiesTakeTheIdCounterAndThePoints)
{
    auto source = makeDefaultVolume();
    source.addPoint (false, false, 0.5, 0.5);

    Envelope target;
    // The target begins with a point and a counter of its own, so the assignment has to replace
    // both and not add to them.
    target.addPoint (false, false, 0.1, 0.1);
    target = source;

    EXPECT_TRUE (target.equals (source));
    EXPECT_EQ (target.getIdCount(), 3);
    // The counter has to come along with the points. If the target kept its own count of 1, the
    // new point would get id 2, which the copied end point already uses.
    EXPECT_EQ (target.addPoint (false, false, 0.2, 0.2), 4);

    const Envelope copied (source);
    EXPECT_TRUE (copied.equals (source));
}

TEST (Envelope, sortingIsAStrictOrderEvenForPointsThePinsDoNotOrder)
{
    // Many start-pinned points and NaN positions: a comparison that puts a start-pinned point
    // before itself would let the sort run past the range here.
    std::vector<std::unique_ptr<EnvelopePoint>> owned;
    std::vector<EnvelopePoint*> points;

    for (int i = 0; i < 64; ++i)
    {
        const bool start = i % 3 == 0;
        const double x = i % 5 == 0 ? std::numeric_limits<double>::quiet_NaN() : 0.5;
        // The ids fall from 64 to 1, so points that tie in pin and x arrive in the reverse of the
        // order wanted. No point has both pins.
        owned.push_back (std::make_unique<EnvelopePoint> (64 - i, x, 0.5, start, i % 7 == 0 && ! start));
        points.push_back (owned.back().get());
    }

    VantLib::sortEnvelopePoints (points.data(), points.data() + points.size());

    // Start points rank first, free points next and end points last.
    const auto group = [] (const EnvelopePoint* p) { return p->startPinned ? 0 : (p->endPinned ? 2 : 1); };

    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto* p = points[i - 1];
        const auto* q = points[i];
        const double px = std::isnan (p->x) ? 0.0 : p->x;
        const double qx = std::isnan (q->x) ? 0.0 : q->x;
        // A NaN position counts as 0, and ids decide last. Start point 4, whose x is NaN,
        // therefore comes before start point 1 at x 0.5. The ids are unique, so neighbours must be
        // strictly ascending and never equal.
        ASSERT_TRUE (std::make_tuple (group (p), px, p->id) < std::make_tuple (group (q), qx, q->id)) << i;
    }
}
