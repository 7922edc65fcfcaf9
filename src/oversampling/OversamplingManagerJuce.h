#pragma once

#include "oversampling/OversamplingManager.h"

#include <memory>

namespace VantLib
{

/** JUCE's own oversampling stages (one half-band stage per doubling, maximum quality, integer
    latency), up to factor 16: equiripple FIR stages, or polyphase IIR stages with useMinimumPhase.
    The cut-off, the filter size and the two filter switches do not apply.

    The configuration keeps this algorithm's factor a power of two, so `factor` is JUCE's factor.
*/
template <typename SampleType>
class OversamplingManagerJuce : public OversamplingManager<SampleType>
{
public:
    using Block = typename OversamplingManager<SampleType>::Block;
    using OversamplingManager<SampleType>::OversamplingManager;

    int getAlgorithm() const override { return OverSamplingConfiguration::Juce; }

    /** Clears the history of JUCE's stages. */
    void reset() override;

    juce::String getName() const override { return "Juce"; }
    bool supportsFilterSettings() const override { return false; }
    int getMaxFactorExponent() const override { return 4; }

    /** Builds new JUCE stages for 2^floor (log2 factor) and returns their latency. */
    int prepare (int numChannelsToUse, int maxBlockSize, double sampleRate) override;

    /** JUCE's raised block of the first numChannelsToUse channels. Channels and samples beyond the
        prepared sizes are left out: JUCE's stages cannot grow on the audio thread. */
    Block processUp (juce::AudioBuffer<SampleType>& buffer, int numChannelsToUse, int numSamples) override;

    /** Brings JUCE's raised block back into buffer, within the same sizes as processUp. */
    void processDown (juce::AudioBuffer<SampleType>& buffer, int numChannelsToUse, int numSamples) override;

    const juce::dsp::Oversampling<SampleType>* getOversampler() const noexcept { return oversampler.get(); }

private:
    bool isRaising() const noexcept { return oversampler != nullptr && this->factor >= 2; }
    int limitChannels (const juce::AudioBuffer<SampleType>& buffer, int numChannelsToUse) const noexcept;
    int limitSamples (const juce::AudioBuffer<SampleType>& buffer, int numSamples) const noexcept;

    std::unique_ptr<juce::dsp::Oversampling<SampleType>> oversampler;
    int preparedChannels = 0;
    int preparedBlockSize = 0;
};

} // namespace VantLib
