#include <juce_audio_processors/juce_audio_processors.h>

/** A stereo pass-through whose state is its latency in samples (one int32), for hosts under test:
    loading a state sets the latency it reports. Its tail is a fixed tailSeconds. */
class LatencyTestProcessor : public juce::AudioProcessor
{
public:
    static constexpr double tailSeconds = 0.25;

    LatencyTestProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo())
                              .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }

    const juce::String getName() const override { return "Latency Test"; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo() &&
               layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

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
