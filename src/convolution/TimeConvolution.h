#pragma once

#include "convolution/Convolution.h"

namespace VantLib
{

/** Direct FIR filtering, y[n] = sum h[m] x[n - m], for short kernels (the callers choose it below
    256 taps: it costs one multiply-add per tap, sample and channel).

    Channel c uses impulse channel c, or the impulse's last channel when it has fewer (a mono
    impulse serves every channel). The routing list is kept but not used. Splitting a signal into
    blocks of any sizes gives the same output as one block.
*/
template <typename T>
class TimeConvolution : public Convolution<T>
{
public:
    TimeConvolution();

    int getType() const noexcept override { return Convolution<T>::timeDomainType; }

    /** Filters min (numChannels, prepared outputs) channels; the other channels come out silent. */
    void process (int numSamples, T* const* channels, int numChannels) noexcept override;

    /** Filters input c into output c for c below both prepared counts; other outputs are
        cleared (clearOutputs) or left alone. */
    void process (int numSamples, const T* const* inputs, T* const* outputs,
                  bool clearOutputs) noexcept override;

    void reset() noexcept override;

    /** Always succeeds; the history is sized for numOutputs channels. */
    bool prepare (int numInputs, int numOutputs, std::unique_ptr<juce::AudioBuffer<T>> impulse,
                  std::unique_ptr<ConvolutionRouting> routing, int maxBlockSize) override;

    juce::AudioBuffer<T>* getImpulse() noexcept override { return impulse.get(); }

private:
    bool hasKernel() const noexcept;
    void filterChannel (int channel, const T* input, T* output, int numSamples, bool addToOutput) noexcept;

    juce::AudioBuffer<T> history;        // one circular buffer of L samples per channel
    juce::AudioBuffer<T> reversedKernel; // the impulse back to front, so each output is two dot products
    std::unique_ptr<juce::AudioBuffer<T>> impulse;
    int writePosition = 0; // of the newest sample in every history channel
    int impulseLength = 0;
    int numInputs = 0;
    bool useAvx = false;
};

} // namespace VantLib
