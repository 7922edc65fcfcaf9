/*
 * Converts a breakpoint to and from a tree node and compares two breakpoints. Values pass through
 * unchanged in both directions; keeping them in range is left to the envelope's edits.
 */
#include "impulse_edits/EnvelopePoint.h"

namespace VantLib
{
namespace
{
// Reader and writer share these names: after a change to one, trees stored earlier would read as
// the default for that property.
const juce::Identifier pointType{"EnvelopePoint"};
const juce::Identifier xKey{"X"};
const juce::Identifier yKey{"Y"};
const juce::Identifier idKey{"ID"};
const juce::Identifier isStartKey{"IsStart"};
const juce::Identifier isEndKey{"IsEnd"};
} // namespace

EnvelopePoint::EnvelopePoint (int pointId, double xToUse, double yToUse, bool isStartPinned, bool isEndPinned)
    : x (xToUse)
    , y (yToUse)
    , id (pointId)
    , startPinned (isStartPinned)
    , endPinned (isEndPinned)
{
}

EnvelopePoint::EnvelopePoint (const juce::ValueTree& tree)
    : x (tree.getProperty (xKey, 0.0))
    , y (tree.getProperty (yKey, 0.0))
    , id (tree.getProperty (idKey, 0))
    , startPinned (tree.getProperty (isStartKey, false))
    , endPinned (tree.getProperty (isEndKey, false))
{
}

juce::ValueTree EnvelopePoint::toValueTree() const
{
    juce::ValueTree tree (pointType);
    tree.setProperty (xKey, x, nullptr);
    tree.setProperty (yKey, y, nullptr);
    tree.setProperty (idKey, id, nullptr);
    tree.setProperty (isStartKey, startPinned, nullptr);
    tree.setProperty (isEndKey, endPinned, nullptr);
    return tree;
}

// There is no tolerance, so the smallest difference in x or y counts. A point with a NaN
// coordinate is not even equal to itself.
bool EnvelopePoint::operator== (const EnvelopePoint& other) const noexcept
{
    return x == other.x && y == other.y && id == other.id && startPinned == other.startPinned &&
           endPinned == other.endPinned;
}

} // namespace VantLib
