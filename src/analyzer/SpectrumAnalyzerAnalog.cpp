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
constexpr int minWorkSamples = 16384;

using BandPassDesign = Dsp::Butterworth::Design::BandPass<SpectrumAnalyzerAnalog::maxFilterOrder>;
using HighPassDesign = Dsp::Butterworth::Design::HighPass_new<SpectrumAnalyzerAnalog::maxFilterOrder>;

template <class Design>
std::unique_ptr<Dsp::Filter> makeDesign (int numChannels)
{
    if (numChannels <= 8)
        return std::make_unique<Dsp::FilterDesign<Design, 8, Dsp::DirectFormII>>();

    return std::make_unique<Dsp::FilterDesign<Design, 16, Dsp::DirectFormII>>();
}

/** A designed band filter, or null when the limits are exceeded or the design fails (a filter
    without stages would pass everything and read as the whole signal). */
template <class Design>
std::unique_ptr<Dsp::Filter> makeBandFilter (int numChannels, double sampleRate, double frequency,
                                             double bandwidthHz, int order)
{
    if (order > SpectrumAnalyzerAnalog::maxFilterOrder ||
        numChannels > SpectrumAnalyzerAnalog::maxFilterChannels)
        return {};

    auto filter = makeDesign<Design> (numChannels);
    filter->findParamIndices();
    auto params = filter->getDefaultParams();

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

    return filter;
}

float largestMagnitude (const float* samples, int numSamples)
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}
} // namespace

SpectrumAnalyzerAnalog::SpectrumAnalyzerAnalog (const SpectrumAnalyzerConfiguration& configuration,
                                                const DisplayTransformer& geometry, double rate)
    : SpectrumAnalyzerAbstract (configuration, geometry, rate)
{
    buildBands (configuration);

    const int numBands = (int) bands.size();
    binLogFrequencies.setSize (1, numBands);

    for (int b = 0; b < numBands; ++b)
        binLogFrequencies.setSample (0, b, (float) bands[(size_t) b].lnCentre);

    keepRestoredSpectraIf (juce::jmax (0, settings.numChannels), numBands, true);
    workBuffer.ensureSize (juce::jmax (0, settings.numChannels), minWorkSamples);
}

void SpectrumAnalyzerAnalog::buildBands (const SpectrumAnalyzerConfiguration& configuration)
{
    const int bandsPerOctave =
        juce::jlimit (minBandsPerOctave, maxBandsPerOctave, configuration.getBandsPerOctave());
    const int order = configuration.getFilterSteepness();
    const int bandWidth = configuration.getBandWidth();
    const int widthDivisor = bandWidth >= 1 ? bandWidth : bandsPerOctave;
    const double halfWidth = ln2<double> / widthDivisor / 2.0;
    const double lnLowest = std::log (13.75);

    bands.reserve ((size_t) (20 * bandsPerOctave + 1));
    double highPassEdge = 0.0;

    for (int step = 0;; ++step)
    {
        const double lnCentre = lnLowest + (double) step / bandsPerOctave * ln2<double>;
        const double lnLower = lnCentre - halfWidth;
        const double lnUpper = lnCentre + halfWidth;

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
    band.filter = highPass ? makeBandFilter<HighPassDesign> (numChannels, sampleRate, lower, 0.0, order)
                           : makeBandFilter<BandPassDesign> (numChannels, sampleRate, (lower + upper) / 2.0,
                                                             upper - lower, order);
    bands.push_back (std::move (band));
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

    for (; band < bands.size() && bands[band].lnUpperEdge < lnMin; ++band)
        silenceBand (band);

    for (; band < bands.size() && bands[band].lnLowerEdge <= lnMax && bands[band].lnLowerEdge <= lnNyquist;
         ++band)
        analyzeBand (band, block, ballistics);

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
    auto work = block.hasBeenCleared()
                    ? workBuffer.getBlock (numChannels, numSamples)
                    : workBuffer.backup (block.getArrayOfReadPointers(), numChannels, numSamples);

    if (block.hasBeenCleared())
        work.clear();

    // Filters exist only for up to maxFilterChannels channels.
    std::array<float*, maxFilterChannels> channels{};

    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] = work.getChannelPointer ((size_t) c);

    filter->process (numSamples, numChannels, channels.data());

    const auto b = (int) band;
    const float coefficient = settings.rmsCoefficient;

    for (int c = 0; c < numChannels; ++c)
    {
        const float* samples = channels[(size_t) c];
        const float peak = largestMagnitude (samples, numSamples);
        magnitudes.setSample (c, b, ballistics.apply (peak, magnitudes.getSample (c, b)));

        if (settings.rmsOn)
        {
            float m = meanSquares.getSample (c, b);

            for (int k = 0; k < numSamples; ++k)
            {
                const float x2 = samples[k] * samples[k];
                m = (m - x2) * coefficient + x2;
            }

            meanSquares.setSample (c, b, m);
        }
    }
}

void SpectrumAnalyzerAnalog::silenceBand (size_t band)
{
    for (int c = 0; c < magnitudes.getNumChannels(); ++c)
        magnitudes.setSample (c, (int) band, 0.0f);
}

void SpectrumAnalyzerAnalog::resetAnalysis()
{
    for (auto& band : bands)
        if (band.filter != nullptr)
            band.filter->reset();
}

} // namespace VantLib
