#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

namespace VantLib
{

/** A lock-free ring of multichannel audio between one writing thread and one reading thread.

    It holds at most capacity - 1 samples per channel: one slot always stays free, so that a full
    ring and an empty one differ. A write either fits whole or writes nothing. Each side reads the
    other side's index once, copies into or out of the stretch the ring gives it alone, and then
    publishes its own index, so the other side never sees an index ahead of the data.

    Nothing on the write, read or discard path allocates or locks. A FIFO is never resized or
    reset; its owner replaces it while neither side uses it.
*/
template <typename SampleType>
class AudioSampleFIFO
{
public:
    /** What each FIFO channel of a routed write receives. */
    struct ChannelRouting
    {
        enum Mode
        {
            copy = 1, ///< the source channel
            mid = 2,  ///< (source + second) x 0.5
            side = 3  ///< (source - second) x 0.5; any other mode gives silence
        };

        /** Per-channel values; every index at or beyond the end reads as defaultValue. */
        struct List
        {
            int operator[] (int index) const noexcept
            {
                return index >= 0 && index < static_cast<int> (values.size()) ? values[(size_t) index]
                                                                              : defaultValue;
            }

            std::vector<int> values;
            int defaultValue;
        };

        List sourceChannel{{}, 0};
        List mode{{}, copy};
        List secondChannel{{}, 1};
    };

    using SourceBlock = juce::dsp::AudioBlock<const SampleType>;
    using DestinationBlock = juce::dsp::AudioBlock<SampleType>;

    /** Allocates numChannels x capacity samples (silent) with both indices at 0. */
    AudioSampleFIFO (int numChannels, int capacity);

    int getNumChannels() const noexcept { return storage.getNumChannels(); }
    int getCapacity() const noexcept { return capacity; }

    /** Samples waiting to be read. */
    int getNumReady() const noexcept;

    /** Samples that a write may still add: capacity - ready - 1. */
    int getFreeSpace() const noexcept;

    /** Appends the source's samples when all of them fit and returns true; otherwise writes
        nothing and returns false. Without routing, FIFO channel k takes source channel k, for the
        channels both have; FIFO channels beyond keep their old content. maxChannels limits the
        FIFO channels written (-1: no limit). */
    bool write (const SourceBlock& source, const ChannelRouting* routing = nullptr,
                int maxChannels = -1) noexcept;

    /** Moves up to the destination's length of the oldest samples into it, for the channels
        both have, and returns how many samples it moved. The destination beyond them is left
        as it was. */
    int read (const DestinationBlock& destination) noexcept;

    /** Drops up to numSamples of the oldest samples without reading them. */
    void discard (int numSamples) noexcept;

private:
    int usedBetween (int readPosition, int writePosition) const noexcept;
    int wrap (int position) const noexcept { return position >= capacity ? position - capacity : position; }

    void writeChannel (SampleType* destination, const SourceBlock& source, int sourceStart, int length,
                       int fifoChannel, const ChannelRouting* routing) const noexcept;

    const int capacity;
    std::atomic<int> readIndex{0};
    std::atomic<int> writeIndex{0};
    juce::AudioBuffer<SampleType> storage;
    SampleType* const* channelPointers = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AudioSampleFIFO)
};

} // namespace VantLib
