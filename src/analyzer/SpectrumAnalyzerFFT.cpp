/*
 * Turns blocks of audio into one smoothed magnitude per frequency bin. Each block is appended to a
 * per-channel history of one transform length, which is then windowed, packed two channels to a
 * complex transform, separated again by symmetry and passed through the ballistics. The
 * constructor sizes every buffer and prepares the window and transform tables, so analyzeBlock
 * only fills existing storage. The magnitudes carry over from one block to the next, because each
 * new value is computed from the previous one.
 */
#include "analyzer/SpectrumAnalyzerFFT.h"

#include <cmath>
#include <cstring>

namespace VantLib
{

const AudioWindow& SpectrumAnalyzerFFT::windowForSetting (int fftWindow)
{
    // Codes 11 to 13 pass through and everything else becomes 1: 12 stays 12, while 0 and 14 both
    // give 1.
    constexpr int blackmanHarris = 11, hamming = 13, blackman = 1;
    return windowForCode (fftWindow >= blackmanHarris && fftWindow <= hamming ? fftWindow : blackman);
}

// fftLength is computed from the limited exponent, so fftSizeExponent has to stay declared before
// it in the class. A setting of 20 is limited to 16 and gives 65536 samples.
SpectrumAnalyzerFFT::SpectrumAnalyzerFFT (const SpectrumAnalyzerConfiguration& configuration,
                                          const DisplayTransformer& geometry, double rate)
    : SpectrumAnalyzerAbstract (configuration, geometry, rate)
    , window (&windowForSetting (configuration.getFFTWindow()))
    , fftSizeExponent (
          juce::jlimit (minFFTSizePowerOfTwo, maxFFTSizePowerOfTwo, configuration.getFFTSizePowerOfTwo()))
    , fftLength (1 << fftSizeExponent)
{
    const int numChannels = juce::jmax (0, settings.numChannels);

    history.setSize (numChannels, fftLength);
    history.clear();

    windowTable.setSize (1, fftLength);
    // Filled with ones first, because applyTo works on what the buffer holds; the table then
    // contains the window's own factors.
    juce::FloatVectorOperations::fill (windowTable.getWritePointer (0), 1.0f, fftLength);
    window->applyTo (windowTable);

    // Two channels share one complex transform.
    spectrumWork.setSize ((numChannels + 1) / 2, 2 * fftLength);
    spectrumWork.clear();

    keepRestoredSpectraIf (numChannels, fftLength / 2, false);

    fftWork.memory = &fftMemory;
    // Counted in floats, real and imaginary parts alternating, hence twice the sample count. For
    // 256 samples n is 512 and the tables are made for 128.
    fftWork.n = 2 * fftLength;
    TOVICONVOLUTION4::createFFT (fftWork);
    TOVICONVOLUTION4::makeFFTTables (fftWork.n / 4, fftWork.ip, fftWork.w);

    buildLogFrequencyTable();
}

SpectrumAnalyzerFFT::~SpectrumAnalyzerFFT()
{
    // Runs while fftMemory, which fftWork points to, is still alive: members are destroyed only
    // after this body.
    TOVICONVOLUTION4::destroyFFT (fftWork);
}

void SpectrumAnalyzerFFT::buildLogFrequencyTable()
{
    // Entry i - 1 is the natural logarithm of i / numBins times half the sample rate. With 128
    // bins at 48 kHz the first entry is ln 187.5, about 5.23, and the last is ln 24000, about
    // 10.09. The table is kept when both bin count and rate still match.
    const int numBins = fftLength / 2;

    if (binLogFrequencies.getNumSamples() == numBins && tableSampleRate == sampleRate)
        return;

    tableSampleRate = sampleRate;
    binLogFrequencies.setSize (1, numBins);
    auto* table = binLogFrequencies.getWritePointer (0);

    // Entry k holds bin k + 1: bin 0 (DC) is not shown.
    for (int i = 1; i <= numBins; ++i)
        table[i - 1] = (float) std::log ((double) i / numBins * sampleRate / 2.0);
}

// Shifts the history left by the block's length and puts the new samples at its end. With 1024
// samples of history and a block of 256, 768 are kept, moved from index 256 to 0, and the block
// lands at 768. An empty block changes nothing.
void SpectrumAnalyzerFFT::updateHistory (const juce::AudioBuffer<float>& block)
{
    const int length = block.getNumSamples();

    for (int c = 0; c < history.getNumChannels(); ++c)
    {
        auto* samples = history.getWritePointer (c);

        // A block longer than the transform gives its first samples, not its last.
        const int kept = juce::jmax (0, fftLength - length);
        const int added = fftLength - kept;
        // The two ranges overlap whenever more than half of the history is kept, so memcpy would
        // not do here.
        std::memmove (samples, samples + (fftLength - kept), (size_t) kept * sizeof (float));

        if (block.hasBeenCleared())
            juce::FloatVectorOperations::clear (samples + kept, added);
        else
            juce::FloatVectorOperations::copy (samples + kept, block.getReadPointer (c), added);
    }
}

bool SpectrumAnalyzerFFT::analyzeBlock (juce::AudioBuffer<float>& block)
{
    const int numChannels = block.getNumChannels();

    // Checked before the history is touched: the loops below index history and magnitudes by the
    // block's channels.
    if (numChannels != history.getNumChannels() || numChannels != magnitudes.getNumChannels())
        return false;

    updateHistory (block);

    const Ballistics ballistics (settings, block.getNumSamples(), sampleRate);
    const float scale = 2.0f / (float) fftLength * window->getAmplitudeCorrection();
    const int n = fftLength;

    for (int pair = 0; pair < spectrumWork.getNumChannels(); ++pair)
    {
        // With three channels, pair 0 carries channels 0 and 1, and pair 1 carries channel 2 alone
        // with zero imaginary parts.
        const int first = 2 * pair;
        const bool hasSecond = first + 1 < numChannels;
        const float* re = history.getReadPointer (first);
        const float* im = hasSecond ? history.getReadPointer (first + 1) : nullptr;
        const float* w = windowTable.getReadPointer (0);
        auto* z = spectrumWork.getWritePointer (pair);

        // Windowed on the way into the transform: channel 2j as the real, 2j + 1 as the imaginary parts.
        if (im != nullptr)
        {
            for (int k = 0; k < n; ++k)
            {
                z[2 * k] = re[k] * w[k];
                z[2 * k + 1] = im[k] * w[k];
            }
        }
        else
        {
            for (int k = 0; k < n; ++k)
            {
                z[2 * k] = re[k] * w[k];
                z[2 * k + 1] = 0.0f;
            }
        }

        TOVICONVOLUTION4::complexForwardFFT (2 * n, z, fftWork.ip, fftWork.ip[0], fftWork.w);

        // Z = X + iY for real x and y: X[k] = (Z[k] + conj Z[n - k]) / 2, Y[k] = (Z[k] - conj Z[n - k]) / 2i.
        auto* firstMagnitudes = magnitudes.getWritePointer (first);
        auto* secondMagnitudes = hasSecond ? magnitudes.getWritePointer (first + 1) : nullptr;

        // Starts at 1 to match the frequency table. At k = n / 2 the mirrored bin is the bin
        // itself, so the separation still holds there.
        for (int k = 1; k <= n / 2; ++k)
        {
            const float zr = z[2 * k], zi = z[2 * k + 1];
            const float cr = z[2 * (n - k)], ci = -z[2 * (n - k) + 1];
            const float xr = zr + cr, xi = zi + ci;
            const float x = 0.5f * std::sqrt (xr * xr + xi * xi);
            firstMagnitudes[k - 1] = ballistics.apply (scale * x, firstMagnitudes[k - 1]);

            if (secondMagnitudes != nullptr)
            {
                // Dividing by 2i only turns the phase, so half the length of the difference is
                // enough. For Z[k] = 3 + i and a mirrored conjugate of 1 + i, the sum 4 + 2i gives
                // x = 2.24 and the difference 2 gives y = 1.
                const float yr = zr - cr, yi = zi - ci;
                const float y = 0.5f * std::sqrt (yr * yr + yi * yi);
                secondMagnitudes[k - 1] = ballistics.apply (scale * y, secondMagnitudes[k - 1]);
            }
        }
    }

    return true;
}

void SpectrumAnalyzerFFT::resetAnalysis()
{
    // updateHistory drops the cleared flag through getWritePointer, so repeated resets without
    // input in between do no work.
    if (! history.hasBeenCleared())
        history.clear();
}

} // namespace VantLib
