/*
 * Turns an impulse into one loudness factor. compute picks the measure by method and limits the
 * noise and peak results to a fixed range; the noise measure convolves the impulse with a repeated
 * noise block in small pieces and inverts the mean output level. An empty result means cancelled,
 * so callers must tell it apart from a factor of 1, which stands for an impulse that could not be
 * measured.
 */
#include "impulse_edits/AutoGain.h"

#include "convolution/OptimizedConvolution.h"
#include "core/NoiseGenerator48.h"
#include "impulse_edits/SampleIndex.h"

#include <cmath>
#include <limits>
#include <vector>

namespace VantLib
{
namespace
{
/** Samples per convolution call, so that a cancelled build is noticed within a few milliseconds. */
constexpr int piece = 4096;

// Fills one channel by stretching each random value r to 2 × (r - 0.5): 0 gives -1, 0.75 gives
// 0.5.
juce::AudioBuffer<float> makeNoiseBlock (int numSamples)
{
    juce::AudioBuffer<float> noise (1, numSamples);
    NoiseGenerator48 generator;
    auto* data = noise.getWritePointer (0);

    for (int k = 0; k < numSamples; ++k)
        data[k] = 2.0f * (generator.nextFloat() - 0.5f);

    return noise;
}

float rootMeanSquare (const float* data, int numSamples)
{
    // The sum is a double because a float would lose small squares once a block of many thousand
    // samples has added up.
    double sum = 0.0;

    for (int k = 0; k < numSamples; ++k)
        sum += (double) (data[k] * data[k]);

    return (float) std::sqrt (sum / numSamples);
}
} // namespace

std::optional<float> AutoGain::compute (const AudioSampleBufferVant& impulse, int method,
                                        const BuildCancellation& cancellation)
{
    if (method == rmsWhiteNoise)
    {
        const auto measure = measureWhiteNoise (impulse, cancellation);

        if (! measure.has_value())
            return std::nullopt;

        // A measured level of 0.5 gives 2, scaled to about 0.502. A silent impulse gives infinity,
        // which the upper limit turns into 16.
        return juce::jlimit (0.00001f, 16.0f, *measure * whiteNoiseScale);
    }

    if (method == normalized)
    {
        const auto& samples = impulse.samples;
        // The peak is taken over all channels together, so their balance stays. A silent impulse
        // divides by zero and ends at the limit 100.
        const float peak = samples.getMagnitude (0, samples.getNumSamples());
        return juce::jlimit (0.001f, 100.0f, 1.0f / peak);
    }

    return impulse.getWeightedGain();
}

std::optional<float> AutoGain::measureWhiteNoise (const AudioSampleBufferVant& impulse,
                                                  const BuildCancellation& cancellation)
{
    const int numChannels = impulse.samples.getNumChannels();
    const int numSamples = impulse.samples.getNumSamples();
    const double rate = impulse.sampleRate;

    // The negated test also catches a NaN rate; the rate is a divisor further down.
    if (numChannels < 1 || numSamples < 1 || ! (rate > 0.0))
        return 1.0f;

    auto routing = std::make_unique<ConvolutionRouting>();

    // The single noise input feeds each impulse channel, and each channel gets an output of its
    // own.
    for (int c = 0; c < numChannels; ++c)
        routing->push_back ({0, c, c});

    OptimizedConvolution<float> convolution;

    if (! convolution.prepare (1, numChannels, std::make_unique<juce::AudioBuffer<float>> (impulse.samples),
                               std::move (routing), 0))
        return 1.0f;

    const int blockLength = truncateToIndex (rate, 1, std::numeric_limits<int>::max());
    const auto noise = makeNoiseBlock (blockLength);
    juce::AudioBuffer<float> output (numChannels, blockLength);
    std::vector<float*> outputs ((size_t) numChannels);

    // The same block again and again: the last run hears the whole impulse ring.
    const int runs = truncateToIndex ((double) numSamples / rate + 1.0, 1, std::numeric_limits<int>::max());

    for (int run = 0; run < runs; ++run)
    {
        for (int start = 0; start < blockLength; start += piece)
        {
            if (cancellation.shouldExit())
                return std::nullopt;

            const float* input[] = {noise.getReadPointer (0, start)};

            for (int c = 0; c < numChannels; ++c)
                outputs[(size_t) c] = output.getWritePointer (c, start);

            // The last piece may be shorter: 44100 samples make ten pieces of 4096 and one of
            // 3140.
            convolution.process (juce::jmin (piece, blockLength - start), input, outputs.data(), true);
        }
    }

    float sum = 0.0f;

    for (int c = 0; c < numChannels; ++c)
        sum += rootMeanSquare (output.getReadPointer (c), blockLength);

    // The channel levels are averaged before the inversion, so a loud channel weighs more than it
    // would in a mean of the inverses.
    return 1.0f / (sum / (float) numChannels);
}

} // namespace VantLib
