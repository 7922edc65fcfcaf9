#pragma once

#include <vector>

namespace VantLib
{

/** The strongest peak frequencies found in a spectrum, kept sorted from the weakest to the
    strongest. Two kept peaks are never closer than minDistance (in ln-frequency units); a peak
    that is not found again fades out over its hold time.

    Known as SpectrumAnalyzerAbstract::PeakFrequencyList. Nothing allocates once the list has had
    its largest size.
*/
class SpectrumPeakFrequencyList
{
public:
    /** One kept peak; an entry with a negative position is empty. */
    struct Entry
    {
        float level = emptyLevel;   ///< dB
        float position = -1.0f;     ///< ln Hz
        float remainingHold = 1.0f; ///< 1 when found, falling to 0
        int channel = -1;           ///< set when the entry is handed out with a result

        bool isOccupied() const noexcept { return position >= 0.0f; }
    };

    static constexpr float emptyLevel = -10000.0f;

    /** Offers a peak at ln frequency position with the given level: it replaces the first kept
        peak within minDistance when it is stronger (and is dropped when it is not), or else the
        weakest entry. Levels not above levelThreshold are ignored. */
    void offer (float position, float level) noexcept;

    /** Resizes to count entries (new ones empty), sets the distance from half tones (a thousandth
        of a half tone when not positive) and ages the kept peaks by elapsed / hold; with hold not
        positive every peak goes. */
    void configure (int count, float distanceInHalftones, float elapsedSeconds, float holdSeconds);

    /** No entries at all. */
    void clear() noexcept;

    /** Empties every kept peak weaker than level within minDistance of position. */
    void removeWeakerNeighbours (float position, float level) noexcept;

    /** Sets the channel field of every entry. */
    void setChannel (int channel) noexcept;

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    float minDistance = 0.05776227f;
    float levelThreshold = emptyLevel;

private:
    void sortAndUpdateThreshold() noexcept;

    std::vector<Entry> entries;
};

} // namespace VantLib
