/*
 * Implements a single-writer, single-reader audio ring through two wrapped indices. Writing and
 * reading take the same path: load both indices, work out how many samples can move, split that
 * run where the storage ends, copy channel by channel, then publish the side's own index. Each
 * side loads its own index relaxed, since no other thread stores it, and the other side's with
 * acquire, which pairs with that side's release store. Discarding moves the read index, so it
 * belongs to the reading thread.
 */
#include "framework/AudioSampleFIFO.h"

#include "platform/VectorOps.h"

namespace VantLib
{

using Platform::VectorOps;

template <typename SampleType>
AudioSampleFIFO<SampleType>::AudioSampleFIFO (int numChannels, int capacityToUse)
    : capacity (juce::jmax (1, capacityToUse))
    , storage (juce::jmax (0, numChannels), capacity)
{
    // The buffer's constructor leaves its memory uninitialised, and a write may skip channels that
    // a read still copies out.
    storage.clear();
    // These cached pointers stay valid only while storage is never resized.
    channelPointers = storage.getArrayOfWritePointers();
}

template <typename SampleType>
int AudioSampleFIFO<SampleType>::usedBetween (int readPosition, int writePosition) const noexcept
{
    // Equal indices mean empty. With capacity 8, read 6 and write 2, the difference -4 becomes 4:
    // slots 6, 7, 0 and 1.
    const int used = writePosition - readPosition;
    return used < 0 ? used + capacity : used;
}

template <typename SampleType>
int AudioSampleFIFO<SampleType>::getNumReady() const noexcept
{
    return usedBetween (readIndex.load (std::memory_order_acquire),
                        writeIndex.load (std::memory_order_acquire));
}

template <typename SampleType>
int AudioSampleFIFO<SampleType>::getFreeSpace() const noexcept
{
    // On the writing thread this is a lower bound, because the reader can only free more slots
    // meanwhile.
    return capacity - getNumReady() - 1;
}

template <typename SampleType>
bool AudioSampleFIFO<SampleType>::write (const SourceBlock& source, const ChannelRouting* routing,
                                         int maxChannels) noexcept
{
    const int numSamples = static_cast<int> (source.getNumSamples());

    if (numSamples <= 0)
        return true;

    // Acquire ensures the reader has finished copying out of the slots it released before they are
    // overwritten here.
    const int read = readIndex.load (std::memory_order_acquire);
    const int write = writeIndex.load (std::memory_order_relaxed);

    if (numSamples > capacity - usedBetween (read, write) - 1)
        return false;

    // With capacity 8, write 6 and 5 samples, 2 go to slots 6 and 7 and 3 to slots 0 to 2; the
    // index becomes 11 - 8 = 3.
    const int first = juce::jmin (numSamples, capacity - write);
    const int second = numSamples - first;

    int channels = getNumChannels();

    // A routed write isn't limited by the source's channel count, since channels without a valid
    // source are filled with silence.
    if (routing == nullptr)
        channels = juce::jmin (channels, static_cast<int> (source.getNumChannels()));

    // Channels past the limit keep old samples, yet the shared index still advances for them.
    if (maxChannels >= 0)
        channels = juce::jmin (channels, maxChannels);

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = channelPointers[channel];
        writeChannel (samples + write, source, 0, first, channel, routing);
        writeChannel (samples, source, first, second, channel, routing);
    }

    // Publishing must follow the copies. One subtraction is enough to wrap, as both terms are
    // below capacity.
    writeIndex.store (wrap (write + numSamples), std::memory_order_release);
    return true;
}

template <typename SampleType>
void AudioSampleFIFO<SampleType>::writeChannel (SampleType* destination, const SourceBlock& source,
                                                int sourceStart, int length, int fifoChannel,
                                                const ChannelRouting* routing) const noexcept
{
    if (length <= 0)
        return;

    const int sourceChannels = static_cast<int> (source.getNumChannels());
    const auto isSourceChannel = [sourceChannels] (int c) { return c >= 0 && c < sourceChannels; };
    const auto sourceSamples = [&source, sourceStart] (int c)
    { return source.getChannelPointer ((size_t) c) + sourceStart; };

    if (routing == nullptr)
    {
        VectorOps::copy (destination, sourceSamples (fifoChannel), length);
        return;
    }

    const int first = routing->sourceChannel[fifoChannel];
    const int mode = routing->mode[fifoChannel];
    const int second = routing->secondChannel[fifoChannel];

    // Copy mode is decided before the second channel is checked, so an invalid second channel
    // silences only mid and side.
    if (! isSourceChannel (first))
    {
        VectorOps::clear (destination, length);
    }
    else if (mode == ChannelRouting::copy)
    {
        VectorOps::copy (destination, sourceSamples (first), length);
    }
    else if (! isSourceChannel (second) || (mode != ChannelRouting::mid && mode != ChannelRouting::side))
    {
        VectorOps::clear (destination, length);
    }
    else
    {
        // Mid and side are formed in place, so routing needs no scratch memory.
        const auto sign = static_cast<SampleType> (mode == ChannelRouting::mid ? 1 : -1);
        // For samples 0.8 and 0.2, mid gives 0.5 and side gives 0.3.
        VectorOps::copy (destination, sourceSamples (first), length);
        VectorOps::addScaled (destination, sourceSamples (second), sign, length);
        VectorOps::scale (destination, static_cast<SampleType> (0.5), length);
    }
}

template <typename SampleType>
int AudioSampleFIFO<SampleType>::read (const DestinationBlock& destination) noexcept
{
    const int write = writeIndex.load (std::memory_order_acquire);
    const int read = readIndex.load (std::memory_order_relaxed);

    const int numSamples =
        juce::jmin (usedBetween (read, write), static_cast<int> (destination.getNumSamples()));

    if (numSamples <= 0)
        return 0;

    const int first = juce::jmin (numSamples, capacity - read);
    const int second = numSamples - first;
    // FIFO channels the destination lacks are consumed as well, because all channels share one
    // read index.
    const int channels = juce::jmin (getNumChannels(), static_cast<int> (destination.getNumChannels()));

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* samples = channelPointers[channel];
        auto* target = destination.getChannelPointer ((size_t) channel);
        VectorOps::copy (target, samples + read, first);
        VectorOps::copy (target + first, samples, second);
    }

    // This hands the slots back to the writer, so it must come after the last copy.
    readIndex.store (wrap (read + numSamples), std::memory_order_release);
    return numSamples;
}

template <typename SampleType>
void AudioSampleFIFO<SampleType>::discard (int numSamples) noexcept
{
    const int write = writeIndex.load (std::memory_order_acquire);
    const int read = readIndex.load (std::memory_order_relaxed);
    // A request beyond what is ready empties the ring; zero or a negative count changes nothing.
    const int skipped = juce::jmin (usedBetween (read, write), numSamples);

    if (skipped > 0)
        readIndex.store (wrap (read + skipped), std::memory_order_release);
}

// The member templates are defined in this source file, so other sample types need their own
// instantiation here to link.
template class AudioSampleFIFO<float>;
template class AudioSampleFIFO<double>;

} // namespace VantLib
