#pragma once

#include "impulse_edits/EnvelopePoint.h"

namespace VantLib
{

/** A breakpoint curve that the user draws over the impulse: the volume, filter, width, pan and
    early-reflection gain envelopes.

    The edit operations keep x and y in [0, 1] and the points in the point order: the start-pinned
    point first, the end-pinned point last, the free points between them by x, equal x by id.
    Reading a tree takes the stored points as they are (order and values).

    Every operation holds the envelope's own lock; operations on two envelopes (copy, equals)
    hold both, taken in a fixed order (by address), so that they never deadlock however two
    threads pair the same envelopes. Trees travel between threads, envelope objects do not.
*/
class Envelope
{
public:
    Envelope() = default;

    /** Reads an "Envelope" node: "IdCount" and every child of its first "EnvelopePoints" node, in
        order, whatever their type. No sorting, no clamping. */
    explicit Envelope (const juce::ValueTree& tree);

    Envelope (const Envelope& other);
    Envelope& operator= (const Envelope& other);
    virtual ~Envelope();

    /** Appends a point with the next id, x and y clamped to [0, 1]; returns the id. */
    int addPoint (bool startPinned, bool endPinned, double x, double y);

    /** Removes the first point with this id, unless it is pinned. */
    void removePoint (int id);

    /** Moves every point with this id: y always, x only when the point is not pinned. */
    void movePoint (int id, double x, double y);

    /** Mirrors the envelope in time: x becomes 1 - x and the two pins swap. */
    void reverse();

    /** Same points, position by position (x, y, id and pins compared exactly). */
    bool equals (const Envelope& other) const;

    juce::ValueTree toValueTree() const;

    /** Hold it while walking the points with getNumPoints and getPoint. */
    const juce::CriticalSection& getLock() const noexcept { return lock; }
    int getNumPoints() const;
    const EnvelopePoint& getPoint (int index) const { return *points.getUnchecked (index); }
    int getIdCount() const;

private:
    class LocksOfTwo;

    void sortPoints();
    void clearPoints();

    juce::CriticalSection lock;
    int idCount = 0;
    juce::OwnedArray<EnvelopePoint> points;
};

/** Sorts point pointers into the point order. Ties are broken by id, so NaN positions (taken as
    0) and duplicate positions still give one defined order. */
void sortEnvelopePoints (EnvelopePoint** first, EnvelopePoint** last);

} // namespace VantLib
