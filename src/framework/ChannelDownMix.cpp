/*
 * Reduces a buffer to one channel by maximum, minimum or mean. The first two share foldChannels,
 * which takes a start value and a picking function and goes across the channels for each sample;
 * the mean goes channel by channel through VectorOps. foldLength limits the folded range to the
 * shorter buffer.
 */
#include "framework/ChannelDownMix.h"

#include "platform/VectorOps.h"

#include <algorithm>
#include <limits>

namespace VantLib
{
namespace
{
using Platform::VectorOps;

int foldLength (const juce::AudioBuffer<float>& source, const juce::AudioBuffer<float>& target)
{
    // The assertion acts in debug builds only; the minimum below keeps the loops inside target in
    // release builds too.
    jassert (target.getNumSamples() >= source.getNumSamples());
    return juce::jmin (source.getNumSamples(), target.getNumSamples());
}

template <typename Pick>
void foldChannels (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& target, float floor,
                   Pick pick)
{
    if (source.getNumChannels() < 1 || target.getNumChannels() < 1)
        return;

    const int numSamples = foldLength (source, target);
    auto* out = target.getWritePointer (0);

    for (int j = 0; j < numSamples; ++j)
    {
        float value = floor;

        for (int c = 0; c < source.getNumChannels(); ++c)
            value = pick (value, source.getSample (c, j));

        out[j] = value;
    }
}
} // namespace

void channelMaximumToMono (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& target)
{
    // The start value takes part in the comparison: -0.5 and 0.25 give 0.25, but -0.5 and -0.25
    // give 0.
    foldChannels (source, target, 0.0f, [] (float a, float b) { return std::max (a, b); });
}

void channelMinimumToMono (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& target)
{
    // Starting from the largest float lets any ordinary sample replace it, so 0.5 and -0.25 give
    // -0.25.
    foldChannels (source, target, std::numeric_limits<float>::max(),
                  [] (float a, float b) { return std::min (a, b); });
}

void channelSumToMono (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& target)
{
    const int numChannels = source.getNumChannels();

    if (numChannels < 1 || target.getNumChannels() < 1)
        return;

    const int numSamples = foldLength (source, target);
    auto* out = target.getWritePointer (0);

    if (source.hasBeenCleared())
    {
        VectorOps::clear (out, numSamples);
    }
    else
    {
        VectorOps::copy (out, source.getReadPointer (0), numSamples);

        for (int c = 1; c < numChannels; ++c)
            VectorOps::add (out, source.getReadPointer (c), numSamples);
    }

    // Turns the sum into the mean: two channels at 0.5 and 0.25 sum to 0.75, and the gain of 1 / 2
    // leaves 0.375.
    target.applyGain (1.0f / static_cast<float> (numChannels));
}

} // namespace VantLib
