/*
 * Converts a buffer to another sample rate, one channel at a time in double precision, into a new
 * buffer. The output length is fixed first and every channel is filled to exactly that length, so
 * the channels stay aligned. Unusable or equal rates give a plain copy, reported through the
 * resampled flag. The optional level correction comes last, on the finished result.
 */
#include "impulse/ImpulseResampling.h"

#include "platform/Resampler.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace VantLib
{

namespace
{
constexpr int maxInputBlock = 1024;

bool isUsableRate (double rate)
{
    return std::isfinite (rate) && rate > 0.0;
}

void resampleChannel (const float* source, int numSamples, double* output, int outputLength,
                      double sourceRate, double targetRate)
{
    // Made anew for each channel, so no filter state carries over from the one before.
    Platform::Resampler resampler (sourceRate, targetRate, maxInputBlock);
    std::vector<double> block ((size_t) maxInputBlock);

    // Zeros flush the filter's tail; far more than any filter holds would mean a broken converter.
    constexpr int maxFlushBlocks = 1024;
    int flushBlocks = 0;
    int position = 0, collected = 0;

    while (collected < outputLength && flushBlocks < maxFlushBlocks)
    {
        // 2500 samples go in as 1024, 1024 and 452, followed by full blocks of zeros until enough
        // output has been collected.
        const int n =
            numSamples - position > 0 ? juce::jmin (maxInputBlock, numSamples - position) : maxInputBlock;

        for (int i = 0; i < n; ++i)
            block[(size_t) i] = position + i < numSamples ? (double) source[position + i] : 0.0;

        // Tested before position advances, so the block with the last real samples does not count
        // as a flush block.
        if (position >= numSamples)
            ++flushBlocks;

        position += n;

        const double* produced = nullptr;
        // The limit drops output beyond the wanted length and keeps the copy inside the array.
        const int made = juce::jmin (resampler.process (block.data(), n, produced), outputLength - collected);

        std::copy (produced, produced + made, output + collected);
        collected += made;
    }

    std::fill (output + collected, output + outputLength, 0.0);
}

std::unique_ptr<juce::AudioBuffer<float>> copyOf (const juce::AudioBuffer<float>& source, bool& resampled)
{
    resampled = false;
    auto copy = std::make_unique<juce::AudioBuffer<float>>();
    copy->makeCopyOf (source);
    return copy;
}
} // namespace

std::unique_ptr<juce::AudioBuffer<float>> resampleAudioBuffer (const juce::AudioBuffer<float>& source,
                                                               bool keepLevel, bool& resampled,
                                                               double sourceRate, double targetRate)
{
    if (! isUsableRate (sourceRate) || ! isUsableRate (targetRate))
        return copyOf (source, resampled);

    // The tolerance is so small that at audio rates only equal values pass as equal.
    if (std::abs (sourceRate - targetRate) < std::numeric_limits<double>::epsilon())
        return copyOf (source, resampled);

    // 1000 samples from 44100 to 48000 Hz give 1088.4, cut to 1088.
    const auto exactLength = std::trunc ((double) source.getNumSamples() / sourceRate * targetRate);

    // Must come before the cast to int, which is undefined for larger values.
    if (exactLength > (double) std::numeric_limits<int>::max())
        throw std::bad_alloc();

    resampled = true;
    const auto length = (int) exactLength;
    const auto channels = source.getNumChannels();

    auto result = std::make_unique<juce::AudioBuffer<float>> (channels, length);
    // Shared by all channels; resampleChannel overwrites its whole length, so nothing is left from
    // the previous one.
    std::vector<double> converted ((size_t) length);

    for (int ch = 0; ch < channels; ++ch)
    {
        resampleChannel (source.getReadPointer (ch), source.getNumSamples(), converted.data(), length,
                         sourceRate, targetRate);

        auto* dest = result->getWritePointer (ch);

        for (int i = 0; i < length; ++i)
            dest[i] = (float) converted[(size_t) i];
    }

    // Twice the rate means about twice as many samples, which would sum to twice the level in a
    // convolution; 44100 to 88200 Hz therefore gets gain 0.5.
    if (keepLevel && targetRate > 1.0 && channels > 0)
    {
        const auto gain = (float) (sourceRate / targetRate);

        if (gain == 0.0f)
            result->clear();
        else if (gain != 1.0f)
            result->applyGain (gain);
    }

    return result;
}

} // namespace VantLib
