#pragma once

#include "analyzer/DisplayTransformer.h"
#include "analyzer/SpectrumAnalyzerConfiguration.h"
#include "analyzer/SpectrumAnalyzerOutput.h"
#include "analyzer/SpectrumColumnMapping.h"
#include "analyzer/SpectrumPeakFrequencyList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace VantLib
{

/** The base of the two spectrum analysers: per-channel magnitudes per bin, made by the variant's
    analyzeBlock, and the shared step (analyze) that turns them into a result to draw.

    The shared step fades a new analyser's input in, measures the input peak, lets the variant
    analyse, combines the channels, keeps the hold curve, maps bins to display columns with a tilt
    and smoothing, searches peak frequencies and builds bars, strips and curves. It holds the
    analyser lock throughout, so settings and geometry never change in the middle of a block.

    Analysers are built and replaced by the analyser thread; they run on its loop. After warm-up
    (and with a recycled Output to fill) a block allocates nothing.
*/
class SpectrumAnalyzerAbstract
{
public:
    using Output = SpectrumAnalyzerOutput;
    using PeakFrequencyList = SpectrumPeakFrequencyList;

    /** The settings as the analyser uses them, filled by applyConfiguration. */
    struct Settings
    {
        std::atomic<bool> frozen{false};
        int numChannels = 0;
        float smoothing = 0.0f;
        float smoothingAverage = 0.0f;
        float displayMinDb = SpectrumAnalyzerConfiguration::defaultDisplayMinDb;
        float displayMaxDb = SpectrumAnalyzerConfiguration::defaultDisplayMaxDb;
        float displayRangeDb = 60.0f;
        int gapSize = 0;
        bool showContour = false;
        bool attackOn = false;
        bool releaseOn = false;
        bool ballisticsOn = false;
        float attackDbPerSecond = 0.0f;
        float releaseDbPerSecond = 0.0f;
        float magnitudeFloor = 0.000001f;
        bool holdOn = false;
        float holdSpeed = 2.0f;
        float holdTime = 3.0f;
        bool rmsOn = false;
        float rmsIntegration = 6.0f;
        bool rmsSineWeighted = true;
        float rmsCoefficient = 1.0f;
        bool threeDEffect = false;
        bool pinkNoiseFlat = true;
        float compensationDbPerOctave = 0.0f;
        float minPeakDistanceHalftones = 5.0f;
        int peakCount = 0;
        int configuredPeakCount = 0;
        int channelCombinerMode = 1;
        float frequencyPeakHold = 3.0f;
    };

    /** Most peaks searched per channel; more is not a picture any more. */
    static constexpr int maxPeakCount = 64;

    SpectrumAnalyzerAbstract (const SpectrumAnalyzerConfiguration& configuration,
                              const DisplayTransformer& geometry, double sampleRate);
    virtual ~SpectrumAnalyzerAbstract() = default;

    /** Newest samples one analysis looks at (the FFT length; 1 for the filter bank). */
    virtual int getBinCountForOneAnalysis() const = 0;

    /** True when the bins have a constant width in Hz (FFT), false for constant octaves. */
    virtual bool hasConstantBinWidth() const = 0;

    /** Analyses one block (modified in place: non-finite samples become 0, the warm-up fades it
        in) and returns the result, or null for a block whose channel count is not the analysed
        one or when the variant has no new spectrum. selectionChanged empties the peak lists;
        the selection is a part of the display width (fractions, -1 for none) where peaks are
        searched. A frozen analyser, or an empty block, draws the kept spectra again.

        storage, when given, is refilled and handed back as the result (or kept in storage when
        there is none), so that a steady stream of results allocates nothing. */
    std::unique_ptr<Output> analyze (juce::AudioBuffer<float>& block, bool selectionChanged,
                                     float selectionFrom, float selectionTo,
                                     std::unique_ptr<Output>& storage);

    std::unique_ptr<Output> analyze (juce::AudioBuffer<float>& block, bool selectionChanged,
                                     float selectionFrom, float selectionTo);

    /** Replaces the geometry; false (and nothing changed) when it is equal already. */
    bool setDisplayTransformer (const DisplayTransformer& geometry);

    /** Copies the settings from the configuration (values that are not finite read as their
        defaults, and the shown range is at least 0.1 dB). */
    void applyConfiguration (const SpectrumAnalyzerConfiguration& configuration);

    /** Restarts the input fade-in and the variant's running state (after unfreezing). */
    void restartAnalysis();

    /** Makes destination an exact copy of source, clear flag included. */
    static void copyBuffer (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source);

    bool isFrozen() const noexcept { return settings.frozen.load(); }

    /** The variant's analysis of a block of numChannels channels into the magnitudes; false when
        it has no new spectrum. Call it under getLock(). */
    virtual bool analyzeBlock (juce::AudioBuffer<float>& block) = 0;

    /** Clears the variant's running state. Call it under getLock(). */
    virtual void resetAnalysis() = 0;

    /** Held by analyze for the whole step; take it to read the members below. */
    juce::CriticalSection& getLock() const noexcept { return lock; }

    const Settings& getSettings() const noexcept { return settings; }
    double getSampleRate() const noexcept { return sampleRate; }
    const juce::AudioBuffer<float>& getMagnitudes() const noexcept { return magnitudes; }
    const juce::AudioBuffer<float>& getMeanSquares() const noexcept { return meanSquares; }
    const juce::AudioBuffer<float>& getHoldCurve() const noexcept { return holdCurve; }
    const juce::AudioBuffer<float>& getBinLogFrequencies() const noexcept { return binLogFrequencies; }
    const DisplayTransformer& getDisplayTransformer() const noexcept { return displayTransformer; }
    const PeakFrequencyList& getPeakList() const noexcept { return peakList; }
    bool hasData() const noexcept { return dataPresent; }
    int getWarmUpRemaining() const noexcept { return warmUpRemaining; }

protected:
    /** One bin's attack and release over a block of the given length. */
    class Ballistics
    {
    public:
        Ballistics (const Settings& settings, int blockLength, double sampleRate);

        /** The value to store for a new value over the stored one. */
        float apply (float newValue, float stored) const noexcept
        {
            if (! settings.ballisticsOn)
                return newValue;

            if (newValue <= stored)
                return settings.releaseOn ? std::max (newValue, stored * fall) : newValue;

            return settings.attackOn ? std::max (std::min (newValue, stored * rise), settings.magnitudeFloor)
                                     : newValue;
        }

    private:
        const Settings& settings;
        float rise = 1.0f, fall = 1.0f;
    };

    /** Keeps restored frozen spectra only when they have the shape this analyser fills; a saved
        picture of another layout (another band count, say) is dropped. */
    void keepRestoredSpectraIf (int numChannels, int numBins, bool withMeanSquares);

    Settings settings;
    const double sampleRate;
    const double lnNyquist;

    juce::AudioBuffer<float> magnitudes;
    juce::AudioBuffer<float> meanSquares;
    juce::AudioBuffer<float> holdCurve;
    juce::AudioBuffer<float> binLogFrequencies;
    DisplayTransformer displayTransformer;
    PeakFrequencyList peakList; ///< the candidates of the channel being mapped
    bool dataPresent = false;
    int warmUpRemaining = 0;
    int warmUpLength = 1;

private:
    void sanitizeInput (juce::AudioBuffer<float>& block) const noexcept;
    void measureInputPeak (const juce::AudioBuffer<float>& block, Output& result) const noexcept;
    void fadeIn (juce::AudioBuffer<float>& block, Output& result) noexcept;
    void combineChannels (const juce::AudioBuffer<float>& source,
                          juce::AudioBuffer<float>& destination) const;
    void updateHold (const juce::AudioBuffer<float>& spectra, int blockLength);
    void sizePeakLists (int numLists, bool empty);
    SpectrumColumnMapping makeColumnMapping (int selectionStart, int selectionEnd, int blockLength) const;
    void mapCurves (const juce::AudioBuffer<float>& spectra, int selectionStart, int selectionEnd,
                    int blockLength, Output& result);
    void mapHoldCurve (int numBins, Output& result);
    void mapMeanSquareCurves (const juce::AudioBuffer<float>& spectra, int numBins, Output& result);
    void buildPaths (Output& result) const;
    void buildSegments (Output& result);
    void buildShadowLayers (Output& result) const;
    void copyPeaks (Output& result);
    void addSegment (Output& result, int channelSet, juce::Rectangle<float> rectangle, bool merge);
    void flushSegments (Output& result);
    float slopeDbPerLnHz() const noexcept;
    const float* tiltFactors (bool power);
    int warmUpSamples() const noexcept;

    mutable juce::CriticalSection lock;

    juce::AudioBuffer<float> combinedMagnitudes, combinedMeanSquares;
    std::vector<int> holdCounters;
    juce::AudioBuffer<float> columnLevels, columnScratch, holdColumns, holdScratch, rmsColumns, rmsScratch;
    std::vector<PeakFrequencyList> channelPeakLists;

    /** Per bin 10^(slope (ln f - ln 1000 Hz) / dB factor), for amplitudes and for powers. */
    struct TiltTable
    {
        std::vector<float> factors;
        float slope = std::numeric_limits<float>::quiet_NaN();
    };

    TiltTable amplitudeTilt, powerTilt;
    std::vector<std::pair<int, int>> gapRecords;
    std::vector<std::pair<float, int>> columnOrder;
    std::vector<juce::Rectangle<float>> pendingSegments;
    std::vector<char> pendingSegmentUsed;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyzerAbstract)
};

} // namespace VantLib
