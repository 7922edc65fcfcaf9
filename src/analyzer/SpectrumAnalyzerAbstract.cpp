/*
 * Turns blocks of audio into drawable spectrum data: paths, filled bars, shadow strips and peak
 * lists. The central analyze call cleans, measures and fades in the block, lets analyzeBlock fill
 * the spectra, optionally merges the channels, and then maps bins to one level per pixel column,
 * from which the shapes are built. Spectra, hold state, settings and geometry persist between
 * calls and are guarded by the analyser lock; where the configuration lock is needed too, it is
 * taken first. While frozen, the stored spectra are mapped again, so changes of geometry or
 * display range still show.
 */
#include "analyzer/SpectrumAnalyzerAbstract.h"

#include "analyzer/NaturalLogOfTwo.h"
#include "analyzer/SaturatingCast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VantLib
{
namespace
{
constexpr float emptyLevel = SpectrumColumnMapping::emptyLevel;

/** A setting as a float: its fallback when it is not finite, and never beyond float's range. */
float finiteOr (double value, float fallback)
{
    if (! std::isfinite (value))
        return fallback;

    constexpr auto largest = (double) std::numeric_limits<float>::max();
    // Converting a double outside float's range is undefined, so the value is limited first: 1e300
    // becomes the largest float, about 3.4e38.
    return (float) juce::jlimit (-largest, largest, value);
}

bool combinesChannels (int mode) noexcept
{
    // Mode 2 averages the channels, 3 takes their maximum and 4 their minimum; with other modes
    // each channel keeps its own curve.
    return mode == 2 || mode == 3 || mode == 4;
}
} // namespace

SpectrumAnalyzerAbstract::SpectrumAnalyzerAbstract (const SpectrumAnalyzerConfiguration& configuration,
                                                    const DisplayTransformer& geometry, double rate)
    : sampleRate (rate)
    , lnNyquist (std::log (rate * 0.5))
{
    // Needs sampleRate, already set in the initialiser list, because the mean square coefficient
    // is derived from it.
    applyConfiguration (configuration);
    setDisplayTransformer (geometry);

    {
        const juce::ScopedLock sl (lock);
        warmUpLength = warmUpRemaining = warmUpSamples();
    }

    // A cheap test without the lock; the state may change before the lock is held, so it is
    // repeated below before the buffers are dereferenced.
    if (settings.frozen.load() && configuration.hasMatchingFrozenState())
    {
        const juce::ScopedLock cl (configuration.getLock());
        const juce::ScopedLock sl (lock);

        if (configuration.hasMatchingFrozenState())
        {
            copyBuffer (magnitudes, *configuration.getFrozenMagnitudes());
            copyBuffer (holdCurve, *configuration.getFrozenHold());
            copyBuffer (meanSquares, *configuration.getFrozenRms());
            // Marks the copied spectra as valid, so that keepRestoredSpectraIf leaves them alone
            // if their shape fits.
            dataPresent = true;
        }
    }
}

int SpectrumAnalyzerAbstract::warmUpSamples() const noexcept
{
    // An eighth of a second, for example 6000 samples at 48 kHz, but at least 50, so that fadeIn
    // never divides by a zero length.
    return juce::jmax (50, truncateToInt (sampleRate * 0.125));
}

void SpectrumAnalyzerAbstract::keepRestoredSpectraIf (int numChannels, int numBins, bool withMeanSquares)
{
    const auto hasShape = [numChannels, numBins] (const juce::AudioBuffer<float>& b)
    { return b.getNumChannels() == numChannels && b.getNumSamples() == numBins; };

    // Restored spectra survive only if channel and bin counts fit, including the mean squares when
    // these are wanted. Otherwise everything starts again from zeros in the requested shape, and
    // the hold curve is emptied with it.
    if (dataPresent && hasShape (magnitudes) && (! withMeanSquares || hasShape (meanSquares)))
        return;

    dataPresent = false;
    holdCurve.setSize (0, 0);
    magnitudes.setSize (numChannels, numBins);
    magnitudes.clear();
    meanSquares.setSize (withMeanSquares ? numChannels : 0, withMeanSquares ? numBins : 0);
    meanSquares.clear();
}

//==============================================================================
void SpectrumAnalyzerAbstract::applyConfiguration (const SpectrumAnalyzerConfiguration& configuration)
{
    // The configuration's lock first, as everywhere: the analyser lock is the innermost one.
    const juce::ScopedLock cl (configuration.getLock());
    const juce::ScopedLock sl (lock);
    auto& s = settings;

    s.frozen = configuration.getFrozen();
    s.numChannels = configuration.getNumInputChannels();
    s.smoothing = finiteOr (configuration.getSmoothing(), 0.0f);
    // Falls back to the plain smoothing, which must therefore be read first.
    s.smoothingAverage = finiteOr (configuration.getSmoothingAvg(), s.smoothing);
    s.displayMinDb =
        finiteOr (configuration.getDisplayMinDb(), SpectrumAnalyzerConfiguration::defaultDisplayMinDb);
    s.displayMaxDb =
        finiteOr (configuration.getDisplayMaxDb(), SpectrumAnalyzerConfiguration::defaultDisplayMaxDb);
    s.displayRangeDb = finiteOr ((double) s.displayMaxDb - (double) s.displayMinDb, 0.1f);
    // The range divides every level in buildPaths and buildSegments. The lower limit keeps that
    // division defined when the maximum is equal to or below the minimum.
    s.displayRangeDb = juce::jmax (s.displayRangeDb, 0.1f);
    s.gapSize = configuration.getGapSize();
    s.showContour = configuration.getShowContour();
    s.attackDbPerSecond = finiteOr (configuration.getAttackSpeed(), 0.0f);
    s.releaseDbPerSecond = finiteOr (configuration.getReleaseSpeed(), 18.0f);
    s.attackOn = s.attackDbPerSecond > 0.0f;
    s.releaseOn = s.releaseDbPerSecond > 0.0f;
    s.ballisticsOn = s.attackOn || s.releaseOn;
    s.holdOn = configuration.getHoldOn();
    s.holdSpeed = finiteOr (configuration.getHoldSpeed(), 2.0f);
    s.holdTime = finiteOr (configuration.getHoldTime(), 3.0f);
    // Mean squares are measured only in analyser mode 2, whatever the switch itself says.
    s.rmsOn = configuration.getRMSOn() && configuration.getAnalyzerMode() == 2;
    s.rmsIntegration = finiteOr (configuration.getRMSIntegration(), 6.0f);
    s.rmsSineWeighted = configuration.getRMSSinusWeighted();
    // The per-sample factor of a power that falls by rmsIntegration dB each second. With 6 dB, the
    // inner power gives 0.501, its square 0.251, and the root over 48000 samples about 0.99997.
    s.rmsCoefficient = (float) std::pow (std::pow (std::pow (10.0, -(double) s.rmsIntegration / 20.0), 2.0),
                                         1.0 / sampleRate);
    s.threeDEffect = (configuration.getThreeDEffectId() & 2) != 0;
    s.pinkNoiseFlat = configuration.getShowPinkNoiseAsFlatFrequencyResponse();
    s.compensationDbPerOctave = finiteOr (configuration.getFrequencyResponseCompensationPerOctave(), 0.0f);
    s.minPeakDistanceHalftones = finiteOr (configuration.getMinimumPeakDistanceInHalftones(), 5.0f);
    s.configuredPeakCount =
        juce::jlimit (0, maxPeakCount, configuration.getNumberOfPeakFrequenciesToDetect());
    // Only a starting value: analyze sets peakCount anew for each block from configuredPeakCount
    // and the selection.
    s.peakCount = s.configuredPeakCount;
    s.channelCombinerMode = configuration.getChannelCombinerMode();
    s.frequencyPeakHold = finiteOr (configuration.getFrequencyPeakHold(), 3.0f);
}

bool SpectrumAnalyzerAbstract::setDisplayTransformer (const DisplayTransformer& geometry)
{
    const juce::ScopedLock sl (lock);
    auto usable = geometry;
    // Negative sizes become 0 before the comparison, so the stored width can be used directly as a
    // buffer size and two negative sizes count as the same geometry.
    usable.width = juce::jmax (0, usable.width);
    usable.height = juce::jmax (0, usable.height);

    if (usable == displayTransformer)
        return false;

    displayTransformer = usable;
    return true;
}

void SpectrumAnalyzerAbstract::restartAnalysis()
{
    const juce::ScopedLock sl (lock);
    // The fade-in starts over together with the analysis, so the first block after a restart
    // begins at gain 0 again.
    warmUpLength = warmUpRemaining = warmUpSamples();
    resetAnalysis();
}

void SpectrumAnalyzerAbstract::copyBuffer (juce::AudioBuffer<float>& destination,
                                           const juce::AudioBuffer<float>& source)
{
    if (&destination == &source)
        return;

    destination.setSize (source.getNumChannels(), source.getNumSamples(), false, false, true);

    // The cleared flag is carried over instead of copying zeros, so the destination also reports
    // itself as cleared.
    if (source.hasBeenCleared())
    {
        if (! destination.hasBeenCleared())
            destination.clear();

        return;
    }

    for (int c = 0; c < source.getNumChannels(); ++c)
        destination.copyFrom (c, 0, source, c, 0, source.getNumSamples());

    destination.setNotClear();
}

//==============================================================================
SpectrumAnalyzerAbstract::Ballistics::Ballistics (const Settings& s, int blockLength, double rate)
    : settings (s)
{
    const auto factor = [blockLength, rate] (float dbPerSecond)
    {
        // Decibels per second become an amplitude factor for one block. For 18 dB per second and
        // 4800 samples at 48 kHz that is 1.8 dB, or 1.23, which gives a fall of about 0.81. The
        // limit keeps extreme speeds from producing infinity.
        const double value = std::pow (10.0, (double) blockLength * dbPerSecond / rate / 20.0);
        return (float) juce::jmin (value, (double) std::numeric_limits<float>::max());
    };

    if (settings.attackOn)
        rise = factor (settings.attackDbPerSecond);

    if (settings.releaseOn)
        fall = 1.0f / factor (settings.releaseDbPerSecond);
}

//==============================================================================
std::unique_ptr<SpectrumAnalyzerAbstract::Output>
SpectrumAnalyzerAbstract::analyze (juce::AudioBuffer<float>& block, bool selectionChanged,
                                   float selectionFrom, float selectionTo)
{
    // Starts empty, so the other overload allocates a new Output; one handed back without a result
    // is released here.
    std::unique_ptr<Output> storage;
    return analyze (block, selectionChanged, selectionFrom, selectionTo, storage);
}

std::unique_ptr<SpectrumAnalyzerAbstract::Output>
SpectrumAnalyzerAbstract::analyze (juce::AudioBuffer<float>& block, bool selectionChanged,
                                   float selectionFrom, float selectionTo, std::unique_ptr<Output>& storage)
{
    const juce::ScopedLock sl (lock);

    // The block must have the configured channel count. The test comes before storage is taken
    // over, so the caller's Output stays where it was.
    if (block.getNumChannels() != settings.numChannels)
        return {};

    auto result = storage != nullptr ? std::move (storage) : std::make_unique<Output>();
    result->reset();
    result->rangeMinDb = settings.displayMinDb;
    result->rangeMaxDb = settings.displayMaxDb;

    // Hands the Output back to the caller's storage, so that a block without a result does not
    // cost the next call an allocation.
    const auto noResult = [&storage, &result]
    {
        storage = std::move (result);
        return std::unique_ptr<Output>();
    };

    const int blockLength = block.getNumSamples();
    // The order matters: non-finite samples must be gone before the peak is measured, and the peak
    // must be taken before the fade-in lowers the samples. All three steps also run while frozen.
    sanitizeInput (block);
    measureInputPeak (block, *result);
    fadeIn (block, *result);

    // A configured count wins. With a count of 0, a selection still asks for two peaks, and
    // without a selection none are sought.
    settings.peakCount =
        settings.configuredPeakCount != 0 ? settings.configuredPeakCount : (selectionFrom > -1.0f ? 2 : 0);
    int selectionStart = -1, selectionEnd = -1;

    if (selectionFrom != -1.0f)
    {
        // Selection limits are fractions of the display width: 0.25 on a width of 800 is column
        // 200. The value -1 means no selection, and both columns then stay at -1.
        selectionStart = truncateToInt ((double) selectionFrom * displayTransformer.width);
        selectionEnd = truncateToInt ((double) selectionTo * displayTransformer.width);
    }

    result->width = displayTransformer.width;
    result->height = displayTransformer.height;

    const bool combined = combinesChannels (settings.channelCombinerMode);
    // A frozen analyser or an empty block skips the analysis but still maps the stored spectra
    // below.
    const bool analyses = ! settings.frozen.load() && blockLength > 0;

    if (analyses && ! analyzeBlock (block))
        return noResult();

    if (combined)
    {
        combineChannels (magnitudes, combinedMagnitudes);

        if (settings.rmsOn)
            combineChannels (meanSquares, combinedMeanSquares);
    }

    // From here on the mapping does not need to know whether it sees single channels or their
    // combination. Both references must point to buffers of the same mode, since curves are
    // matched by index.
    const auto& spectra = combined ? combinedMagnitudes : magnitudes;
    const auto& squares = combined && settings.rmsOn ? combinedMeanSquares : meanSquares;

    if (analyses)
    {
        if (settings.holdOn && spectra.getNumChannels() > 0)
            updateHold (spectra, blockLength);

        dataPresent = true;
    }

    // Each bin needs its log frequency. Spectra whose length differs from the frequency table, as
    // restored ones may have, cannot be mapped.
    if (binLogFrequencies.getNumSamples() != spectra.getNumSamples())
        return noResult();

    // A combination counts as one channel, but zero configured channels stay zero.
    result->channelCount = combined ? juce::jmin (settings.numChannels, 1) : settings.numChannels;

    const int numCurves = spectra.getNumChannels();
    const int width = displayTransformer.width;
    columnLevels.setSize (numCurves, width, false, false, true);
    columnScratch.setSize (numCurves, width, false, false, true);
    sizePeakLists (numCurves, selectionChanged);

    mapCurves (spectra, selectionStart, selectionEnd, blockLength, *result);

    if (settings.holdOn)
        mapHoldCurve (spectra.getNumSamples(), *result);

    if (settings.rmsOn)
        mapMeanSquareCurves (squares, spectra.getNumSamples(), *result);

    // The shapes read the column buffers filled above, and buildShadowLayers reads the segments
    // made just before it, so this order must stay.
    buildPaths (*result);
    buildSegments (*result);
    buildShadowLayers (*result);
    copyPeaks (*result);
    result->peaksPerChannel = settings.peakCount;
    return result;
}

void SpectrumAnalyzerAbstract::sanitizeInput (juce::AudioBuffer<float>& block) const noexcept
{
    // Besides saving time, this keeps the cleared flag, which getWritePointer would drop and which
    // the next two steps test.
    if (block.hasBeenCleared())
        return;

    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        auto* samples = block.getWritePointer (c);

        for (int k = 0; k < block.getNumSamples(); ++k)
            if (! std::isfinite (samples[k]))
                samples[k] = 0.0f;
    }
}

void SpectrumAnalyzerAbstract::measureInputPeak (const juce::AudioBuffer<float>& block,
                                                 Output& result) const noexcept
{
    if (block.hasBeenCleared())
        return;

    float peak = 0.0f;

    for (int c = 0; c < block.getNumChannels(); ++c)
        peak = std::max (peak, block.getMagnitude (c, 0, block.getNumSamples()));

    // Silence leaves the value from the reset in place, since the logarithm of 0 is minus
    // infinity. A peak of 0.5 gives about -6.02 dB.
    if (peak != 0.0f)
        result.inputPeakDb = 20.0f * std::log10 (peak);
}

void SpectrumAnalyzerAbstract::fadeIn (juce::AudioBuffer<float>& block, Output& result) noexcept
{
    if (warmUpRemaining < 1)
    {
        result.warmingUp = false;
        return;
    }

    // The ramp may end inside a block. With a length of 6000 and blocks of 4000, the first block
    // runs from 0 to 0.667; the second ramps its first 2000 samples towards 1 and leaves the rest
    // unchanged.
    const int n = juce::jmin (warmUpRemaining, block.getNumSamples());
    const float length = (float) warmUpLength;
    const float g0 = (float) (warmUpLength - warmUpRemaining) / length;
    const float g1 = (float) (warmUpLength - warmUpRemaining + n) / length;

    if (! block.hasBeenCleared())
    {
        // Equal gains occur with an empty block, where n is 0, so this test also protects the
        // division by n.
        if (g0 != g1)
        {
            const float step = (g1 - g0) / (float) n;

            for (int c = 0; c < block.getNumChannels(); ++c)
            {
                auto* samples = block.getWritePointer (c);

                // The last sample stays one step below g1, and the next block starts exactly at
                // g1, so the ramp continues without a repeated gain.
                for (int k = 0; k < n; ++k)
                    samples[k] *= g0 + (float) k * step;
            }
        }
        else if (g0 == 0.0f)
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.clear (c, 0, n);
        else if (g0 != 1.0f)
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.applyGain (c, 0, n, g0);
    }

    warmUpRemaining -= n;
    // The block that completes the ramp still counts as warming up; the flag turns false with the
    // next one.
    result.warmingUp = true;
}

void SpectrumAnalyzerAbstract::combineChannels (const juce::AudioBuffer<float>& source,
                                                juce::AudioBuffer<float>& destination) const
{
    const int numChannels = source.getNumChannels();
    const int numBins = source.getNumSamples();
    destination.setSize (1, numBins, false, false, true);
    auto* out = destination.getWritePointer (0);

    // Without channels there is no first sample to start from, so the single output curve is
    // filled with zeros.
    if (numChannels == 0)
    {
        std::fill (out, out + numBins, 0.0f);
        return;
    }

    const int mode = settings.channelCombinerMode;

    for (int k = 0; k < numBins; ++k)
    {
        // Starts with the first channel; the maximum additionally never goes below 0. Values of
        // 0.2 and 0.6 give 0.4 in mode 2, 0.6 in mode 3 and 0.2 in mode 4.
        float value = mode == 3 ? std::max (source.getSample (0, k), 0.0f) : source.getSample (0, k);

        for (int c = 1; c < numChannels; ++c)
        {
            const float v = source.getSample (c, k);
            value = mode == 4 ? std::min (value, v) : (mode == 3 ? std::max (value, v) : value + v);
        }

        out[k] = mode == 2 ? value / (float) numChannels : value;
    }
}

void SpectrumAnalyzerAbstract::updateHold (const juce::AudioBuffer<float>& spectra, int blockLength)
{
    const int numBins = spectra.getNumSamples();
    // Existing values are kept and new bins start at 0, because the curve must carry over from
    // block to block.
    holdCurve.setSize (1, numBins, true, true, true);
    holdCounters.resize ((size_t) numBins, 0);

    const float fall =
        std::pow (10.0f, (float) blockLength * (settings.holdSpeed / (float) sampleRate) / 20.0f);
    // One block is subtracted because the block that sets a peak already counts as held time. For
    // 3 seconds at 48 kHz and blocks of 4800 the limit is 139200, which the counter reaches after
    // 29 further blocks; the next one starts the fall.
    const auto holdLimit = (juce::int64) truncateToInt (sampleRate * settings.holdTime) - blockLength;
    auto* hold = holdCurve.getWritePointer (0);

    for (int k = 0; k < numBins; ++k)
    {
        // One hold curve serves all curves, so the loudest channel decides. The caller makes sure
        // that there is at least one.
        float loudest = spectra.getSample (0, k);

        for (int c = 1; c < spectra.getNumChannels(); ++c)
            loudest = std::max (loudest, spectra.getSample (c, k));

        auto& counter = holdCounters[(size_t) k];

        // Only a strictly louder value restarts the hold time; an equal one lets the counter run
        // on.
        if (loudest > hold[k])
        {
            hold[k] = loudest;
            counter = 0;
        }
        else if (counter < holdLimit)
        {
            counter += blockLength;
        }
        else
        {
            // The counter stays at its limit, so the bin falls with each further block until
            // something louder arrives.
            hold[k] /= fall;
        }
    }
}

void SpectrumAnalyzerAbstract::sizePeakLists (int numLists, bool empty)
{
    if (empty)
    {
        // A changed selection makes the old peaks meaningless, so both the lists per channel and
        // the shared working list are emptied.
        for (auto& list : channelPeakLists)
            list.clear();

        peakList.clear();
    }

    // New lists are empty, with a distance of one half tone.
    channelPeakLists.resize ((size_t) numLists);
}

float SpectrumAnalyzerAbstract::slopeDbPerLnHz() const noexcept
{
    // 3 dB per octave in ln frequency; pink noise falls by that much in bins of constant width.
    constexpr float threeDbPerOctave = 3.0f / ln2<float>;

    // Only bins of constant width need the 3 dB per octave here; for the others, pink noise is
    // already level.
    if (settings.pinkNoiseFlat)
        return hasConstantBinWidth() ? threeDbPerOctave : 0.0f;

    // The spectrum without constant bin width already contains 3 dB per octave, which is taken off
    // the requested compensation: 4.5 dB leaves 1.5 dB to add, and 3 dB leaves no tilt.
    const float builtIn = hasConstantBinWidth() ? 0.0f : 3.0f;
    return threeDbPerOctave * (settings.compensationDbPerOctave - builtIn) / 3.0f;
}

const float* SpectrumAnalyzerAbstract::tiltFactors (bool power)
{
    // Amplitudes and powers have separate tables, so asking for both kinds in one block does not
    // rebuild either. The returned pointer is valid until its table is resized.
    auto& table = power ? powerTilt : amplitudeTilt;
    const float slope = slopeDbPerLnHz();
    const int numBins = binLogFrequencies.getNumSamples();

    if (table.slope == slope && (int) table.factors.size() == numBins)
        return table.factors.data();

    // No tilt at 1 kHz. Kept within 10^+-30 so that no extreme compensation overflows a float.
    const double lnOneKilohertz = std::log (1000.0);
    const double decibelFactor = power ? 10.0 : 20.0;
    table.slope = slope;
    table.factors.resize ((size_t) numBins);

    for (int b = 0; b < numBins; ++b)
    {
        // With 3 dB per octave, a bin at 2 kHz is raised by 3 dB: a factor of about 1.41 for
        // amplitudes and 2.0 for powers.
        const double exponent = slope * (binLogFrequencies.getSample (0, b) - lnOneKilohertz) / decibelFactor;
        table.factors[(size_t) b] = (float) std::pow (10.0, juce::jlimit (-30.0, 30.0, exponent));
    }

    return table.factors.data();
}

SpectrumColumnMapping SpectrumAnalyzerAbstract::makeColumnMapping (int selectionStart, int selectionEnd,
                                                                   int blockLength) const
{
    SpectrumColumnMapping mapping;
    mapping.width = displayTransformer.width;
    mapping.lnFrom = displayTransformer.lnMinFrequency;
    mapping.lnTo = displayTransformer.lnMaxFrequency;
    mapping.lnNyquist = lnNyquist;
    mapping.smoothing = settings.smoothing;
    mapping.smoothingAverage = settings.smoothingAverage;
    mapping.peakCount = settings.peakCount;
    mapping.peakDistanceHalftones = settings.minPeakDistanceHalftones;
    mapping.peakHoldSeconds = settings.frequencyPeakHold;
    // The block's duration in seconds, for example 0.1 for 4800 samples at 48 kHz.
    mapping.elapsedSeconds = (float) (blockLength / sampleRate);
    mapping.selectionStart = selectionStart;
    mapping.selectionEnd = selectionEnd;
    return mapping;
}

void SpectrumAnalyzerAbstract::mapCurves (const juce::AudioBuffer<float>& spectra, int selectionStart,
                                          int selectionEnd, int blockLength, Output& result)
{
    auto mapping = makeColumnMapping (selectionStart, selectionEnd, blockLength);
    // The spectra hold amplitudes, hence the table with 20 dB per decade.
    mapping.tilt = tiltFactors (false);
    mapping.workingPeaks = &peakList;
    mapping.gapRecords = &gapRecords;
    mapping.gapSize = settings.gapSize;
    gapRecords.reserve ((size_t) juce::jmax (0, displayTransformer.width)); // at most one per column
    const auto* frequencies = binLogFrequencies.getReadPointer (0);

    for (int c = 0; c < spectra.getNumChannels(); ++c)
    {
        // Each curve has its own peak list, while the working list and the gap records are shared
        // and passed on from one curve to the next.
        mapping.channelPeaks = &channelPeakLists[(size_t) c];
        mapping.map (spectra.getReadPointer (c), frequencies, spectra.getNumSamples(), false,
                     columnLevels.getWritePointer (c), columnScratch.getWritePointer (c), result.maxLevelDb);
    }
}

void SpectrumAnalyzerAbstract::mapHoldCurve (int numBins, Output& result)
{
    const int width = displayTransformer.width;
    holdColumns.setSize (1, width, false, false, true);
    holdScratch.setSize (1, width, false, false, true);

    // The stored curve may be empty or of another length, for example after a restored state;
    // reading it with this bin count would then run past its end.
    if (holdCurve.getNumChannels() > 0 && holdCurve.getNumSamples() == numBins)
    {
        // No selection and no elapsed time, and the peak lists stay unset: peaks are sought in the
        // spectra alone.
        auto mapping = makeColumnMapping (-1, -1, 0);
        mapping.tilt = tiltFactors (false);
        mapping.map (holdCurve.getReadPointer (0), binLogFrequencies.getReadPointer (0), numBins, false,
                     holdColumns.getWritePointer (0), holdScratch.getWritePointer (0), result.maxLevelDb);
    }
    else if (! holdColumns.hasBeenCleared())
    {
        holdColumns.clear();
    }
}

void SpectrumAnalyzerAbstract::mapMeanSquareCurves (const juce::AudioBuffer<float>& spectra, int numBins,
                                                    Output& result)
{
    const int numCurves = columnLevels.getNumChannels();
    const int width = displayTransformer.width;
    rmsColumns.setSize (numCurves, width, false, false, true);
    rmsScratch.setSize (numCurves, width, false, false, true);

    if (spectra.getNumChannels() > 0 && spectra.getNumSamples() == numBins)
    {
        auto mapping = makeColumnMapping (-1, -1, 0);
        // Mean squares are powers, so their tilt uses 10 dB per decade.
        mapping.tilt = tiltFactors (true);

        // A sine's mean square is half its peak squared: sine weighting shows it at its peak.
        if (settings.rmsSineWeighted)
            mapping.offset += 3.0f;

        // The curve count comes from the spectra, so the smaller count protects both buffers.
        for (int c = 0; c < juce::jmin (numCurves, spectra.getNumChannels()); ++c)
            mapping.map (spectra.getReadPointer (c), binLogFrequencies.getReadPointer (0), numBins, true,
                         rmsColumns.getWritePointer (c), rmsScratch.getWritePointer (c), result.maxLevelDb);
    }
    else if (! rmsColumns.hasBeenCleared())
    {
        rmsColumns.clear();
    }
}

//==============================================================================
void SpectrumAnalyzerAbstract::buildPaths (Output& result) const
{
    const int width = displayTransformer.width;
    const float h = (float) displayTransformer.height;
    // Levels under the minimum are drawn 1 dB below it, which puts the line just outside the area.
    // With a minimum of -90, a range of 90 and a height of 300, -45 dB lies at 150 and anything
    // too quiet at about 303.
    const auto yOf = [this, h] (float level)
    { return h - (juce::jmax (level - settings.displayMinDb, -1.0f) / settings.displayRangeDb) * h; };

    const auto trace = [&] (juce::Path& path, const float* levels)
    {
        path.clear();

        // Without columns, levels[0] must not be read.
        if (width <= 0)
            return;

        // A path stores a marker and two coordinates for each point, hence three values per
        // column.
        path.preallocateSpace (3 * width);
        path.startNewSubPath (0.0f, yOf (levels[0]));

        for (int x = 1; x < width; ++x)
            path.lineTo ((float) x, yOf (levels[x]));
    };

    const int numCurves = columnLevels.getNumChannels();
    result.contours.resize (settings.showContour ? numCurves : 0);

    for (int c = 0; c < result.contours.size(); ++c)
        trace (result.contours.getReference (c), columnLevels.getReadPointer (c));

    if (settings.holdOn)
        trace (result.holdCurve, holdColumns.getReadPointer (0));

    result.rmsCurves.resize (settings.rmsOn ? numCurves : 0);

    for (int c = 0; c < result.rmsCurves.size(); ++c)
        trace (result.rmsCurves.getReference (c), rmsColumns.getReadPointer (c));
}

void SpectrumAnalyzerAbstract::buildSegments (Output& result)
{
    const int numCurves = columnLevels.getNumChannels();
    // Each set of channels is a bit mask and also the index of its list: with two curves, 1 and 2
    // are single channels and 3 is both.
    const int numSets = 1 << numCurves;
    const int width = displayTransformer.width;
    const float h = (float) displayTransformer.height;
    const bool merge = settings.smoothing == 0.0f && settings.smoothingAverage == 0.0f;

    result.segments.resize (numSets);
    pendingSegments.resize ((size_t) numSets);
    pendingSegmentUsed.assign ((size_t) numSets, 0);
    columnOrder.resize ((size_t) numCurves);

    // Unlike the paths, bars stop exactly at the lower edge.
    const auto yOf = [this, h] (float level)
    { return h - (juce::jmax (level - settings.displayMinDb, 0.0f) / settings.displayRangeDb) * h; };

    for (int x = 0; x < width; ++x)
    {
        for (int c = 0; c < numCurves; ++c)
            columnOrder[(size_t) c] = {columnLevels.getSample (c, x), 1 << c};

        if (numCurves >= 2)
            std::sort (columnOrder.begin(), columnOrder.end(),
                       [] (const auto& a, const auto& b) { return a.first > b.first; });

        // Going down from the loudest curve, each step adds a channel to the set. With -80 to 0 dB
        // on 400 pixels, channel 0 at -20 dB and channel 1 at -40 dB give set 1 from 100 to 200
        // and set 3 from 200 to the bottom.
        int channelSet = 0;

        for (int i = 0; i < numCurves; ++i)
        {
            channelSet += columnOrder[(size_t) i].second;
            const float top = yOf (columnOrder[(size_t) i].first);

            // The curves are sorted, so once one reaches the bottom the quieter ones have nothing
            // to show either. The negated comparison also catches NaN.
            if (! (top < h) || ! std::isfinite (top))
                break;

            const float bottom = i + 1 < numCurves ? yOf (columnOrder[(size_t) i + 1].first) : h;
            // One extra pixel of height makes each bar overlap the one below, so no seam appears
            // between them.
            addSegment (result, channelSet, {(float) x, top, 1.0f, bottom - top + 1.0f}, merge);
        }
    }

    // The last rectangle of each set is still pending at this point and would be missing without
    // this call.
    flushSegments (result);
}

void SpectrumAnalyzerAbstract::addSegment (Output& result, int channelSet, juce::Rectangle<float> rectangle,
                                           bool merge)
{
    auto& pending = pendingSegments[(size_t) channelSet];
    auto& used = pendingSegmentUsed[(size_t) channelSet];

    // Only a rectangle that continues the previous one of its set is merged into it, so that
    // merged bars cover exactly the columns they came from.
    if (merge && used != 0 && pending.getY() == rectangle.getY() &&
        pending.getHeight() == rectangle.getHeight() && pending.getRight() == rectangle.getX())
    {
        pending.setWidth (pending.getWidth() + rectangle.getWidth());
        return;
    }

    if (used != 0)
    {
        auto& list = result.segments.getReference (channelSet);
        // A set occurs at most once per column, since the mask grows with each step down, so the
        // width is enough room.
        list.ensureStorageAllocated (displayTransformer.width);
        list.addWithoutMerging (pending);
    }

    pending = rectangle;
    used = 1;
}

void SpectrumAnalyzerAbstract::flushSegments (Output& result)
{
    for (size_t set = 0; set < pendingSegments.size(); ++set)
    {
        if (pendingSegmentUsed[set] == 0)
            continue;

        auto& list = result.segments.getReference ((int) set);
        list.ensureStorageAllocated (displayTransformer.width);
        list.addWithoutMerging (pendingSegments[set]);
        pendingSegmentUsed[set] = 0;
    }
}

void SpectrumAnalyzerAbstract::buildShadowLayers (Output& result) const
{
    // Three strips of 1.5 pixels stack up without gaps above each bar: for a top at 100 they start
    // at 95.5, 97 and 98.5. There must be a distance for each layer.
    constexpr float distances[] = {4.5f, 3.0f, 1.5f};

    for (size_t layer = 0; layer < result.shadowLayers.size(); ++layer)
    {
        auto& lists = result.shadowLayers[layer];
        lists.resize (settings.threeDEffect ? result.segments.size() : 0);

        for (int set = 0; set < lists.size(); ++set)
        {
            auto& list = lists.getReference (set);
            const auto& segments = result.segments.getReference (set);
            list.ensureStorageAllocated (displayTransformer.width);

            for (const auto& r : segments)
                if (r.getWidth() > 0.0f)
                    list.addWithoutMerging ({r.getX(), r.getY() - distances[layer], r.getWidth(), 1.5f});
        }
    }
}

void SpectrumAnalyzerAbstract::copyPeaks (Output& result)
{
    result.peaks.resize ((int) channelPeakLists.size());

    for (size_t c = 0; c < channelPeakLists.size(); ++c)
    {
        auto& list = channelPeakLists[c];
        list.setChannel ((int) c);

        auto& peaks = result.peaks.getReference ((int) c);
        const auto& entries = list.getEntries();
        peaks.clearQuick();
        // The entries are copied, so the Output can be read after the lock is released while the
        // lists go on changing.
        peaks.addArray (entries.data(), (int) entries.size());
    }
}

} // namespace VantLib
