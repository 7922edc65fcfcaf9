#pragma once

// The delay of an output against its input, found by cross-correlation.

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

namespace tovi::test
{

/** Seeded white noise in [-0.5, 0.5), the same in every channel. */
inline juce::AudioBuffer<float> makeNoiseBuffer (int numChannels, int numSamples, juce::int64 seed)
{
    juce::AudioBuffer<float> noise (numChannels, numSamples);
    juce::Random random (seed);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = random.nextFloat() - 0.5f;

        for (int c = 0; c < numChannels; ++c)
            noise.setSample (c, i, value);
    }

    return noise;
}

struct SignalLag
{
    int samples = 0;          ///< how much later the output follows the input (negative: earlier)
    double correlation = 0.0; ///< the peak, normalised: 1 for a pure delay, near 0 for no relation
};

/** The lag within +-maxLag at which the output matches the input best: the peak of their cross
    correlation, computed over the whole of both (zero-padded, so not circular). */
inline SignalLag measureLag (const float* input, const float* output, int numSamples, int maxLag)
{
    const int order = juce::findHighestSetBit ((juce::uint32) (2 * numSamples - 1)) + 1;
    const int size = 1 << order;
    juce::dsp::FFT fft (order);

    std::vector<std::complex<float>> x ((size_t) size), y ((size_t) size), spectrumX ((size_t) size),
        spectrumY ((size_t) size);
    double energyX = 0.0, energyY = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        x[(size_t) i] = input[i];
        y[(size_t) i] = output[i];
        energyX += (double) input[i] * input[i];
        energyY += (double) output[i] * output[i];
    }

    fft.perform (x.data(), spectrumX.data(), false);
    fft.perform (y.data(), spectrumY.data(), false);

    for (size_t i = 0; i < (size_t) size; ++i)
        spectrumX[i] = std::conj (spectrumX[i]) * spectrumY[i];

    // Index k holds the sum of input[n] * output[n + k]; negative lags wrap to the end.
    fft.perform (spectrumX.data(), x.data(), true);

    SignalLag best{0, -1.0e300};

    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        const double value = x[(size_t) ((lag + size) % size)].real();

        if (value > best.correlation)
            best = {lag, value};
    }

    const double norm = std::sqrt (energyX * energyY);
    best.correlation = norm > 0.0 ? best.correlation / norm : 0.0;
    return best;
}

} // namespace tovi::test
