#include "oversampling/ZeroStuffingOversamplingManager.h"

#include "platform/VectorOps.h"

#include <algorithm>

namespace VantLib
{

template <typename SampleType>
void ZeroStuffingOversamplingManager<SampleType>::growRaisedBuffer (int numChannels, int numSamples)
{
    const int channels = std::max (oversampledBuffer.getNumChannels(), numChannels);
    const int samples = std::max (oversampledBuffer.getNumSamples(), numSamples);

    if (channels != oversampledBuffer.getNumChannels() || samples != oversampledBuffer.getNumSamples())
        oversampledBuffer.setSize (channels, samples, false, false, true);
}

template <typename SampleType>
void ZeroStuffingOversamplingManager<SampleType>::prepareRaisedBuffer (int numChannels, int maxBlockSize)
{
    filterChannels = std::max (0, numChannels);
    growRaisedBuffer (filterChannels, std::max (0, maxBlockSize) * std::max (1, this->factor));
}

template <typename SampleType>
typename ZeroStuffingOversamplingManager<SampleType>::Block
ZeroStuffingOversamplingManager<SampleType>::processUp (juce::AudioBuffer<SampleType>& buffer,
                                                        int numChannels, int numSamples)
{
    const int factor = this->factor;

    if (factor <= 1 || oversampledBuffer.getNumSamples() == 0)
        return OversamplingManager<SampleType>::processUp (buffer, numChannels, numSamples);

    // Within what preparation made room for.
    numChannels = juce::jlimit (0, std::min (buffer.getNumChannels(), oversampledBuffer.getNumChannels()),
                                numChannels);
    numSamples = juce::jlimit (
        0, std::min (buffer.getNumSamples(), oversampledBuffer.getNumSamples() / factor), numSamples);

    const int raisedLength = numSamples * factor;
    const int channelsToClear = std::min (std::max (numChannels, filterChannels), oversampledBuffer.getNumChannels());
    auto* const* raised = oversampledBuffer.getArrayOfWritePointers();
    const auto gain = static_cast<SampleType> (factor);

    for (int ch = 0; ch < channelsToClear; ++ch)
    {
        Platform::VectorOps::clear (raised[ch], raisedLength);

        if (ch < numChannels)
        {
            const SampleType* source = buffer.getReadPointer (ch);

            for (int j = 0; j < numSamples; ++j)
                raised[ch][j * factor] = gain * source[j];
        }
    }

    if (this->configuration->filterUpsampled)
        filterUp (raised, filterChannels, raisedLength);

    return Block (raised, (size_t) numChannels, (size_t) raisedLength);
}

template <typename SampleType>
void ZeroStuffingOversamplingManager<SampleType>::processDown (juce::AudioBuffer<SampleType>& buffer,
                                                               int numChannels, int numSamples)
{
    const int factor = this->factor;

    if (factor < 2)
        return;

    // Within what processUp left in the raised-rate buffer.
    numChannels =
        juce::jlimit (0, std::min (buffer.getNumChannels(), oversampledBuffer.getNumChannels()), numChannels);
    numSamples = juce::jlimit (
        0, std::min (buffer.getNumSamples(), oversampledBuffer.getNumSamples() / factor), numSamples);
    auto* const* raised = oversampledBuffer.getArrayOfWritePointers();

    if (this->configuration->filterDownsampled)
        filterDown (raised, filterChannels, numSamples * factor);

    if (numChannels < 1)
        return;

    auto* const* output = buffer.getArrayOfWritePointers();

    for (int ch = 0; ch < numChannels; ++ch)
        for (int j = 0; j < numSamples; ++j)
            output[ch][j] = raised[ch][j * factor];
}

template class ZeroStuffingOversamplingManager<float>;
template class ZeroStuffingOversamplingManager<double>;

} // namespace VantLib
