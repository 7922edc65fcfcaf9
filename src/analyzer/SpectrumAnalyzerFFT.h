#pragma once

#include "analyzer/LogFrequencyTableFFT.h"
#include "analyzer/SpectrumAnalyzerAbstract.h"
#include "convolution/EngineFFT.h"
#include "convolution/MemoryManager.h"
#include "windows/AnalysisWindows.h"

namespace VantLib
{

/** The FFT analyser: keeps the newest 2^P samples of every channel, windows them and transforms
    two channels with one complex FFT of the engine; one magnitude per bin, scaled so that a
    full-scale sine centred on a bin reads 1.0.

    P is "FFTSizePowerOfTwo" limited to 8..16, whatever the settings hold; the window is chosen by
    "FFTWindow" (11 Blackman-Harris, 12 Hann, 13 Hamming, anything else Blackman).
*/
class SpectrumAnalyzerFFT : public SpectrumAnalyzerAbstract, private LogFrequencyTableFFT
{
public:
    static constexpr int minFFTSizePowerOfTwo = 8;
    static constexpr int maxFFTSizePowerOfTwo = 16;

    SpectrumAnalyzerFFT (const SpectrumAnalyzerConfiguration& configuration,
                         const DisplayTransformer& geometry, double sampleRate);
    ~SpectrumAnalyzerFFT() override;

    int getBinCountForOneAnalysis() const override { return fftLength; }
    bool hasConstantBinWidth() const override { return true; }
    bool analyzeBlock (juce::AudioBuffer<float>& block) override;
    void resetAnalysis() override;

    /** The window of an "FFTWindow" value. */
    static const AudioWindow& windowForSetting (int fftWindow);

    const AudioWindow& getWindow() const noexcept { return *window; }
    int getFFTSizeExponent() const noexcept { return fftSizeExponent; }

private:
    void updateHistory (const juce::AudioBuffer<float>& block);
    void buildLogFrequencyTable();

    const AudioWindow* window;
    const int fftSizeExponent;
    const int fftLength;
    juce::AudioBuffer<float> history, windowTable, spectrumWork;
    TOVICONVOLUTION4::MemoryManager fftMemory;
    TOVICONVOLUTION4::FFTWork fftWork;
};

} // namespace VantLib
