/*
 * Keeps a curve as a list of owned points, sorted again after each edit that can change the order.
 * The public edits and whole-envelope reads take the lock themselves, while the private helpers
 * expect a caller that holds it or an object no one else uses. toValueTree and the tree
 * constructor are a pair that carries the points and the id counter from one envelope to another.
 */
#include "impulse_edits/Envelope.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace VantLib
{
namespace
{
const juce::Identifier envelopeType{"Envelope"};
const juce::Identifier pointsType{"EnvelopePoints"};
const juce::Identifier idCountKey{"IdCount"};

// NaN needs its own case, because jlimit's comparisons all fail on it and would let it through.
double clampToUnit (double value) noexcept
{
    return std::isnan (value) ? 0.0 : juce::jlimit (0.0, 1.0, value);
}

/** Start-pinned, free, end-pinned; then x (NaN as 0); then id. */
auto sortKey (const EnvelopePoint& p) noexcept
{
    // A point with both pins counts as start-pinned.
    const int group = p.startPinned ? 0 : (p.endPinned ? 2 : 1);
    // A raw NaN in the key would break the strict ordering that std::sort requires.
    return std::make_tuple (group, std::isnan (p.x) ? 0.0 : p.x, p.id);
}
} // namespace

void sortEnvelopePoints (EnvelopePoint** first, EnvelopePoint** last)
{
    std::sort (first, last,
               [] (const EnvelopePoint* p, const EnvelopePoint* q) { return sortKey (*p) < sortKey (*q); });
}

/** Holds the locks of two envelopes, always the one at the lower address first: two threads
    that work on the same pair in opposite roles (a = b and b = a, a.equals (b) and b.equals (a))
    then never wait for each other in a circle. */
class Envelope::LocksOfTwo
{
public:
    // If both arguments are the same envelope, its lock is entered twice, which a re-entrant lock
    // allows; a.equals (a) depends on this.
    LocksOfTwo (const Envelope& a, const Envelope& b)
        : first (&a < &b ? a.lock : b.lock)
        , second (&a < &b ? b.lock : a.lock)
    {
        first.enter();
        second.enter();
    }

    ~LocksOfTwo()
    {
        second.exit();
        first.exit();
    }

private:
    const juce::CriticalSection& first;
    const juce::CriticalSection& second;

    JUCE_DECLARE_NON_COPYABLE (LocksOfTwo)
};

Envelope::Envelope (const juce::ValueTree& tree)
    : idCount (tree.getProperty (idCountKey, 0))
{
    for (const auto& pointTree : tree.getChildWithName (pointsType))
        points.add (new EnvelopePoint (pointTree));
}

Envelope::Envelope (const Envelope& other)
{
    *this = other;
}

Envelope& Envelope::operator= (const Envelope& other)
{
    // Without this check a self-assignment would delete the points it is about to copy.
    if (&other == this)
        return *this;

    const LocksOfTwo locks (*this, other);

    // The counter is copied with the points, so that a later addPoint on the copy does not hand
    // out an id they already use.
    idCount = other.idCount;
    clearPoints();

    for (const auto* point : other.points)
        points.add (new EnvelopePoint (*point));

    return *this;
}

Envelope::~Envelope()
{
    clearPoints();
}

void Envelope::clearPoints()
{
    while (! points.isEmpty())
        points.removeLast();

    points.clear();
}

// Only the pointers change places, so the array goes on owning the same points. The caller holds
// the lock.
void Envelope::sortPoints()
{
    if (points.size() >= 2)
        sortEnvelopePoints (points.begin(), points.end());
}

int Envelope::addPoint (bool startPinned, bool endPinned, double x, double y)
{
    const juce::ScopedLock sl (lock);
    // Counted up before use, so a new envelope starts at id 1. Removing a point does not lower the
    // counter, so its id is not given out again.
    const int id = ++idCount;
    points.add (new EnvelopePoint (id, clampToUnit (x), clampToUnit (y), startPinned, endPinned));
    sortPoints();
    return id;
}

void Envelope::removePoint (int id)
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < points.size(); ++i)
    {
        const auto* point = points.getUnchecked (i);

        if (point->id != id)
            continue;

        if (! point->startPinned && ! point->endPinned)
            points.remove (i);

        // The search ends at the first match, even when a pin kept that point in place.
        return;
    }
}

void Envelope::movePoint (int id, double x, double y)
{
    const juce::ScopedLock sl (lock);

    for (auto* point : points)
    {
        if (point->id != id)
            continue;

        if (! point->startPinned && ! point->endPinned)
            point->x = clampToUnit (x);

        point->y = clampToUnit (y);
    }

    // Sorted after the loop, since reordering the array during the walk could skip points or visit
    // them twice.
    sortPoints();
}

void Envelope::reverse()
{
    const juce::ScopedLock sl (lock);

    for (auto* point : points)
    {
        point->x = 1.0 - point->x;
        // The pins must swap together with the mirroring: a start-pinned point at 0 becomes the
        // end-pinned point at 1, and the sort then puts it last.
        std::swap (point->startPinned, point->endPinned);
    }

    sortPoints();
}

// The id counters are not compared, so envelopes with different edit histories can be equal. A NaN
// coordinate makes the result false.
bool Envelope::equals (const Envelope& other) const
{
    const LocksOfTwo locks (*this, other);

    if (points.size() != other.points.size())
        return false;

    for (int i = 0; i < points.size(); ++i)
        if (! (*points.getUnchecked (i) == *other.points.getUnchecked (i)))
            return false;

    return true;
}

juce::ValueTree Envelope::toValueTree() const
{
    // One lock over the whole write keeps the counter and the points from the same moment.
    const juce::ScopedLock sl (lock);
    juce::ValueTree tree (envelopeType);
    tree.setProperty (idCountKey, idCount, nullptr);

    juce::ValueTree pointTrees (pointsType);

    for (const auto* point : points)
        pointTrees.appendChild (point->toValueTree(), nullptr);

    tree.appendChild (pointTrees, nullptr);
    return tree;
}

int Envelope::getNumPoints() const
{
    const juce::ScopedLock sl (lock);
    return points.size();
}

int Envelope::getIdCount() const
{
    const juce::ScopedLock sl (lock);
    return idCount;
}

} // namespace VantLib
