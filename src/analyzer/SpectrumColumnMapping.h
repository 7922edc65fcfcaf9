#pragma once

#include "analyzer/SpectrumPeakFrequencyList.h"

#include <utility>
#include <vector>

namespace VantLib
{

/** Maps the bins of one channel's spectrum onto the pixel columns of the display, in dB with a
    spectral tilt, optionally searching peaks, smoothing across frequency and blanking the columns
    of sparse bins.

    Column i covers the ln frequencies [a + i / W (b - a), a + (i + 1) / W (b - a)). A column with
    bins gets their largest level; a column without bins repeats the level before it, except above
    the highest bin and Nyquist, where it is empty (-10000). The mapping walks bins and columns
    once; it allocates nothing once the gap records have had their largest size.

    Bins are compared as magnitudes times their tilt factor, which orders them as their levels do,
    so that only the levels a column shows, and the peaks worth offering, need a logarithm.
*/
struct SpectrumColumnMapping
{
    static constexpr float emptyLevel = -10000.0f;

    int width = 0;
    float lnFrom = 0.0f; ///< a: ln of the lowest shown frequency
    float lnTo = 0.0f;   ///< b: ln of the highest shown frequency
    double lnNyquist = 0.0;
    const float* tilt = nullptr;   ///< per bin: the spectral tilt as a factor on the magnitude
    float offset = 0.0f;           ///< dB added to every level
    float smoothing = 0.0f;        ///< averaging width in octaves
    float smoothingAverage = 0.0f; ///< peak-envelope width in octaves
    int gapSize = 0;               ///< largest run of columns blanked before a lone bin

    /** Peak search: both lists set to search, null for none. */
    SpectrumPeakFrequencyList* workingPeaks = nullptr;
    SpectrumPeakFrequencyList* channelPeaks = nullptr;
    int peakCount = 0;
    float peakDistanceHalftones = 0.0f;
    float peakHoldSeconds = 0.0f;
    float elapsedSeconds = 0.0f;
    int selectionStart = -1; ///< columns in which peaks are searched; -1 for all
    int selectionEnd = -1;

    std::vector<std::pair<int, int>>* gapRecords = nullptr;

    /** Writes width levels into out (scratch is a second row of width floats). Magnitudes are
        amplitudes (20 log10) or, with power set, powers (10 log10); the tilt factors must be made
        for the same kind. maxLevel takes every bin level above it. */
    void map (const float* magnitudes, const float* lnFrequencies, int numBins, bool power, float* out,
              float* scratch, float& maxLevel) const;

private:
    bool searchesPeaks() const noexcept { return workingPeaks != nullptr && channelPeaks != nullptr; }
    void keepStrongestPeaks() const;
    void applyPeakEnvelope (float* out, float* scratch) const;
    void applyAveraging (float* out) const;
    void blankGaps (float* out) const;
    float columnsPerOctave() const noexcept;
};

} // namespace VantLib
