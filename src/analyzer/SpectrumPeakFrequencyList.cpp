/*
 * Keeps a fixed number of peaks in ascending order of level, so the front entry is the one to give
 * up and its level is what a new peak must exceed. Empty entries, at -10000, sort to the front and
 * are filled first. configure must give the list a size before offers have an effect.
 */
#include "analyzer/SpectrumPeakFrequencyList.h"

#include "analyzer/NaturalLogOfTwo.h"

#include <algorithm>
#include <cmath>

namespace VantLib
{
void SpectrumPeakFrequencyList::offer (float position, float level) noexcept
{
    // Written as a negation so that a NaN level is turned away too.
    if (entries.empty() || ! (level > levelThreshold))
        return;

    auto target = std::find_if (entries.begin(), entries.end(),
                                [this, position] (const Entry& e) {
                                    return e.isOccupied() && std::abs (position - e.position) <= minDistance;
                                });

    if (target == entries.end())
        target = entries.begin();
    else if (! (level > target->level))
        return;

    *target = {level, position, 1.0f, -1};
    sortAndUpdateThreshold();
}

void SpectrumPeakFrequencyList::configure (int count, float distanceInHalftones, float elapsedSeconds,
                                           float holdSeconds)
{
    count = std::max (count, 0);

    if (count != (int) entries.size())
    {
        entries.resize ((size_t) count);
        sortAndUpdateThreshold();
    }

    // Twelve half tones make one octave, ln 2: a distance of 1 gives about 0.0578.
    minDistance =
        distanceInHalftones > 0.0f ? distanceInHalftones / 12.0f * ln2<float> : ln2<float> / 12000.0f;

    if (holdSeconds > 0.0f)
    {
        for (auto& e : entries)
        {
            if (! e.isOccupied())
                continue;

            // With a hold of 2 s and 0.05 s elapsed, a peak loses 0.025 per call and goes after
            // about 40 calls.
            e.remainingHold -= elapsedSeconds / holdSeconds;

            if (e.remainingHold < 0.0f)
                e = {};
        }

        sortAndUpdateThreshold();
    }
    else
    {
        std::fill (entries.begin(), entries.end(), Entry{});
        levelThreshold = emptyLevel;
    }
}

void SpectrumPeakFrequencyList::clear() noexcept
{
    entries.clear();
    levelThreshold = emptyLevel;
}

void SpectrumPeakFrequencyList::removeWeakerNeighbours (float position, float level) noexcept
{
    bool removed = false;

    for (auto& e : entries)
    {
        if (e.isOccupied() && std::abs (position - e.position) <= minDistance && e.level < level)
        {
            e = {};
            removed = true;
        }
    }

    // Emptied entries now hold -10000 and must move to the front, where offer looks for the entry
    // to replace.
    if (removed)
        sortAndUpdateThreshold();
}

void SpectrumPeakFrequencyList::setChannel (int channel) noexcept
{
    for (auto& e : entries)
        e.channel = channel;
}

void SpectrumPeakFrequencyList::sortAndUpdateThreshold() noexcept
{
    std::sort (entries.begin(), entries.end(),
               [] (const Entry& a, const Entry& b) { return a.level < b.level; });
    levelThreshold = entries.empty() ? emptyLevel : entries.front().level;
}

} // namespace VantLib
