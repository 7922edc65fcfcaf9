/*
 * Raises the rate by writing each host sample followed by zeros into an internal buffer, and
 * lowers it by keeping one sample out of every factor. The derived class supplies the low-pass
 * filters, which run in place on that buffer after the stuffing and before the picking. The block
 * returned by processUp refers to the same memory that processDown reads, so whatever the caller
 * does to it in between reaches the output. Preparation must size the buffer first, as processing
 * only works within its size.
 */
#include "oversampling/ZeroStuffingOversamplingManager.h"

#include "platform/VectorOps.h"

#include <algorithm>

namespace VantLib
{

template <typename SampleType>
void ZeroStuffingOversamplingManager<SampleType>::growRaisedBuffer (int numChannelsToUse, int numSamples)
{
    // Each dimension only grows, so a smaller set-up keeps the larger storage. The old contents
    // are not preserved.
    const int channels = std::max (oversampledBuffer.getNumChannels(), numChannelsToUse);
    const int samples = std::max (oversampledBuffer.getNumSamples(), numSamples);

    if (channels != oversampledBuffer.getNumChannels() || samples != oversampledBuffer.getNumSamples())
        oversampledBuffer.setSize (channels, samples, false, false, true);
}

template <typename SampleType>
void ZeroStuffingOversamplingManager<SampleType>::prepareRaisedBuffer (int numChannelsToUse, int maxBlockSize)
{
    // The filters are built for this channel count, so both directions later run them over exactly
    // this many channels, even when a call passes fewer.
    filterChannels = std::max (0, numChannelsToUse);
    growRaisedBuffer (filterChannels, std::max (0, maxBlockSize) * std::max (1, this->factor));
}

template <typename SampleType>
typename ZeroStuffingOversamplingManager<SampleType>::Block
ZeroStuffingOversamplingManager<SampleType>::processUp (juce::AudioBuffer<SampleType>& buffer,
                                                        int numChannelsToUse, int numSamples)
{
    const int currentFactor = this->factor;

    if (currentFactor <= 1 || oversampledBuffer.getNumSamples() == 0)
        return OversamplingManager<SampleType>::processUp (buffer, numChannelsToUse, numSamples);

    // Within what preparation made room for.
    numChannelsToUse = juce::jlimit (
        0, std::min (buffer.getNumChannels(), oversampledBuffer.getNumChannels()), numChannelsToUse);
    // A raised buffer of 2048 samples at factor 4 has room for 512 host samples; a longer request
    // is cut to that.
    numSamples = juce::jlimit (
        0, std::min (buffer.getNumSamples(), oversampledBuffer.getNumSamples() / currentFactor), numSamples);

    const int raisedLength = numSamples * currentFactor;
    // Channels the filters run over but the caller did not supply are cleared too, so they carry
    // silence instead of samples from an earlier block.
    const int channelsToClear =
        std::min (std::max (numChannelsToUse, filterChannels), oversampledBuffer.getNumChannels());
    auto* const* raised = oversampledBuffer.getArrayOfWritePointers();
    // Stuffing divides the average level by the factor, and this gain restores it. A constant 1 at
    // factor 4 becomes 4, 0, 0, 0, whose mean is 1 again.
    const auto gain = static_cast<SampleType> (currentFactor);

    for (int ch = 0; ch < channelsToClear; ++ch)
    {
        // The loop below writes only every factor-th sample, so the zeros between them have to be
        // set first.
        Platform::VectorOps::clear (raised[ch], raisedLength);

        if (ch < numChannelsToUse)
        {
            const SampleType* source = buffer.getReadPointer (ch);

            for (int j = 0; j < numSamples; ++j)
                raised[ch][j * currentFactor] = gain * source[j];
        }
    }

    if (this->configuration->filterUpsampled)
        filterUp (raised, filterChannels, raisedLength);

    return Block (raised, (size_t) numChannelsToUse, (size_t) raisedLength);
}

template <typename SampleType>
void ZeroStuffingOversamplingManager<SampleType>::processDown (juce::AudioBuffer<SampleType>& buffer,
                                                               int numChannelsToUse, int numSamples)
{
    const int currentFactor = this->factor;

    if (currentFactor < 2)
        return;

    // Within what processUp left in the raised-rate buffer.
    numChannelsToUse = juce::jlimit (
        0, std::min (buffer.getNumChannels(), oversampledBuffer.getNumChannels()), numChannelsToUse);
    numSamples = juce::jlimit (
        0, std::min (buffer.getNumSamples(), oversampledBuffer.getNumSamples() / currentFactor), numSamples);
    auto* const* raised = oversampledBuffer.getArrayOfWritePointers();

    // The low-pass must come before the picking, or content above the host Nyquist frequency would
    // fold back into the audible signal.
    if (this->configuration->filterDownsampled)
        filterDown (raised, filterChannels, numSamples * currentFactor);

    // The return comes after the filter call, so filter history moves on even when no channel is
    // copied out.
    if (numChannelsToUse < 1)
        return;

    auto* const* output = buffer.getArrayOfWritePointers();

    for (int ch = 0; ch < numChannelsToUse; ++ch)
        for (int j = 0; j < numSamples; ++j)
            output[ch][j] = raised[ch][j * currentFactor];
}

template class ZeroStuffingOversamplingManager<float>;
template class ZeroStuffingOversamplingManager<double>;

} // namespace VantLib
