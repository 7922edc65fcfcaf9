/*
 * Passes the audio through by leaving the buffer untouched, and on each block caches what a host
 * may ask about later: the play head's frame rate and edit origin, and the first MIDI messages.
 * The vendor-specific call copies one of these cached records into memory the host supplies. The
 * MIDI record is a plain struct that processBlock rewrites, so a query belongs between blocks. The
 * latency has no field of its own: saving a state reads the base class's setting, and loading one
 * writes it.
 */
#include "support/BareProcessor.h"
#include "support/latency_plugin/EventReport.h"
#include "support/latency_plugin/TimeReport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

/** A stereo pass-through whose state is its latency in samples (one int32), for hosts under test:
    loading a state sets the latency it reports. Its tail is a fixed tailSeconds. It tells a VST 2
    host what its play head read on the last block (TimeReport) and the MIDI it was given on it
    (EventReport). */
class LatencyTestProcessor : public tovi::test::BareProcessor, public juce::VSTCallbackHandler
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
    bool acceptsMidi() const override { return true; }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        receiveMidi (midi);

        // Both start as NaN, so a missing play head, position or field is reported as absent and
        // not as a value left from an earlier block.
        auto rate = none, origin = none;

        if (auto* head = getPlayHead())
        {
            if (const auto position = head->getPosition())
            {
                if (const auto frameRate = position->getFrameRate())
                    rate = frameRate->getEffectiveRate();

                origin = position->getEditOriginTime().orFallback (none);
            }
        }

        framesPerSecond = rate;
        editOriginSeconds = origin;
    }

    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int,
                                                           void* ptr, float) override
    {
        // The pointer is checked before the index, so a null one answers 0 for either report. The
        // size of the target is not passed, so the caller must supply room for the whole record.
        if (ptr == nullptr)
            return 0;

        if (index == tovi::test::TimeReport::index)
        {
            *static_cast<tovi::test::TimeReport::PlayHeadReading*> (ptr) = {framesPerSecond,
                                                                            editOriginSeconds};
            return 1;
        }

        if (index == tovi::test::EventReport::index)
        {
            std::memcpy (ptr, &events, sizeof (events));
            return 1;
        }

        return 0;
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        // The block is replaced, not appended to, and is trimmed to the four bytes when the
        // temporary stream is destroyed. writeInt stores little-endian, as setStateInformation
        // reads it.
        juce::MemoryOutputStream (destData, false).writeInt (getLatencySamples());
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        // Shorter data leaves the latency as it was, and bytes after the first four are ignored.
        // The bytes 00 02 00 00 give 512 samples.
        if (sizeInBytes >= (int) sizeof (juce::int32))
            setLatencySamples (juce::ByteOrder::littleEndianInt (data));
    }

private:
    static constexpr double none = std::numeric_limits<double>::quiet_NaN();

    void receiveMidi (const juce::MidiBuffer& midi)
    {
        using tovi::test::EventReport;
        events = {};

        for (const auto metadata : midi)
        {
            // Messages past the limit are counted but not stored: six messages give numEvents 6
            // and four filled entries.
            if (events.numEvents < EventReport::maxEvents)
            {
                auto& seen = events.events[events.numEvents];
                seen.deltaFrames = metadata.samplePosition;
                // The full length is kept even when the bytes are cut, so a 40-byte message
                // reports 40 with its first 32 bytes.
                seen.numBytes = metadata.numBytes;
                std::memcpy (seen.bytes, metadata.data,
                             (size_t) std::min (metadata.numBytes, EventReport::maxBytes));
            }

            ++events.numEvents;
        }
    }

    std::atomic<double> framesPerSecond{none}, editOriginSeconds{none};
    tovi::test::EventReport::Received events{}; // the host asks between blocks

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyTestProcessor)
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LatencyTestProcessor();
}
