#pragma once

#include "analyzer/SpectrumAnalyzerAbstract.h"
#include "core/AudioBufferBackup.h"
#include "dsp_filters/Cascade.h"
#include "dsp_filters/Filter.h"

#include <memory>
#include <vector>

namespace VantLib
{

/** The filter-bank analyser: Butterworth band-passes spaced a fraction of an octave apart from
    13.75 Hz up to the last band below Nyquist, closed by one high-pass band; each band's magnitude
    is the block peak of its output, with an optional running mean square.

    "BandsPerOctave" is limited to 1..48 whatever the settings hold. A band gets no filter (and
    reads 0) when its order is above 50, when more than 16 channels are analysed or when its
    coefficients cannot be computed.
*/
class SpectrumAnalyzerAnalog : public SpectrumAnalyzerAbstract
{
public:
    static constexpr int minBandsPerOctave = 1;
    static constexpr int maxBandsPerOctave = 48;
    static constexpr int maxFilterOrder = 50;
    static constexpr int maxFilterChannels = 16;

    struct FilterBand
    {
        std::unique_ptr<Dsp::Filter> filter; ///< null: the band reads 0
        double lnLowerEdge = 0.0;
        double lnUpperEdge = 0.0;
        double lnCentre = 0.0;
    };

    SpectrumAnalyzerAnalog (const SpectrumAnalyzerConfiguration& configuration,
                            const DisplayTransformer& geometry, double sampleRate);

    int getBinCountForOneAnalysis() const override { return 1; }
    bool hasConstantBinWidth() const override { return false; }
    bool analyzeBlock (juce::AudioBuffer<float>& block) override;
    void resetAnalysis() override;

    const std::vector<FilterBand>& getBands() const noexcept { return bands; }

private:
    void buildBands (const SpectrumAnalyzerConfiguration& configuration);
    void addBand (bool highPass, double lnLower, double lnUpper, double lnCentre, int order);
    void analyzeBand (size_t band, const juce::AudioBuffer<float>& block, const Ballistics& ballistics);
    void analyzeStereoBands (size_t first, size_t end, const juce::AudioBuffer<float>& block,
                             const Ballistics& ballistics);
    void measureBand (size_t band, const float* const* outputs, int numChannels, int numSamples,
                      const Ballistics& ballistics);
    void storeBand (size_t band, const float* peaks, const float* const* outputs, int numChannels,
                    int numSamples, const Ballistics& ballistics);
    void silenceBand (size_t band);

    static constexpr int bandsSideBySide = 4;

    AudioBufferBackup<float> workBuffer;
    std::vector<FilterBand> bands;

    // For running two channels of several bands at once: per band its cascade and the states of
    // its first two channels (no cascade where the band has no filter).
    std::vector<Dsp::Cascade::SideBySide> sideBySide;
    AudioBufferBackup<float> bandOutputs;
};

} // namespace VantLib
