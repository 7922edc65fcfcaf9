/*
 * Convolves audio with a long FIR kernel in the frequency domain, without adding latency. The
 * constructor cuts the taps into partitions and stores each one's spectrum; process then runs the
 * channels one after another through processChannel, which keeps past input spectra in a ring,
 * multiplies them with the matching kernel partitions and adds the tail left by earlier blocks.
 * The ring index and fill position are common to all channels, as are the scratch buffers for
 * transforms and sums, so one object can handle only one process call at a time. Arithmetic is in
 * float, even for double samples.
 */
#include "framework/oversampling/FrequencyDomainFIRFilter.h"

#include <algorithm>

namespace VantLib
{
namespace
{
// Rounds up to a power of two, which the FFT needs: 100 gives 128, 128 stays 128, and zero or
// negative sizes give 1.
int partitionBlockSizeFor (int blockSize) noexcept
{
    int size = 1;

    while (size < blockSize)
        size <<= 1;

    return size;
}

// Short blocks get an FFT of four blocks, so each partition covers three of them and the number
// of transforms per kernel tap stays low.
int fftSizeFor (int partitionBlockSize) noexcept
{
    // This threshold must match the one in blocksPerPartition, because the FFT length minus one
    // block has to equal that many blocks: 64 gives 256 and 3 * 64 = 192, while 256 gives 512 and
    // 1 * 256.
    return partitionBlockSize <= 128 ? 4 * partitionBlockSize : 2 * partitionBlockSize;
}

int blocksPerPartition (int partitionBlockSize) noexcept
{
    return partitionBlockSize <= 128 ? 3 : 1;
}
} // namespace

// With blocks of 64 and 500 taps the FFT is 256 long, a partition holds 192 taps, and 500 / 192 +
// 1 makes 3 partitions over a ring of 9 slots. The + 1 covers the remainder and keeps at least one
// partition for an empty kernel; when the taps divide evenly, the last partition is simply all
// zeros.
template <typename T>
FrequencyDomainFIRFilter<T>::FrequencyDomainFIRFilter (const T* taps, int numTaps, int blockSize,
                                                       int numChannelsToUse)
    : numChannels (std::max (0, numChannelsToUse))
    , partitionBlockSize (partitionBlockSizeFor (blockSize))
    , fftSize (fftSizeFor (partitionBlockSize))
    , numBins (fftSize / 2 + 1)
    , numPartitions (std::max (0, numTaps) / (fftSize - partitionBlockSize) + 1)
    , ringSize (blocksPerPartition (partitionBlockSize) * numPartitions)
    , ringStride (blocksPerPartition (partitionBlockSize))
    , fft (juce::findHighestSetBit ((juce::uint32) fftSize))
    , inputBlocks ((size_t) (numChannels * fftSize))
    , transformed ((size_t) fftSize)
    , fullSpectrum ((size_t) fftSize)
    , spectrumSum ((size_t) spectrumSize())
    , partitionSums ((size_t) (numChannels * spectrumSize()))
    , overlaps ((size_t) (numChannels * (fftSize - partitionBlockSize)))
    , ring ((size_t) (ringSize * numChannels * spectrumSize()))
    , kernelSpectra ((size_t) (numPartitions * spectrumSize()))
{
    // One block plus one partition of this length convolve to at most fftSize - 1 samples, so the
    // circular convolution of the FFT never wraps around onto itself.
    const int partitionLength = fftSize - partitionBlockSize;

    for (int p = 0; p < numPartitions; ++p)
    {
        // Clearing first gives the last, shorter partition its zero padding instead of taps from
        // the one before.
        std::fill (fullSpectrum.begin(), fullSpectrum.end(), Complex{});
        const int first = p * partitionLength;
        const int end = std::min (numTaps, first + partitionLength);

        for (int i = first; i < end; ++i)
            fullSpectrum[(size_t) (i - first)] = Complex (static_cast<float> (taps[i]), 0.0f);

        forwardTransform (fullSpectrum.data(), kernelSpectra.data() + p * spectrumSize());
    }

    reset();
}

template <typename T>
float* FrequencyDomainFIRFilter<T>::ringSpectrum (int slot, int channel) noexcept
{
    return ring.data() + (slot * numChannels + channel) * spectrumSize();
}

template <typename T>
void FrequencyDomainFIRFilter<T>::forwardTransform (const Complex* signal, float* spectrum) noexcept
{
    // The result lands in the shared scratch buffer, so anything still needed from an earlier
    // transform must be read before this call. Only the lower half is kept, real parts first and
    // then imaginary parts, since real input makes the rest redundant.
    fft.perform (signal, transformed.data(), false);
    float* re = spectrum;
    float* im = spectrum + numBins;

    for (int k = 0; k < numBins; ++k)
    {
        re[k] = transformed[(size_t) k].real();
        im[k] = transformed[(size_t) k].imag();
    }
}

template <typename T>
void FrequencyDomainFIRFilter<T>::inverseTransform (const float* spectrum) noexcept
{
    const float* re = spectrum;
    const float* im = spectrum + numBins;

    // The spectrum of a real signal: bins 0 and N / 2 are real, the upper half mirrors the lower.
    fullSpectrum[0] = Complex (re[0], 0.0f);
    fullSpectrum[(size_t) (numBins - 1)] = Complex (re[numBins - 1], 0.0f);

    for (int k = 1; k < numBins - 1; ++k)
    {
        fullSpectrum[(size_t) k] = Complex (re[k], im[k]);
        fullSpectrum[(size_t) (fftSize - k)] = Complex (re[k], -im[k]);
    }

    fft.perform (fullSpectrum.data(), transformed.data(), true);
}

// Complex multiplication on the split layout. It accumulates, so the caller must clear or seed the
// sum beforehand.
template <typename T>
void FrequencyDomainFIRFilter<T>::multiplyAdd (float* sum, const float* x, const float* h) const noexcept
{
    float* sumRe = sum;
    float* sumIm = sum + numBins;
    const float* xRe = x;
    const float* xIm = x + numBins;
    const float* hRe = h;
    const float* hIm = h + numBins;

    for (int k = 0; k < numBins; ++k)
    {
        sumRe[k] += xRe[k] * hRe[k] - xIm[k] * hIm[k];
        sumIm[k] += xRe[k] * hIm[k] + xIm[k] * hRe[k];
    }
}

// Works through the input in pieces that end at block boundaries. A partly filled block is
// transformed again on each call with zeros in place of the samples to come; as the filter is
// causal, the outputs up to the newest sample are already final. The caller's slot and fill are
// advanced on return.
template <typename T>
void FrequencyDomainFIRFilter<T>::processChannel (int channel, const T* input, T* output, int numSamples,
                                                  int& slot, int& fill) noexcept
{
    const int blockSize = partitionBlockSize;
    Complex* block = inputBlocks.data() + channel * fftSize;
    float* partitionSum = partitionSums.data() + channel * spectrumSize();
    float* overlap = overlaps.data() + channel * (fftSize - blockSize);

    for (int m = 0; m < numSamples;)
    {
        // With blocks of 64, fill at 50 and 100 samples to process, the pieces are 14, 64 and 22
        // samples long, leaving fill at 22.
        const int k = std::min (blockSize - fill, numSamples - m);

        for (int i = 0; i < k; ++i)
            block[fill + i] = Complex (static_cast<float> (input[m + i]), 0.0f);

        // The slot is overwritten each time the block grows, so once the block is full it holds
        // the complete spectrum for later partitions to use.
        float* x = ringSpectrum (slot, channel);
        forwardTransform (block, x);

        // The older blocks' products change only when a new block starts.
        if (fill == 0)
        {
            std::fill (partitionSum, partitionSum + spectrumSize(), 0.0f);

            // Partition q starts q * ringStride blocks late, and older blocks sit at higher slots.
            // With 9 slots and a stride of 3, slot 8 pairs partition 1 with slot 11 % 9 = 2,
            // written three blocks ago.
            for (int q = 1; q < numPartitions; ++q)
                multiplyAdd (partitionSum, ringSpectrum ((slot + q * ringStride) % ringSize, channel),
                             kernelSpectra.data() + q * spectrumSize());
        }

        // The stored sum is copied rather than added to, because later pieces of the same block
        // need it unchanged.
        std::copy (partitionSum, partitionSum + spectrumSize(), spectrumSum.data());
        multiplyAdd (spectrumSum.data(), x, kernelSpectra.data());
        inverseTransform (spectrumSum.data());

        // The piece's input was copied into the block before this write, so input and output may
        // be the same buffer.
        for (int i = 0; i < k; ++i)
            output[m + i] = static_cast<T> (transformed[(size_t) (fill + i)].real() + overlap[fill + i]);

        if (fill + k == blockSize)
        {
            // The unfilled part of a block must read as zeros for the next partial transforms.
            std::fill (block, block + blockSize, Complex{});
            const int carried = fftSize - 2 * blockSize;

            // Moves the tail one block forward and adds the new one. The FFT of four blocks keeps
            // three blocks of tail, of which two carry over; the FFT of two blocks carries none.
            // Running upwards is what lets the shift work in place, as each value is read before
            // it is overwritten.
            for (int i = 0; i < fftSize - blockSize; ++i)
                overlap[i] = transformed[(size_t) (blockSize + i)].real() +
                             (i < carried ? overlap[blockSize + i] : 0.0f);

            // Steps backwards through the ring with wrap-around, so that the previous block is
            // always at the next higher slot.
            slot = (slot == 0 ? ringSize : slot) - 1;
            fill = 0;
        }
        else
        {
            fill += k;
        }

        m += k;
    }
}

template <typename T>
void FrequencyDomainFIRFilter<T>::process (const juce::dsp::AudioBlock<const T>& input,
                                           const juce::dsp::AudioBlock<T>& output) noexcept
{
    const int numSamples = (int) std::min (input.getNumSamples(), output.getNumSamples());
    // Output channels beyond the prepared or supplied count are left untouched.
    const int channels =
        (int) std::min ({(size_t) numChannels, input.getNumChannels(), output.getNumChannels()});

    if (numSamples < 1 || channels < 1)
        return;

    // Every channel starts from the same block position and ends in the same new one.
    int slot = ringIndex;
    int fill = fillPosition;

    for (int ch = 0; ch < channels; ++ch)
    {
        slot = ringIndex;
        fill = fillPosition;
        processChannel (ch, input.getChannelPointer ((size_t) ch), output.getChannelPointer ((size_t) ch),
                        numSamples, slot, fill);
    }

    ringIndex = slot;
    fillPosition = fill;
}

// Clears the signal history but keeps the kernel spectra, so filtering can go on at once with the
// same taps.
template <typename T>
void FrequencyDomainFIRFilter<T>::reset() noexcept
{
    std::fill (inputBlocks.begin(), inputBlocks.end(), Complex{});
    std::fill (partitionSums.begin(), partitionSums.end(), 0.0f);
    std::fill (overlaps.begin(), overlaps.end(), 0.0f);
    std::fill (ring.begin(), ring.end(), 0.0f);
    ringIndex = 0;
    fillPosition = 0;
}

template class FrequencyDomainFIRFilter<float>;
template class FrequencyDomainFIRFilter<double>;

} // namespace VantLib
