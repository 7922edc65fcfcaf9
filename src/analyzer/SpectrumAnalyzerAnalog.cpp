/*
 * Turns blocks of samples into one level per frequency band with a bank of Butterworth filters.
 * The constructor lays out the bands once; analyzeBlock then filters the bands that overlap the
 * shown frequency range and zeroes the magnitudes of the rest. Two-channel blocks run up to four
 * bands at a time through a shared cascade routine, while other channel counts go through each
 * band's own filter object. Both paths end in storeBand, which updates the magnitudes and mean
 * squares of the base class. The lists bands and sideBySide share one index, and filter state
 * carries over from block to block until resetAnalysis.
 */
#include "analyzer/SpectrumAnalyzerAnalog.h"

#include "analyzer/NaturalLogOfTwo.h"
#include "dsp_filters/ButterworthDesigns.h"
#include "dsp_filters/FilterDesign.h"

#include <array>
#include <cmath>

namespace VantLib
{
namespace
{
// The constructor and analyzeBlock both ask for at least this many samples per channel, so blocks
// of up to 16384 samples lead to the same request every time.
constexpr int minWorkSamples = 16384;

using BandPassResponse = Dsp::Butterworth::Design::BandPass<SpectrumAnalyzerAnalog::maxFilterOrder>;
using HighPassResponse = Dsp::Butterworth::Design::HighPass_new<SpectrumAnalyzerAnalog::maxFilterOrder>;

/** A band filter with its coefficients computed, or null when they cannot be computed (a filter
    without stages would pass everything and read as the whole signal). Notes the cascade and the
    first two channels' states for running the band beside others. */
template <class Response, int Channels>
std::unique_ptr<Dsp::Filter> makeSizedBandFilter (Dsp::Cascade::SideBySide& sideBySide, double sampleRate,
                                                  double frequency, double bandwidthHz, int order)
{
    auto filter = std::make_unique<Dsp::FilterDesign<Response, Channels, Dsp::DirectFormII>>();
    filter->findParamIndices();
    auto params = filter->getDefaultParams();

    // An index below zero marks a parameter the design does not have; skipping it lets one list of
    // settings serve both the band-pass and the high-pass.
    const auto set = [&] (int id, double value)
    {
        if (filter->paramIndex[id] >= 0)
            params[filter->paramIndex[id]] = value;
    };

    set (Dsp::idSampleRate, sampleRate);
    set (Dsp::idFrequency, frequency);
    set (Dsp::idBandwidthHz, bandwidthHz);
    set (Dsp::idOrder, order);
    filter->setParams (params);

    if (filter->getPoleZeros().empty())
        return {};

    // These refer to parts of the heap object that the returned pointer owns, so they survive
    // moving that pointer into bands but not the destruction of the filter.
    sideBySide.cascade = &filter->getDesign().getCascade();
    sideBySide.states[0] = filter->getChannelStates (0);
    sideBySide.states[1] = filter->getChannelStates (1);
    return filter;
}

/** A band filter for the channels, or null when the limits are exceeded or its coefficients
    cannot be computed. */
template <class Response>
std::unique_ptr<Dsp::Filter> makeBandFilter (Dsp::Cascade::SideBySide& sideBySide, int numChannels,
                                             double sampleRate, double frequency, double bandwidthHz,
                                             int order)
{
    if (order > SpectrumAnalyzerAnalog::maxFilterOrder ||
        numChannels > SpectrumAnalyzerAnalog::maxFilterChannels)
        return {};

    // The channel capacity is a template argument, so there are two sizes: 2 channels get the
    // filter for 8, and 9 to 16 channels the larger one.
    if (numChannels <= 8)
        return makeSizedBandFilter<Response, 8> (sideBySide, sampleRate, frequency, bandwidthHz, order);

    return makeSizedBandFilter<Response, 16> (sideBySide, sampleRate, frequency, bandwidthHz, order);
}

float largestMagnitude (const float* samples, int numSamples)
{
    // The peak may lie on either side of zero: with a minimum of -0.8 and a maximum of 0.5 the
    // result is 0.8.
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}
} // namespace

SpectrumAnalyzerAnalog::SpectrumAnalyzerAnalog (const SpectrumAnalyzerConfiguration& configuration,
                                                const DisplayTransformer& geometry, double rate)
    : SpectrumAnalyzerAbstract (configuration, geometry, rate)
{
    // Must come first, because the number of bands sets the width of the frequency row and the
    // shape that restored spectra are checked against.
    buildBands (configuration);

    const int numBands = (int) bands.size();
    binLogFrequencies.setSize (1, numBands);

    for (int b = 0; b < numBands; ++b)
        binLogFrequencies.setSample (0, b, (float) bands[(size_t) b].lnCentre);

    keepRestoredSpectraIf (juce::jmax (0, settings.numChannels), numBands, true);
    workBuffer.ensureSize (juce::jmax (0, settings.numChannels), minWorkSamples);

    // Two channels for each of four bands, so 8 rows, needed where the mean squares read whole
    // band outputs.
    if (settings.numChannels == 2 && settings.rmsOn)
        bandOutputs.ensureSize (2 * bandsSideBySide, minWorkSamples);
}

void SpectrumAnalyzerAnalog::buildBands (const SpectrumAnalyzerConfiguration& configuration)
{
    const int bandsPerOctave =
        juce::jlimit (minBandsPerOctave, maxBandsPerOctave, configuration.getBandsPerOctave());
    const int order = configuration.getFilterSteepness();
    const int bandWidth = configuration.getBandWidth();
    // Width and spacing are separate settings: 3 bands per octave with a width of 1 gives
    // overlapping bands one octave wide, while a width below 1 makes neighbours meet edge to edge.
    const int widthDivisor = bandWidth >= 1 ? bandWidth : bandsPerOctave;
    // Edges are symmetric on the logarithmic scale. With a divisor of 3 this is a sixth of an
    // octave, so a band centred on 440 Hz runs from about 392 to 494 Hz.
    const double halfWidth = ln2<double> / widthDivisor / 2.0;
    const double lnLowest = std::log (13.75);

    bands.reserve ((size_t) (20 * bandsPerOctave + 1));
    sideBySide.reserve (bands.capacity());
    double highPassEdge = 0.0;

    for (int step = 0;; ++step)
    {
        // Computed from the step rather than by adding up, so rounding errors do not accumulate.
        // At 3 bands per octave, step 3 lands on 27.5 Hz.
        const double lnCentre = lnLowest + (double) step / bandsPerOctave * ln2<double>;
        const double lnLower = lnCentre - halfWidth;
        const double lnUpper = lnCentre + halfWidth;

        // The first band whose upper edge reaches Nyquist is not built; the high-pass takes over
        // from its lower edge. With 3 bands per octave and Nyquist at 24 kHz, step 32 (about 22351
        // Hz) would end near 25087 Hz, so the high-pass starts near 19912 Hz, where band 31 ends.
        if (step == 20 * bandsPerOctave || lnLower > lnNyquist || lnUpper >= lnNyquist)
        {
            highPassEdge = lnLower;
            break;
        }

        addBand (false, lnLower, lnUpper, lnCentre, order);
    }

    addBand (true, highPassEdge, lnNyquist, lnNyquist, order);
}

void SpectrumAnalyzerAnalog::addBand (bool highPass, double lnLower, double lnUpper, double lnCentre,
                                      int order)
{
    const double lower = std::exp (lnLower), upper = std::exp (lnUpper);
    const int numChannels = settings.numChannels;

    FilterBand band;
    band.lnLowerEdge = lnLower;
    band.lnUpperEdge = lnUpper;
    band.lnCentre = lnCentre;
    Dsp::Cascade::SideBySide fast;
    // The band-pass is given the arithmetic middle of its edges, not lnCentre: edges of 392 and
    // 494 Hz become a frequency of 443 Hz and a bandwidth of 102 Hz.
    band.filter = highPass
                      ? makeBandFilter<HighPassResponse> (fast, numChannels, sampleRate, lower, 0.0, order)
                      : makeBandFilter<BandPassResponse> (fast, numChannels, sampleRate,
                                                          (lower + upper) / 2.0, upper - lower, order);
    // Both lists grow together even when no filter could be made, since analyzeStereoBands looks
    // up the two with the same index.
    bands.push_back (std::move (band));
    sideBySide.push_back (fast);
}

bool SpectrumAnalyzerAnalog::analyzeBlock (juce::AudioBuffer<float>& block)
{
    const int numChannels = block.getNumChannels();

    if (numChannels != magnitudes.getNumChannels())
        return false;

    workBuffer.ensureSize (numChannels, juce::jmax (block.getNumSamples(), minWorkSamples));

    const Ballistics ballistics (settings, block.getNumSamples(), sampleRate);
    const double lnMin = displayTransformer.lnMinFrequency;
    const double lnMax = displayTransformer.lnMaxFrequency;
    size_t band = 0;

    // Bands are stored in rising frequency, so one pass splits them into hidden below, shown and
    // hidden above. Hidden bands are not filtered, which saves their whole cost.
    for (; band < bands.size() && bands[band].lnUpperEdge < lnMin; ++band)
        silenceBand (band);

    const size_t firstShown = band;

    while (band < bands.size() && bands[band].lnLowerEdge <= lnMax && bands[band].lnLowerEdge <= lnNyquist)
        ++band;

    if (numChannels == 2)
        analyzeStereoBands (firstShown, band, block, ballistics);
    else
        for (size_t b = firstShown; b < band; ++b)
            analyzeBand (b, block, ballistics);

    for (; band < bands.size(); ++band)
        silenceBand (band);

    return true;
}

void SpectrumAnalyzerAnalog::analyzeBand (size_t band, const juce::AudioBuffer<float>& block,
                                          const Ballistics& ballistics)
{
    auto* filter = bands[band].filter.get();

    if (filter == nullptr)
    {
        silenceBand (band);

        if (settings.rmsOn)
            for (int c = 0; c < meanSquares.getNumChannels(); ++c)
                meanSquares.setSample (c, (int) band, 0.0f);

        return;
    }

    const int numChannels = block.getNumChannels();
    const int numSamples = block.getNumSamples();
    // The filter overwrites the samples it is given, so each band gets a fresh copy and the block
    // stays intact for the next band.
    auto work = block.hasBeenCleared()
                    ? workBuffer.getBlock (numChannels, numSamples)
                    : workBuffer.backup (block.getArrayOfReadPointers(), numChannels, numSamples);

    // The scratch space may still hold the previous band's output. The filter runs on the zeros as
    // well, so that its ringing can die away.
    if (block.hasBeenCleared())
        work.clear();

    // Filters exist only for up to maxFilterChannels channels.
    std::array<float*, maxFilterChannels> channels{};

    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] = work.getChannelPointer ((size_t) c);

    filter->process (numSamples, numChannels, channels.data());
    measureBand (band, channels.data(), numChannels, numSamples, ballistics);
}

void SpectrumAnalyzerAnalog::analyzeStereoBands (size_t first, size_t end,
                                                 const juce::AudioBuffer<float>& block,
                                                 const Ballistics& ballistics)
{
    const int numSamples = block.getNumSamples();
    const float* input[2];

    if (block.hasBeenCleared())
    {
        auto zeros = workBuffer.getBlock (2, numSamples);
        zeros.clear();
        input[0] = zeros.getChannelPointer (0);
        input[1] = zeros.getChannelPointer (1);
    }
    else
    {
        input[0] = block.getReadPointer (0);
        input[1] = block.getReadPointer (1);
    }

    // The outputs are kept only for the mean squares.
    const bool keepOutputs = settings.rmsOn;
    juce::dsp::AudioBlock<float> outputs;

    if (keepOutputs)
        outputs = bandOutputs.getBlock (2 * bandsSideBySide, numSamples);

    // Up to four bands at a time run side by side.
    for (size_t band = first; band < end;)
    {
        std::array<Dsp::Cascade::SideBySide, bandsSideBySide> run;
        std::array<size_t, bandsSideBySide> runBands{};
        int runLength = 0;

        for (; band < end && runLength < bandsSideBySide; ++band)
        {
            if (sideBySide[band].cascade == nullptr)
            {
                // A missing cascade means a missing filter, so this call just zeroes the band. It
                // returns before using workBuffer, which may hold the zeros that input points to.
                analyzeBand (band, block, ballistics);
                continue;
            }

            auto& next = run[(size_t) runLength];
            // A copy, so the output pointers set below stay out of the stored entry. If the second
            // of six shown bands has no filter, the runs hold bands 0, 2, 3, 4 and then 5.
            next = sideBySide[band];

            if (keepOutputs)
            {
                // Slot 0 writes to rows 0 and 1, slot 3 to rows 6 and 7.
                next.outputs[0] = outputs.getChannelPointer ((size_t) (2 * runLength));
                next.outputs[1] = outputs.getChannelPointer ((size_t) (2 * runLength + 1));
            }

            runBands[(size_t) runLength++] = band;
        }

        Dsp::Cascade::processSideBySide (run.data(), runLength, input[0], input[1], numSamples);

        for (int i = 0; i < runLength; ++i)
        {
            const auto& done = run[(size_t) i];
            // The output pointers are set just when the mean squares are on, the same condition
            // under which storeBand reads them.
            storeBand (runBands[(size_t) i], done.peaks, done.outputs, 2, numSamples, ballistics);
        }
    }
}

void SpectrumAnalyzerAnalog::measureBand (size_t band, const float* const* outputs, int numChannels,
                                          int numSamples, const Ballistics& ballistics)
{
    std::array<float, maxFilterChannels> peaks{};

    for (int c = 0; c < numChannels; ++c)
        peaks[(size_t) c] = largestMagnitude (outputs[c], numSamples);

    storeBand (band, peaks.data(), outputs, numChannels, numSamples, ballistics);
}

void SpectrumAnalyzerAnalog::storeBand (size_t band, const float* peaks, const float* const* outputs,
                                        int numChannels, int numSamples, const Ballistics& ballistics)
{
    const auto b = (int) band;
    const float coefficient = settings.rmsCoefficient;

    for (int c = 0; c < numChannels; ++c)
    {
        magnitudes.setSample (c, b, ballistics.apply (peaks[c], magnitudes.getSample (c, b)));

        if (settings.rmsOn)
        {
            const float* samples = outputs[c];
            float m = meanSquares.getSample (c, b);

            for (int k = 0; k < numSamples; ++k)
            {
                const float x2 = samples[k] * samples[k];
                // Moves m towards the new square by the share (1 - coefficient). With 0.9 and a
                // steady square of 1, m goes from 0 to 0.1 and then 0.19.
                m = (m - x2) * coefficient + x2;
            }

            meanSquares.setSample (c, b, m);
        }
    }
}

void SpectrumAnalyzerAnalog::silenceBand (size_t band)
{
    // Mean squares and filter state are left alone here; analyzeBand clears the mean squares
    // itself for a band without a filter.
    for (int c = 0; c < magnitudes.getNumChannels(); ++c)
        magnitudes.setSample (c, (int) band, 0.0f);
}

void SpectrumAnalyzerAnalog::resetAnalysis()
{
    // Clears the filters' memory but leaves the stored magnitudes and mean squares as they are.
    for (auto& band : bands)
        if (band.filter != nullptr)
            band.filter->reset();
}

} // namespace VantLib
