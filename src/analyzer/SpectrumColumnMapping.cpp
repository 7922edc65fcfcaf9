/*
 * Turns a channel's bins into one dB value per column in a single walk over bins and columns,
 * offering peak candidates to the working list on the way. The finished row then gets the peak
 * envelope, the averaging and the gap blanking, in that order: blanking earlier would let the
 * averaging spread -10000 into neighbouring columns. The working list starts empty at each call,
 * while the channel list lives on between calls and ages its peaks.
 */
#include "analyzer/SpectrumColumnMapping.h"

#include "analyzer/NaturalLogOfTwo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VantLib
{
namespace
{
const float ln001 = std::log (0.01f);
} // namespace

void SpectrumColumnMapping::map (const float* magnitudes, const float* lnFrequencies, int numBins, bool power,
                                 float* out, float* scratch, float& maxLevel) const
{
    // A hold time of 0 makes configure empty all entries, so no candidate survives from the last
    // call.
    if (searchesPeaks())
        workingPeaks->configure (peakCount, peakDistanceHalftones, 0.0f, 0.0f);

    if (gapRecords != nullptr)
        gapRecords->clear();

    const float decibelFactor = power ? 10.0f : 20.0f;
    const float span = lnTo - lnFrom;
    const float* const tiltFactors = tilt;
    const bool searching = searchesPeaks();
    const int largestGap = gapSize;
    auto* const gaps = gapRecords;

    // A tilted magnitude of 0 (or less) is the empty level.
    const auto tilted = [=] (int bin) { return std::max (magnitudes[bin] * tiltFactors[bin], 0.0f); };
    // D log10 (v) as D log10 (2) log2 (v): the C library's log2 is much the quicker.
    const float decibelsPerOctave = decibelFactor * 0.30103f;
    const auto levelOf = [=] (float value)
    { return value > 0.0f ? decibelsPerOctave * std::log2 (value) + offset : emptyLevel; };

    const auto inSelection = [this] (int column)
    { return selectionStart == -1 || (selectionStart <= column && column <= selectionEnd); };

    // The working list's threshold as a tilted magnitude (none without entries), worked out again
    // after every offer that changed the list, so that each bin costs one comparison.
    const auto thresholdOf = [&]
    {
        // Infinity lets no bin pass the comparison, so the walk needs no separate test for an
        // absent or zero-length list.
        if (! searching || workingPeaks->getEntries().empty())
            return std::numeric_limits<float>::infinity();

        // The inverse of levelOf: with factor 20 and offset 0, a threshold of -40 dB becomes 0.01.
        // While an entry is empty its -10000 underflows to 0, and any positive value passes.
        return std::pow (10.0f, (workingPeaks->levelThreshold - offset) / decibelFactor);
    };

    float thresholdValue = thresholdOf();

    const auto offerPeak = [&] (int bin, float value)
    {
        workingPeaks->offer (lnFrequencies[bin], levelOf (value));
        thresholdValue = thresholdOf();
    };

    int bin = 0;
    float carried = 0.0f;
    float loudest = 0.0f;
    int columnsSinceHit = 0;
    // Tilted values are never negative, so -1 forces a level for the first column; later columns
    // take a new logarithm only when the value changes.
    float shownValue = -1.0f, shownLevel = emptyLevel;

    for (int i = 0; i < width; ++i)
    {
        const float left = lnFrom + ((float) i / (float) width) * span;
        const float right = lnFrom + ((float) (i + 1) / (float) width) * span;
        float hitValue = 0.0f;
        bool hit = false;
        bool finished = false;
        const bool offering = searching && inSelection (i);
        ++columnsSinceHit;

        while (bin < numBins)
        {
            // A bin belongs to the column that holds the midpoint between it and the bin before.
            // Bin 0 has no neighbour below and takes 0.
            const float lowerEdge = bin == 0 ? 0.0f : (lnFrequencies[bin - 1] + lnFrequencies[bin]) / 2.0f;
            const float value = tilted (bin);
            loudest = std::max (loudest, value);

            if (offering && value > thresholdValue && magnitudes[bin] > 0.0f)
                offerPeak (bin, value);

            if (lowerEdge < left)
            {
                // Bins below lnFrom are passed over in the first column, but the last of them
                // supplies the level to repeat until a column has its own bin.
                carried = value;
                ++bin;
            }
            else if (lowerEdge >= right)
            {
                // The bin is not advanced, so the next column looks at it again.
                finished = true;
                break;
            }
            else
            {
                hitValue = hit ? std::max (hitValue, value) : value;
                hit = true;
                // One less than the number of empty columns between two hits: after hits in
                // columns 3 and 10 the counter is 7, six columns were empty and the gap is at most
                // 5. A second bin in the same column gives -2 and no record.
                const int gap = std::min (largestGap, columnsSinceHit - 2);
                columnsSinceHit = 0;

                if (gap > 0 && gaps != nullptr)
                    gaps->emplace_back (i, gap);

                ++bin;
            }
        }

        float value = carried;

        if (hit)
        {
            // Carries the column's largest value rather than its last bin's, so empty columns
            // after it repeat what was drawn.
            value = carried = hitValue;
        }
        else if (! finished)
        {
            // The bins ran out: repeat the last level while Nyquist (or the last bin) is still
            // right of the column's left edge; blank above.
            const bool lastBinInColumn =
                numBins > 0 && lnFrequencies[numBins - 1] >= left && lnFrequencies[numBins - 1] < right;

            if (! (lastBinInColumn || lnNyquist > (double) left))
                value = 0.0f;
        }

        if (value != shownValue)
        {
            shownValue = value;
            shownLevel = levelOf (value);
        }

        out[i] = shownLevel;
    }

    maxLevel = std::max (maxLevel, levelOf (loudest));

    if (searching)
    {
        // Without a selection the bins right of the view are searched too; they do not count
        // towards maxLevel, which is already settled.
        if (selectionStart == -1)
            for (; bin < numBins; ++bin)
                if (tilted (bin) > thresholdValue && magnitudes[bin] > 0.0f)
                    offerPeak (bin, tilted (bin));

        keepStrongestPeaks();
    }

    // Both smoothing steps read out[0], which a row of width 0 does not have.
    if (width > 0)
    {
        if (smoothingAverage > 0.0f)
            applyPeakEnvelope (out, scratch);

        if (smoothing > 0.0f)
            applyAveraging (out);
    }

    blankGaps (out);
}

void SpectrumColumnMapping::keepStrongestPeaks() const
{
    // Ageing comes before the offers, so peaks accepted below start with their full hold.
    channelPeaks->configure (peakCount, peakDistanceHalftones, elapsedSeconds, peakHoldSeconds);
    const auto& candidates = workingPeaks->getEntries();

    // Entries run from weakest to strongest, so the reverse walk lets the strongest candidate
    // claim its neighbourhood first.
    for (auto candidate = candidates.rbegin(); candidate != candidates.rend(); ++candidate)
    {
        if (! candidate->isOccupied())
            continue;

        // offer replaces only one neighbour; removing all weaker ones first keeps a second from
        // staying too close.
        channelPeaks->removeWeakerNeighbours (candidate->position, candidate->level);
        channelPeaks->offer (candidate->position, candidate->level);
    }
}

float SpectrumColumnMapping::columnsPerOctave() const noexcept
{
    return (float) width / ((lnTo - lnFrom) / ln2<float>);
}

// With 100 columns per octave and a width of 0.5 octaves, r is 0.01 to the power 1/50, about
// 0.912. The forward result goes to scratch because the backward pass needs the original row.
void SpectrumColumnMapping::applyPeakEnvelope (float* out, float* scratch) const
{
    // A level difference decays to 1 % over smoothingAverage octaves, in both directions.
    const float r = std::exp (ln001 / (columnsPerOctave() * smoothingAverage));
    float e = out[0];

    for (int i = 0; i < width; ++i)
    {
        e = std::max ((e - out[i]) * r + out[i], out[i]);
        scratch[i] = e;
    }

    float g = e;

    for (int i = width; --i >= 0;)
    {
        g = std::max ((g - out[i]) * r + out[i], out[i]);
        // out[i] may be overwritten now, as the backward pass has already read it.
        out[i] = std::max (g, scratch[i]);
    }
}

// Runs a one-pole average forwards and then backwards over its own result, so the sideways shift
// of the first pass is countered by the second. Each pass decays to 1 % over half of smoothing.
void SpectrumColumnMapping::applyAveraging (float* out) const
{
    const float q = std::exp (ln001 / (columnsPerOctave() * smoothing * 0.5f));
    float u = out[0];

    // The last column keeps its value.
    for (int i = 0; i < width - 1; ++i)
    {
        u = (u - out[i]) * q + out[i];
        out[i] = u;
    }

    for (int i = width - 1; --i >= 0;)
    {
        u = (u - out[i]) * q + out[i];
        out[i] = u;
    }
}

void SpectrumColumnMapping::blankGaps (float* out) const
{
    if (gapSize <= 0 || gapRecords == nullptr)
        return;

    for (const auto& [column, gap] : *gapRecords)
    {
        // Blanks gap columns around the recorded one, fewer at the row's ends: column 10 with gap
        // 5 gives columns 7 to 11.
        const int first = std::max (0, column - gap + gap / 2);
        const int last = std::min (width - 1, column + gap / 2 - 1);

        for (int i = first; i <= last; ++i)
            out[i] = emptyLevel;
    }
}

} // namespace VantLib
