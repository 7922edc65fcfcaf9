/*
 * Filters each channel sample by sample against a reversed copy of the impulse and a circular
 * history of the same length. prepare must run first: it builds both and picks the vector path.
 * The process overloads run filterChannel for each channel from the same writePosition and move
 * that position once afterwards, so no channel sees another's advance. Without a usable kernel
 * nothing is filtered, and outputs are cleared or left as they are.
 */
#include "convolution/TimeConvolution.h"

#include "platform/ProcessorFeatures.h"
#include "platform/VectorOps.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOVI_HAS_AVX_PATH 1
#else
#define TOVI_HAS_AVX_PATH 0
#endif

namespace VantLib
{
namespace
{
using Platform::VectorOps;

template <typename T>
T dotProduct (const T* a, const T* b, int n) noexcept
{
    T sum = 0;

    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];

    return sum;
}

#if TOVI_HAS_AVX_PATH
// Compiled for AVX whatever the build's own target, so it may only be called once the processor is
// known to support it. With n = 19, two vector passes cover 16 products and the scalar loop adds
// the last 3.
__attribute__ ((target ("avx"))) float dotProductAvx (const float* a, const float* b, int n) noexcept
{
    __m256 acc = _mm256_setzero_ps();
    int i = 0;

    for (; i + 8 <= n; i += 8)
        acc = _mm256_add_ps (acc, _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));

    // Folds the eight partial sums to four, then two, then one.
    const __m128 half = _mm_add_ps (_mm256_castps256_ps128 (acc), _mm256_extractf128_ps (acc, 1));
    const __m128 pairs = _mm_add_ps (half, _mm_movehl_ps (half, half));
    float sum = _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));

    for (; i < n; ++i)
        sum += a[i] * b[i];

    return sum;
}
#endif

/** The float kind uses 8-wide vectors when the processor has them; the sums may then differ
    from the plain path in the last bits. */
template <typename T>
T dotProduct (const T* a, const T* b, int n, bool useAvx) noexcept
{
#if TOVI_HAS_AVX_PATH
    if constexpr (std::is_same_v<T, float>)
        if (useAvx)
            return dotProductAvx (a, b, n);
#endif
    juce::ignoreUnused (useAvx);
    return dotProduct (a, b, n);
}
} // namespace

template <typename T>
TimeConvolution<T>::TimeConvolution()
    : impulse (std::make_unique<juce::AudioBuffer<T>>())
{
}

// Takes ownership of the impulse and routing; a null impulse becomes an empty buffer, so that
// later calls can use the pointer unchecked. It may allocate, unlike process.
template <typename T>
bool TimeConvolution<T>::prepare (int newNumInputs, int numOutputs,
                                  std::unique_ptr<juce::AudioBuffer<T>> newImpulse,
                                  std::unique_ptr<ConvolutionRouting> newRouting, int)
{
    this->routing = std::move (newRouting);
    impulse = newImpulse != nullptr ? std::move (newImpulse) : std::make_unique<juce::AudioBuffer<T>>();
    impulseLength = impulse->getNumSamples();
    numInputs = std::max (0, newNumInputs);

    history.setSize (std::max (0, numOutputs), impulseLength, false, true, true);
    // setSize leaves the content alone when the dimensions are unchanged, so old samples have to
    // be cleared here.
    history.clear();

    const int numKernels = impulse->getNumChannels();
    reversedKernel.setSize (numKernels, impulseLength, false, false, true);

    for (int k = 0; k < numKernels; ++k)
    {
        const T* source = impulse->getReadPointer (k);
        T* dest = reversedKernel.getWritePointer (k);
        std::reverse_copy (source, source + impulseLength, dest);
    }

    if constexpr (std::is_same_v<T, float>)
        useAvx = TOVI_HAS_AVX_PATH && Platform::getProcessorFeatures().hasAVX;

    reset();
    return true;
}

template <typename T>
bool TimeConvolution<T>::hasKernel() const noexcept
{
    return impulseLength > 0 && impulse->getNumChannels() > 0;
}

template <typename T>
void TimeConvolution<T>::reset() noexcept
{
    // filterChannel's getWritePointer drops the buffer's cleared flag, so repeated resets without
    // processing in between skip the work.
    if (! history.hasBeenCleared())
        history.clear();

    writePosition = 0;
}

// Needs a kernel with at least one tap and one channel, which the callers check with hasKernel.
// The position is advanced in a local copy only, leaving the member for the next channel.
template <typename T>
void TimeConvolution<T>::filterChannel (int channel, const T* input, T* output, int numSamples,
                                        bool addToOutput) noexcept
{
    const int L = impulseLength;
    const T* kernel = reversedKernel.getReadPointer (std::min (channel, reversedKernel.getNumChannels() - 1));
    T* past = history.getWritePointer (channel);
    int w = writePosition;

    for (int t = 0; t < numSamples; ++t)
    {
        // With L = 4 and w = 1, past[2] is the oldest sample and past[1] the newest. The first
        // product pairs h[3], h[2] with past[2], past[3], and the second pairs h[1], h[0] with
        // past[0], past[1].
        w = w + 1 == L ? 0 : w + 1;
        past[w] = input[t];

        // The samples after w are the oldest: they meet the impulse's last taps, which start the reversed
        // kernel.
        const T y = dotProduct (kernel, past + w + 1, L - 1 - w, useAvx) +
                    dotProduct (kernel + L - 1 - w, past, w + 1, useAvx);
        // input[t] was stored in the history above, so input and output may be the same channel.
        output[t] = addToOutput ? output[t] + y : y;
    }
}

template <typename T>
void TimeConvolution<T>::process (int numSamples, T* const* channels, int numChannels) noexcept
{
    if (numSamples < 1)
        return;

    const int n = hasKernel() ? std::min (history.getNumChannels(), numChannels) : 0;

    for (int c = 0; c < n; ++c)
        filterChannel (c, channels[c], channels[c], numSamples, false);

    // Lands where filterChannel's local position ended: from 3 with L = 4, six samples lead to 1.
    // The check also avoids a division by zero for an empty impulse.
    if (hasKernel())
        writePosition = (int) (((long long) writePosition + numSamples) % impulseLength);

    for (int c = std::max (0, n); c < numChannels; ++c)
        VectorOps::clear (channels[c], numSamples);
}

template <typename T>
void TimeConvolution<T>::process (int numSamples, const T* const* inputs, T* const* outputs,
                                  bool clearOutputs) noexcept
{
    if (numSamples < 1)
        return;

    const int numOutputs = history.getNumChannels();
    const int n = hasKernel() ? std::min (numInputs, numOutputs) : 0;

    for (int c = 0; c < n; ++c)
        filterChannel (c, inputs[c], outputs[c], numSamples, ! clearOutputs);

    if (hasKernel())
        writePosition = (int) (((long long) writePosition + numSamples) % impulseLength);

    // With no kernel n is 0, so every prepared output is cleared; when adding, the outputs beyond
    // n keep their content.
    if (clearOutputs)
        for (int c = n; c < numOutputs; ++c)
            VectorOps::clear (outputs[c], numSamples);
}

// The template bodies are in this source file, so other sources can link only against these two
// sample types.
template class TimeConvolution<float>;
template class TimeConvolution<double>;

} // namespace VantLib
