#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace VantLib
{

/** The processor-side half of the level meters: per channel (up to 16) a falling block peak, a
    peak hold that stays two seconds and then falls, and a running mean square.

    process runs on the audio thread once per block: no lock, no allocation, and the power
    functions only when the sample rate or block length changes. The meters read the values on
    their own timer; each value is a single relaxed atomic, so a reader may mix two blocks.
    Samples that are not finite count as 0.

    Two measurements are off unless asked for: the running maxima (highest block peak before the
    ceiling, highest mean square at any sample) and the correlation of the first two channels.
    Their reset is a request that the next process carries out, so the audio thread stays the
    only writer.
*/
class AudioLevelAnalyzer
{
public:
    static constexpr int numChannels = 16;

    AudioLevelAnalyzer() = default;

    /** Measures the first numChannelsToMeasure channels of one block. A sample rate that is not
        positive and finite measures nothing. Audio thread. */
    void process (const juce::AudioBuffer<float>& block, int numChannelsToMeasure,
                  double sampleRate) noexcept;

    /** Read-out (any thread); an index outside the channels reads 0. */
    int getNumChannelsInLastBlock() const noexcept
    {
        return numChannelsInLastBlock.load (std::memory_order_relaxed);
    }
    float getPeak (int channel) const noexcept { return read (peak, channel); }
    float getHold (int channel) const noexcept { return read (hold, channel); }
    float getMeanSquare (int channel) const noexcept { return read (meanSquare, channel); }

    /** Running maxima since the last reset (any thread; an index outside the channels reads 0). */
    void setMaximaEnabled (bool shouldMeasure) noexcept { maximaEnabled.store (shouldMeasure); }
    float getMaxPeak (int channel) const noexcept { return read (maxPeak, channel); }
    float getMaxMeanSquare (int channel) const noexcept { return read (maxMeanSquare, channel); }

    /** Asks the next process to set both maxima of every channel to 0 (any thread). */
    void requestMaximaReset() const noexcept { maximaResetRequested.store (true); }

    /** Correlation of the first two channels, -1 to 1 (0 for silence or fewer channels). */
    void setCorrelationEnabled (bool shouldMeasure) noexcept { correlationEnabled.store (shouldMeasure); }
    float getCorrelation() const noexcept { return correlation.load (std::memory_order_relaxed); }

    /** The factors of the last block (audio thread, or after it). */
    float getPeakDecay() const noexcept { return peakDecay; }
    float getHoldDecay() const noexcept { return holdDecay; }
    float getMeanSquareCoefficient() const noexcept { return meanSquareCoefficient; }
    int getHoldLengthSamples() const noexcept { return holdLengthSamples; }

    static constexpr double peakDecayPerSecond = 0.1; ///< 20 dB per second
    static constexpr double holdDecayPerSecond = 0.5; ///< 6.02 dB per second after the hold
    static constexpr double meanSquareMemoryPerSecond = 0.01;
    static constexpr double holdTimeSeconds = 2.0;
    static constexpr float peakCeiling = 10.0f; ///< +20 dB over full scale

private:
    using Levels = std::array<std::atomic<float>, numChannels>;

    static float read (const Levels& levels, int channel) noexcept
    {
        return juce::isPositiveAndBelow (channel, numChannels)
                   ? levels[(size_t) channel].load (std::memory_order_relaxed)
                   : 0.0f;
    }

    void updateFactors (int blockSize, double sampleRate) noexcept;
    void measurePeak (int channel, float blockLevel, int blockSize) noexcept;
    void measureMeanSquare (int channel, const float* samples, int blockSize) noexcept;
    void measureCorrelation (const float* left, const float* right, int blockSize) noexcept;
    void resetMaximaIfRequested() noexcept;

    double factorSampleRate = 1.0;
    int factorBlockSize = -1;
    float peakDecay = -1.0f;
    float holdDecay = -1.0f;
    float meanSquareCoefficient = -1.0f;
    int holdLengthSamples = 0;

    std::atomic<int> numChannelsInLastBlock{0};
    Levels peak{}, hold{}, meanSquare{};
    std::array<int, numChannels> holdCounter{};

    std::atomic<bool> maximaEnabled{false}, correlationEnabled{false};
    mutable std::atomic<bool> maximaResetRequested{false};
    Levels maxPeak{}, maxMeanSquare{};
    float product = 0.0f; ///< smoothed product of the first two channels
    std::atomic<float> correlation{0.0f};

    JUCE_DECLARE_NON_COPYABLE (AudioLevelAnalyzer)
};

} // namespace VantLib
