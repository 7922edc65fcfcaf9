/*
 * Builds an impulse either as empty storage of a given size or from its value tree, and works out
 * its automatic-gain figure. Both constructors leave samples and sampleRate set for the caller,
 * and getWeightedGain only reads them.
 */
#include "impulse/AudioSampleBufferVant.h"

#include "impulse/ImpulseBufferTree.h"
#include "impulse/MemoryException.h"

#include <cmath>
#include <new>

namespace VantLib
{

AudioSampleBufferVant::AudioSampleBufferVant (int numChannels, int numSamples, double rate)
    : sampleRate (rate)
{
    jassert (numChannels >= 0 && numSamples >= 0);
    numChannels = juce::jmax (0, numChannels);
    numSamples = juce::jmax (0, numSamples);

    try
    {
        samples.setSize (numChannels, numSamples, false, false, true);
    }
    catch (const std::bad_alloc&)
    {
        throw MemoryException();
    }

    // An empty buffer may well have no channel data, so only a buffer with a real size is tested.
    if (numChannels > 0 && numSamples > 0 && samples.getWritePointer (0) == nullptr)
        throw MemoryException();
}

AudioSampleBufferVant::AudioSampleBufferVant (const juce::ValueTree& tree, uint64_t key)
{
    if (auto buffer = audioBufferFromValueTree (tree, key))
        samples = std::move (*buffer);

    sampleRate = (double) tree.getProperty (ImpulseBufferTree::sampleRate, 0.0);
}

float AudioSampleBufferVant::getWeightedGain() const
{
    float total = 0.0f;
    int counted = 0;

    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
    {
        const auto* data = samples.getReadPointer (ch);
        float sum = 0.0f, peak = 0.0f;

        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            const auto magnitude = std::abs (data[i]);
            sum += magnitude;
            peak = juce::jmax (peak, magnitude);
        }

        // Channels peaking below 0.001 count neither in the total nor in the divisor, so silent
        // channels don't dilute the average.
        if ((double) peak < 0.001)
            continue;

        ++counted;

        if (sum == 0.0f || peak == 0.0f)
        {
            total += 1.0f;
            continue;
        }

        // The sum over the peak is 1 for a single click and grows with denser sound. A click of
        // height 0.5 gives 1 * 1.7 / 0.5 = 3.4.
        const float ratio = sum / peak;
        total += std::pow (1.0f / ratio, 0.41666666f) * 1.7f / peak;
    }

    return counted > 0 ? total / (float) counted : 1.0f;
}

} // namespace VantLib
