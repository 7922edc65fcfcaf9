/*
 * Appends pole/zero pairs to a fixed-size layout and copies one layout into another. The public
 * adders build a pair and hand it to add, which checks the room and stores it. The pole count
 * alone decides where the next pair goes, so no separate pair count is kept.
 */
#include "dsp_filters/PoleZeroLayout.h"

#include <algorithm>

namespace Dsp
{

PoleZeroLayout::PoleZeroLayout (PoleZeroPair* storage, int maxPoleCount, int maxPairCount) noexcept
    : maxPoles (maxPoleCount)
    , pairs (storage)
    , maxPairs (maxPairCount)
{
}

bool PoleZeroLayout::add (const PoleZeroPair& pair, int poleCount) noexcept
{
    const int index = getNumPairs();

    // A refused pair leaves the layout unchanged, and the public adders drop the false result.
    if (index >= maxPairs || numPoles + poleCount > maxPoles)
        return false;

    pairs[index] = pair;
    numPoles += poleCount;
    return true;
}

void PoleZeroLayout::addConjugatePairs (Complex pole, Complex zero) noexcept
{
    add ({{pole, std::conj (pole)}, {zero, std::conj (zero)}}, 2);
}

// The second pole and zero are exactly 0 so that isSingle recognises the pair. It counts as one
// pole, and getNumPairs rounds up: 3 poles occupy 2 pairs.
void PoleZeroLayout::addSingle (Complex pole, Complex zero) noexcept
{
    add ({{pole, 0.0}, {zero, 0.0}}, 1);
}

void PoleZeroLayout::addPair (Complex pole1, Complex pole2, Complex zero1, Complex zero2) noexcept
{
    add ({{pole1, pole2}, {zero1, zero2}}, 2);
}

void PoleZeroLayout::setNormal (double w, double gain) noexcept
{
    normalW = w;
    normalGain = gain;
}

void PoleZeroLayout::copyFrom (const PoleZeroLayout& other) noexcept
{
    if (&other == this)
        return;

    const int pairCount = std::min ({other.getNumPairs(), maxPairs});
    std::copy (other.pairs, other.pairs + pairCount, pairs);
    // The count must not exceed the pairs copied. With 5 poles in 3 pairs going into room for 4
    // poles in 2 pairs, this gives min(5, 4, 4) = 4.
    numPoles = std::min ({other.numPoles, maxPoles, 2 * pairCount});
    normalW = other.normalW;
    normalGain = other.normalGain;
}

} // namespace Dsp
