#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace VantLib
{

/** A multichannel FIR filter by uniformly partitioned FFT convolution that adds no block delay:
    every call transforms the partly filled current block, so each output sample is ready as soon
    as its input arrives. The only delay is the kernel's own.

    Blocks are B samples (the block size given, rounded up to a power of two) and the FFT is
    N = 4B samples for B <= 128, else 2B; each of the P kernel partitions covers N - B taps, and
    the last spectra of up to G blocks are kept in a ring. Calls of any length give the same
    output as one call over the same samples, up to rounding.

    The transforms run in single precision: a real signal of N samples goes through a complex
    juce::dsp::FFT of N / 2 points. The double kind converts on the way in and out. All storage
    is allocated at construction: process and reset never allocate.
*/
template <typename T>
class FrequencyDomainFIRFilter
{
public:
    /** Copies the taps and builds the spectra of the kernel partitions. Throws std::bad_alloc. */
    FrequencyDomainFIRFilter (const T* taps, int numTaps, int blockSize, int numChannels);

    /** Filters getNumChannels() channels (fewer if a block has fewer) from input into output over
        input's sample count; input and output may be the same block. */
    void process (const juce::dsp::AudioBlock<const T>& input,
                  const juce::dsp::AudioBlock<T>& output) noexcept;

    /** Clears all signal history, keeping the kernel. */
    void reset() noexcept;

    int getNumChannels() const noexcept { return numChannels; }
    int getPartitionBlockSize() const noexcept { return partitionBlockSize; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumPartitions() const noexcept { return numPartitions; }
    int getRingSize() const noexcept { return ringSize; }

private:
    using Complex = juce::dsp::Complex<float>;

    /** A half spectrum, bins 0 to N / 2, as all real parts followed by all imaginary parts. */
    float* ringSpectrum (int slot, int channel) noexcept;
    int spectrumSize() const noexcept { return 2 * numBins; }

    /** The half spectrum of N real samples. */
    void forwardTransform (const float* signal, float* spectrum) noexcept;

    /** The N real samples of a half spectrum; the result stays valid until the next transform. */
    const float* inverseTransform (const float* spectrum) noexcept;

    void multiplyAdd (float* sum, const float* x, const float* h) const noexcept;
    void processChannel (int channel, const T* input, T* output, int numSamples, int& ring,
                         int& fill) noexcept;

    const int numChannels;
    const int partitionBlockSize; // B
    const int fftSize;            // N
    const int numBins;            // N / 2 + 1
    const int numPartitions;      // P
    const int ringSize;           // G
    const int ringStride;         // G / P: blocks per partition

    juce::dsp::FFT fft;   // of N / 2 points
    int ringIndex = 0;    // slot of the block being filled
    int fillPosition = 0; // samples of that block already taken

    std::vector<Complex> twiddles;    // N / 2 + 1: exp (-2 pi i k / N)
    std::vector<float> inputBlocks;   // numChannels x N; the current block at [0, B), zeros after
    std::vector<Complex> transformed; // N / 2: a transform's output
    std::vector<Complex> packed;      // N / 2: the input of the inverse transform
    std::vector<float> spectrumSum;   // one half spectrum: partitionSum + X x H0
    std::vector<float> partitionSums; // numChannels half spectra: the older partitions' products
    std::vector<float> overlaps;      // numChannels x (N - B): output carried into later blocks
    std::vector<float> ring;          // G x numChannels half spectra of the last blocks
    std::vector<float> kernelSpectra; // P half spectra, shared by all channels

    JUCE_DECLARE_NON_COPYABLE (FrequencyDomainFIRFilter)
};

} // namespace VantLib
