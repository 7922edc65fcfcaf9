#include "support/BareProcessor.h"

/** A stereo pass-through whose state is its latency in samples (one int32), for hosts under test:
    loading a state sets the latency it reports. Its tail is a fixed tailSeconds. */
class LatencyTestProcessor : public tovi::test::BareProcessor
{
public:
    static constexpr double tailSeconds = 0.25;

    LatencyTestProcessor()
        : BareProcessor ("Latency Test", BusesProperties()
                                             .withInput ("Input", juce::AudioChannelSet::stereo())
                                             .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo() &&
               layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    double getTailLengthSeconds() const override { return tailSeconds; }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        juce::MemoryOutputStream (destData, false).writeInt (getLatencySamples());
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        if (sizeInBytes >= (int) sizeof (juce::int32))
            setLatencySamples (juce::ByteOrder::littleEndianInt (data));
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyTestProcessor)
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LatencyTestProcessor();
}
