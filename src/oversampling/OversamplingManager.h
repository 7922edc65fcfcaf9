#pragma once

#include "oversampling/OverSamplingConfiguration.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace VantLib
{

/** Raises a block to the oversampled rate (processUp) and brings it back (processDown), for one
    sample precision; one class per algorithm.

    The processor base owns one per precision. Before each prepare it writes the settings members
    below; the manager only reads them, and reports the delay its filters add in host-rate
    samples. Call processUp and processDown in pairs, on the audio thread, with the same channel
    and sample counts.

    This class gives the behaviour at factor 1, where nothing is filtered: processUp hands out
    the buffer itself, processDown leaves it unchanged and prepare reports no latency.
*/
template <typename SampleType>
class OversamplingManager
{
public:
    using Block = juce::dsp::AudioBlock<SampleType>;

    /** The largest factor the base lets a manager raise by. */
    static constexpr int maxFactor = 256;

    /** The longest filter the managers design, in taps per unit of factor. */
    static constexpr int maxBandlimitFilterSize = 1024;

    /** Makes the manager of the configuration's algorithm (3: GenerationV2FIR, 2: Juce, any other
        value: GenerationV1), with construction settings and no filters, into out. */
    static void create (std::unique_ptr<OversamplingManager>& out, OverSamplingConfiguration& configuration);

    /** The same for the given algorithm, over the configuration. */
    static void create (std::unique_ptr<OversamplingManager>& out, OverSamplingConfiguration& configuration,
                        int algorithm);

    explicit OversamplingManager (OverSamplingConfiguration& configurationToUse)
        : configuration (&configurationToUse)
    {
    }

    virtual int getAlgorithm() const = 0;

    /** Clears filter history, keeping the design. */
    virtual void reset() {}

    virtual ~OversamplingManager() = default;

    virtual juce::String getName() const = 0;

    /** Whether cutOffNyquist, bandlimitFilterSize and the two filter switches apply. */
    virtual bool supportsFilterSettings() const = 0;

    /** The largest factor is 2 to this power. */
    virtual int getMaxFactorExponent() const = 0;

    /** Builds the filters for the settings members; returns the latency in host-rate samples. */
    virtual int prepare (int numChannelsToUse, int maxBlockSize, double sampleRateToUse)
    {
        juce::ignoreUnused (numChannelsToUse, maxBlockSize, sampleRateToUse);
        return 0;
    }

    /** The block at the raised rate, numChannels x numSamples x factor samples. Here: a block
        over buffer itself, within its channels and samples. */
    virtual Block processUp (juce::AudioBuffer<SampleType>& buffer, int numChannelsToUse, int numSamples)
    {
        return Block (buffer)
            .getSubsetChannelBlock (0, (size_t) juce::jlimit (0, buffer.getNumChannels(), numChannelsToUse))
            .getSubBlock (0, (size_t) juce::jlimit (0, buffer.getNumSamples(), numSamples));
    }

    /** Writes numSamples host-rate samples per channel back into buffer. */
    virtual void processDown (juce::AudioBuffer<SampleType>& buffer, int numChannelsToUse, int numSamples)
    {
        juce::ignoreUnused (buffer, numChannelsToUse, numSamples);
    }

    /** Sets the settings members back to their construction values. */
    void resetSettings() noexcept
    {
        factor = -1;
        cutOffNyquist = 0.0;
        bandlimitFilterSize = 0;
        useMinimumPhase = false;
        minimumPhaseOrder = 1;
        numChannels = 0;
        sampleRate = -1.0;
        latency = 0;
    }

    OverSamplingConfiguration* configuration;
    int factor = -1;
    double cutOffNyquist = 0.0;
    int bandlimitFilterSize = 0;
    bool useMinimumPhase = false;
    int minimumPhaseOrder = 1;
    int numChannels = 0;
    double sampleRate = -1.0;
    int latency = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (OversamplingManager)
};

} // namespace VantLib
