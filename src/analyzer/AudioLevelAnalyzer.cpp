/*
 * Measures peak, held peak, mean square and stereo correlation of audio blocks. process() first
 * brings the decay factors in line with the block size and sample rate, then carries out a
 * requested reset, and then measures each channel. Correlation comes last, as it divides by the
 * mean squares of this same block. Results lie in atomics; the running state between blocks
 * belongs to the thread that calls process().
 */
#include "analyzer/AudioLevelAnalyzer.h"

#include "analyzer/SaturatingCast.h"

#include <cmath>

namespace VantLib
{
namespace
{
// NaN and infinity are skipped, so one bad sample cannot stick in the meters. An empty block gives
// 0.
float blockLevel (const float* samples, int numSamples) noexcept
{
    float level = 0.0f;

    for (int k = 0; k < numSamples; ++k)
        if (std::isfinite (samples[k]))
            level = std::max (level, std::abs (samples[k]));

    return level;
}
} // namespace

void AudioLevelAnalyzer::process (const juce::AudioBuffer<float>& block, int numChannelsToMeasure,
                                  double sampleRate) noexcept
{
    // Written as a negation so that NaN, which fails every comparison, is turned away as well.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        return;

    const int blockSize = block.getNumSamples();

    if (sampleRate != factorSampleRate || blockSize != factorBlockSize)
        updateFactors (blockSize, sampleRate);

    // May be negative if the caller passes a negative count; the loop then does not run, and the
    // stored count is held at 0.
    const int n = juce::jmin (numChannels, numChannelsToMeasure, block.getNumChannels());
    numChannelsInLastBlock.store (juce::jmax (0, n), std::memory_order_relaxed);
    // Before measuring, so this block already counts towards the new maxima.
    resetMaximaIfRequested();

    for (int c = 0; c < n; ++c)
    {
        const float* samples = block.getReadPointer (c);
        measurePeak (c, block.hasBeenCleared() ? 0.0f : blockLevel (samples, blockSize), blockSize);
        measureMeanSquare (c, samples, blockSize);
    }

    if (correlationEnabled.load (std::memory_order_relaxed) && n >= 2)
        measureCorrelation (block.getReadPointer (0), block.getReadPointer (1), blockSize);
}

void AudioLevelAnalyzer::resetMaximaIfRequested() noexcept
{
    // Reads and clears in one step: a request arriving later stays set for the next block.
    if (! maximaResetRequested.exchange (false))
        return;

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        maxPeak[c].store (0.0f, std::memory_order_relaxed);
        maxMeanSquare[c].store (0.0f, std::memory_order_relaxed);
    }
}

// Peak and hold decay once per block, so their factors depend on its length: two blocks of 256
// fall as far as one of 512. The mean square decays per sample.
void AudioLevelAnalyzer::updateFactors (int blockSize, double sampleRate) noexcept
{
    factorSampleRate = sampleRate;
    factorBlockSize = blockSize;
    peakDecay = (float) std::pow (peakDecayPerSecond, blockSize / sampleRate);
    holdDecay = (float) std::pow (holdDecayPerSecond, blockSize / sampleRate);
    holdLengthSamples = truncateToInt (holdTimeSeconds * sampleRate);
    meanSquareCoefficient = (float) std::pow (meanSquareMemoryPerSecond, 1.0 / sampleRate);
}

void AudioLevelAnalyzer::measurePeak (int channel, float level, int blockSize) noexcept
{
    const auto c = (size_t) channel;

    // Compared before limiting, so the maximum may exceed peakCeiling.
    if (maximaEnabled.load (std::memory_order_relaxed) && level > maxPeak[c].load (std::memory_order_relaxed))
        maxPeak[c].store (level, std::memory_order_relaxed);

    const float limited = juce::jmin (peakCeiling, level);
    const float oldPeak = peak[c].load (std::memory_order_relaxed);
    // Neither value falls below the block's own level: a steady tone reads steady, not a block's
    // fall lower every other block.
    peak[c].store (juce::jmax (limited, oldPeak * peakDecay), std::memory_order_relaxed);

    const float oldHold = hold[c].load (std::memory_order_relaxed);

    // Only a higher level restarts the hold time; an equal one lets the counter run on.
    if (limited > oldHold)
    {
        hold[c].store (limited, std::memory_order_relaxed);
        holdCounter[c] = 0;
        return;
    }

    // The counter stops at the hold length, so that hours of silence never overflow it.
    holdCounter[c] =
        (int) juce::jmin ((juce::int64) holdCounter[c] + blockSize, (juce::int64) holdLengthSamples);

    if (holdCounter[c] >= holdLengthSamples)
        hold[c].store (juce::jmax (limited, oldHold * holdDecay), std::memory_order_relaxed);
}

void AudioLevelAnalyzer::measureMeanSquare (int channel, const float* samples, int blockSize) noexcept
{
    auto& value = meanSquare[(size_t) channel];
    float m = value.load (std::memory_order_relaxed);
    float highest = 0.0f;

    for (int k = 0; k < blockSize; ++k)
    {
        const float x = std::isfinite (samples[k]) ? samples[k] : 0.0f;
        const float x2 = x * x;
        // Equals m * coefficient + x2 * (1 - coefficient). With 0.75, m = 0 and x = 1 this gives
        // 0.25, then 0.4375.
        m = (m - x2) * meanSquareCoefficient + x2;
        // The mean square may fall again before the block ends, so its maximum is followed per
        // sample.
        highest = juce::jmax (highest, m);
    }

    value.store (m, std::memory_order_relaxed);

    auto& maximum = maxMeanSquare[(size_t) channel];

    if (maximaEnabled.load (std::memory_order_relaxed) && highest > maximum.load (std::memory_order_relaxed))
        maximum.store (highest, std::memory_order_relaxed);
}

void AudioLevelAnalyzer::measureCorrelation (const float* left, const float* right, int blockSize) noexcept
{
    float p = product;

    for (int k = 0; k < blockSize; ++k)
    {
        const float l = std::isfinite (left[k]) ? left[k] : 0.0f;
        const float r = std::isfinite (right[k]) ? right[k] : 0.0f;
        const float lr = l * r;
        // Smoothed with the mean squares' coefficient, so that equal channels come out near 1 and
        // inverted ones near -1.
        p = (p - lr) * meanSquareCoefficient + lr;
    }

    product = p;
    // Silence gives 0 / 0, which is not finite and is stored as 0.
    const float result = p / std::sqrt (getMeanSquare (0) * getMeanSquare (1));
    correlation.store (std::isfinite (result) ? juce::jlimit (-1.0f, 1.0f, result) : 0.0f,
                       std::memory_order_relaxed);
}

} // namespace VantLib
