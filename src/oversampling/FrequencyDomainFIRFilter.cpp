/*
 * Convolves audio with a fixed kernel in the frequency domain, giving finished output for each
 * call however short. The constructor cuts the taps into partitions and stores their spectra. For
 * each channel, process transforms the current input block into a ring of past spectra, sums the
 * products with the kernel spectra, transforms back and adds the tails left by earlier blocks.
 * Ring slot and fill position are common to the channels, while input block, partial sum and
 * overlap are held per channel. The transform buffers are shared scratch, so calls on one object
 * must not overlap.
 */
#include "oversampling/FrequencyDomainFIRFilter.h"

#include <algorithm>
#include <cmath>

namespace VantLib
{
namespace
{
int partitionBlockSizeFor (int blockSize) noexcept
{
    // Doubling from 1 turns 100 into 128, keeps 128, and gives 1 for zero or negative sizes.
    int size = 1;

    while (size < blockSize)
        size <<= 1;

    return size;
}

// Short blocks get an FFT of four blocks, so each partition covers three of them and the number
// of transforms per kernel tap stays low.
int fftSizeFor (int partitionBlockSize) noexcept
{
    return partitionBlockSize <= 128 ? 4 * partitionBlockSize : 2 * partitionBlockSize;
}

int blocksPerPartition (int partitionBlockSize) noexcept
{
    // This is (N - B) / B for the sizes above: 4B leaves 3B taps per partition, 2B leaves B. Both
    // functions must switch at the same block size, or the ring would pair partitions with the
    // wrong blocks.
    return partitionBlockSize <= 128 ? 3 : 1;
}
} // namespace

// Each size is computed from members declared before it, so the declaration order in the class
// matters. For 1000 taps and a block size of 100: B = 128, N = 512, 384 taps per partition, 1000 /
// 384 + 1 = 3 partitions, a ring of 9 slots with stride 3, and a complex FFT of order 8 (256
// points).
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
    , fft (juce::findHighestSetBit ((juce::uint32) fftSize) - 1)
    , twiddles ((size_t) numBins)
    , inputBlocks ((size_t) (numChannels * fftSize))
    , transformed ((size_t) (fftSize / 2))
    , packed ((size_t) (fftSize / 2))
    , spectrumSum ((size_t) spectrumSize())
    , partitionSums ((size_t) (numChannels * spectrumSize()))
    , overlaps ((size_t) (numChannels * (fftSize - partitionBlockSize)))
    , ring ((size_t) (ringSize * numChannels * spectrumSize()))
    , kernelSpectra ((size_t) (numPartitions * spectrumSize()))
{
    for (int k = 0; k < numBins; ++k)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi * k / fftSize;
        twiddles[(size_t) k] = Complex ((float) std::cos (angle), (float) std::sin (angle));
    }

    // B input samples convolved with N - B taps give at most N - 1 samples, so the circular
    // convolution of length N never wraps round onto itself.
    const int partitionLength = fftSize - partitionBlockSize;
    std::vector<float> partition ((size_t) fftSize);

    for (int p = 0; p < numPartitions; ++p)
    {
        std::fill (partition.begin(), partition.end(), 0.0f);
        const int first = p * partitionLength;
        // The last partition is padded with zeros; it is all zeros when the tap count is a
        // multiple of the partition length, or when there are no taps.
        const int end = std::min (numTaps, first + partitionLength);

        for (int i = first; i < end; ++i)
            partition[(size_t) (i - first)] = static_cast<float> (taps[i]);

        forwardTransform (partition.data(), kernelSpectra.data() + p * spectrumSize());
    }

    reset();
}

template <typename T>
float* FrequencyDomainFIRFilter<T>::ringSpectrum (int slot, int channel) noexcept
{
    return ring.data() + (slot * numChannels + channel) * spectrumSize();
}

// The N real samples are the N / 2 complex points (even sample, odd sample). Their transform Z
// holds the transforms of the even and the odd samples, E[k] = (Z[k] + conj Z[M - k]) / 2 and
// O[k] = (Z[k] - conj Z[M - k]) / 2i (M = N / 2, indices modulo M), and X[k] = E[k] + W^k O[k].
template <typename T>
void FrequencyDomainFIRFilter<T>::forwardTransform (const float* signal, float* spectrum) noexcept
{
    const int half = fftSize / 2;
    fft.perform (reinterpret_cast<const Complex*> (signal), transformed.data(), false);
    float* re = spectrum;
    float* im = spectrum + numBins;

    for (int k = 0; k < numBins; ++k)
    {
        // The modulo lets k = 0 and k = N / 2 both read point 0; their twiddles, 1 and -1, then
        // give E + O and E - O.
        const Complex z = transformed[(size_t) (k % half)];
        const Complex mirror = transformed[(size_t) ((half - k) % half)];
        const float evenRe = 0.5f * (z.real() + mirror.real());
        const float evenIm = 0.5f * (z.imag() - mirror.imag());
        const float oddRe = 0.5f * (z.imag() + mirror.imag());
        const float oddIm = -0.5f * (z.real() - mirror.real());
        const Complex w = twiddles[(size_t) k];
        re[k] = evenRe + w.real() * oddRe - w.imag() * oddIm;
        im[k] = evenIm + w.real() * oddIm + w.imag() * oddRe;
    }
}

// The way back: E[k] = (X[k] + conj X[M - k]) / 2, O[k] = (X[k] - conj X[M - k]) W^-k / 2, and the
// inverse transform of E + iO gives the even samples in the real and the odd in the imaginary parts.
template <typename T>
const float* FrequencyDomainFIRFilter<T>::inverseTransform (const float* spectrum) noexcept
{
    const int half = fftSize / 2;
    const float* re = spectrum;
    const float* im = spectrum + numBins;

    // Only N / 2 packed points are needed, but k = 0 reads bin N / 2 as its mirror, which is why
    // the spectra store that extra bin.
    for (int k = 0; k < half; ++k)
    {
        const float evenRe = 0.5f * (re[k] + re[half - k]);
        const float evenIm = 0.5f * (im[k] - im[half - k]);
        const float differenceRe = 0.5f * (re[k] - re[half - k]);
        const float differenceIm = 0.5f * (im[k] + im[half - k]);
        const Complex w = twiddles[(size_t) k];
        const float oddRe = differenceRe * w.real() + differenceIm * w.imag();
        const float oddIm = differenceIm * w.real() - differenceRe * w.imag();
        packed[(size_t) k] = Complex (evenRe - oddIm, evenIm + oddRe);
    }

    fft.perform (packed.data(), transformed.data(), true);
    // No scaling follows, because juce::dsp::FFT already normalises its inverse. The result lives
    // in the buffer that forwardTransform also writes, so it must be used up before the next
    // transform.
    return reinterpret_cast<const float*> (transformed.data());
}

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

template <typename T>
void FrequencyDomainFIRFilter<T>::processChannel (int channel, const T* input, T* output, int numSamples,
                                                  int& slot, int& fill) noexcept
{
    const int blockSize = partitionBlockSize;
    float* block = inputBlocks.data() + channel * fftSize;
    float* partitionSum = partitionSums.data() + channel * spectrumSize();
    float* overlap = overlaps.data() + channel * (fftSize - blockSize);

    for (int m = 0; m < numSamples;)
    {
        // A step never crosses a block boundary: with B = 128 and fill = 100, a call of 60 samples
        // runs as 28 and then 32.
        const int k = std::min (blockSize - fill, numSamples - m);

        for (int i = 0; i < k; ++i)
            block[fill + i] = static_cast<float> (input[m + i]);

        // The same slot is rewritten at each step until the block is full, so the ring ends up
        // with the spectrum of the whole block.
        float* x = ringSpectrum (slot, channel);
        forwardTransform (block, x);

        // The older blocks' products change only when a new block starts.
        if (fill == 0)
        {
            std::fill (partitionSum, partitionSum + spectrumSize(), 0.0f);

            // Slots count downwards in time, so higher ones are older. Partition q starts q *
            // ringStride blocks into the kernel and needs the block of that age: with 9 slots,
            // stride 3 and slot 2, partitions 1 and 2 read slots 5 and 8.
            for (int q = 1; q < numPartitions; ++q)
                multiplyAdd (partitionSum, ringSpectrum ((slot + q * ringStride) % ringSize, channel),
                             kernelSpectra.data() + q * spectrumSize());
        }

        // The sum is copied because later steps of this block, perhaps in another call, reuse
        // partitionSum with a newer spectrum of the current block.
        std::copy (partitionSum, partitionSum + spectrumSize(), spectrumSum.data());
        multiplyAdd (spectrumSum.data(), x, kernelSpectra.data());
        const float* y = inverseTransform (spectrumSum.data());

        // Samples still to come are zeros in the block and cannot affect earlier outputs, so these
        // k values are already final. The input was read above, which allows in-place use.
        for (int i = 0; i < k; ++i)
            output[m + i] = static_cast<T> (y[fill + i] + overlap[fill + i]);

        if (fill + k == blockSize)
        {
            // The block must be zero beyond fill before the next one starts; the part after B is
            // never written.
            std::fill (block, block + blockSize, 0.0f);
            const int carried = fftSize - 2 * blockSize;

            // Moves the tails on by one block and adds the new one. Reading B places ahead of the
            // write keeps the in-place shift correct. With N = 4B, 2B older samples carry over;
            // with N = 2B, none do.
            for (int i = 0; i < fftSize - blockSize; ++i)
                overlap[i] = y[blockSize + i] + (i < carried ? overlap[blockSize + i] : 0.0f);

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

    // The position is stored once, after the last channel; advancing it inside the loop would make
    // the next channel start in the wrong place.
    ringIndex = slot;
    fillPosition = fill;
}

template <typename T>
void FrequencyDomainFIRFilter<T>::reset() noexcept
{
    // The partial sums must go along with the ring, since a block in progress would otherwise
    // still add products of old input.
    std::fill (inputBlocks.begin(), inputBlocks.end(), 0.0f);
    std::fill (partitionSums.begin(), partitionSums.end(), 0.0f);
    std::fill (overlaps.begin(), overlaps.end(), 0.0f);
    std::fill (ring.begin(), ring.end(), 0.0f);
    ringIndex = 0;
    fillPosition = 0;
}

// The member templates are defined in this source file, so other sources can link only against the
// kinds instantiated here.
template class FrequencyDomainFIRFilter<float>;
template class FrequencyDomainFIRFilter<double>;

} // namespace VantLib
