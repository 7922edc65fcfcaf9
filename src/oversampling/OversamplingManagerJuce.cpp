/*
 * Wraps JUCE's oversampler behind the manager interface. The prepare step builds and sizes a new
 * oversampler, and the sizes it was given then cap the channels and samples of each processing
 * call. Going up, JUCE keeps the raised samples in its own storage and the caller works on a block
 * over them; going down, JUCE filters that same storage back into the host buffer. A processDown
 * therefore relies on the processUp of the same block.
 */
#include "oversampling/OversamplingManagerJuce.h"

namespace VantLib
{

template <typename SampleType>
void OversamplingManagerJuce<SampleType>::reset()
{
    if (oversampler != nullptr)
        oversampler->reset();
}

template <typename SampleType>
int OversamplingManagerJuce<SampleType>::prepare (int numChannelsToUse, int maxBlockSize, double)
{
    using Oversampling = juce::dsp::Oversampling<SampleType>;

    // The highest set bit is the floor of log2: factor 8 gives 3 stages, and factor 32 gives 5,
    // limited to 4, which is 16 times. The lower bound of 1 turns the unset factor -1 into 0
    // stages.
    const int stages = juce::jlimit (0, getMaxFactorExponent(),
                                     juce::findHighestSetBit ((juce::uint32) juce::jmax (1, this->factor)));
    const auto type = this->useMinimumPhase ? Oversampling::filterHalfBandPolyphaseIIR
                                            : Oversampling::filterHalfBandFIREquiripple;

    // JUCE needs at least one channel and one sample.
    preparedChannels = juce::jmax (1, numChannelsToUse);
    preparedBlockSize = juce::jmax (1, maxBlockSize);

    // The last two arguments ask for maximum quality and integer latency. The new object is fully
    // initialised before it replaces the old one, so the member never holds an oversampler without
    // its buffers.
    auto newOversampler =
        std::make_unique<Oversampling> ((size_t) preparedChannels, (size_t) stages, type, true, true);
    newOversampler->initProcessing ((size_t) preparedBlockSize);
    oversampler = std::move (newOversampler);

    // The integer latency comes back as a floating-point sum: round rather than truncate it.
    return juce::roundToInt (oversampler->getLatencyInSamples());
}

template <typename SampleType>
int OversamplingManagerJuce<SampleType>::limitChannels (const juce::AudioBuffer<SampleType>& buffer,
                                                        int numChannelsToUse) const noexcept
{
    // With 2 channels prepared, a request for 6 from a 6-channel buffer gives 2, and a negative
    // request gives 0.
    return juce::jlimit (0, juce::jmin (buffer.getNumChannels(), preparedChannels), numChannelsToUse);
}

template <typename SampleType>
int OversamplingManagerJuce<SampleType>::limitSamples (const juce::AudioBuffer<SampleType>& buffer,
                                                       int numSamples) const noexcept
{
    return juce::jlimit (0, juce::jmin (buffer.getNumSamples(), preparedBlockSize), numSamples);
}

template <typename SampleType>
typename OversamplingManagerJuce<SampleType>::Block
OversamplingManagerJuce<SampleType>::processUp (juce::AudioBuffer<SampleType>& buffer, int numChannelsToUse,
                                                int numSamples)
{
    // Before the first prepare, or below factor 2, the caller gets the host buffer itself.
    if (! isRaising())
        return OversamplingManager<SampleType>::processUp (buffer, numChannelsToUse, numSamples);

    numChannelsToUse = limitChannels (buffer, numChannelsToUse);
    numSamples = limitSamples (buffer, numSamples);
    // The const sample type marks the host buffer as input only; it is not written until
    // processDown.
    const juce::dsp::AudioBlock<const SampleType> input (buffer.getArrayOfWritePointers(),
                                                         (size_t) numChannelsToUse, (size_t) numSamples);

    // JUCE's block holds all prepared channels.
    return oversampler->processSamplesUp (input).getSubsetChannelBlock (0, (size_t) numChannelsToUse);
}

template <typename SampleType>
void OversamplingManagerJuce<SampleType>::processDown (juce::AudioBuffer<SampleType>& buffer,
                                                       int numChannelsToUse, int numSamples)
{
    // Here processUp handed out the buffer itself, so the caller's changes are already in place.
    if (! isRaising())
        return;

    juce::dsp::AudioBlock<SampleType> output (buffer.getArrayOfWritePointers(),
                                              (size_t) limitChannels (buffer, numChannelsToUse),
                                              (size_t) limitSamples (buffer, numSamples));
    // The block passed in sets how many samples are written, so it goes through the same limits as
    // in processUp.
    oversampler->processSamplesDown (output);
}

template class OversamplingManagerJuce<float>;
template class OversamplingManagerJuce<double>;

} // namespace VantLib
