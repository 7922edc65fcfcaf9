#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "platform/VectorOps.h"

#include <algorithm>

namespace VantLib
{

/** A scratch copy of an audio block whose storage only ever grows.

    Processing code copies a block here when it must keep the input while the same channels are
    overwritten (in-place convolution, a kernel that warms up or fades out beside the current
    one). Once the storage is as large as the largest block, backing up never allocates; call
    ensureSize off the audio thread to get there before processing.

    The copy is returned as an AudioBlock over the storage's channels, valid until the next
    backup into the same object.
*/
template <typename T>
class AudioBufferBackup
{
public:
    AudioBufferBackup() = default;
    virtual ~AudioBufferBackup() = default;

    /** Grows the storage to at least numChannels x numSamples; never shrinks and keeps no content. */
    void ensureSize (int numChannels, int numSamples)
    {
        const int channels = std::max (storage.getNumChannels(), numChannels);
        const int samples = std::max (storage.getNumSamples(), numSamples);

        if (channels != storage.getNumChannels() || samples != storage.getNumSamples())
            storage.setSize (channels, samples, false, false, true);
    }

    /** Copies numSamples of each of the channels and returns a view of the copy. */
    juce::dsp::AudioBlock<T> backup (const T* const* channels, int numChannels, int numSamples)
    {
        numChannels = std::max (0, numChannels);
        numSamples = std::max (0, numSamples);
        ensureSize (numChannels, numSamples);
        auto* const* copies = storage.getArrayOfWritePointers();

        for (int c = 0; c < numChannels; ++c)
            Platform::VectorOps::copy (copies[c], channels[c], numSamples);

        return {copies, (size_t) numChannels, (size_t) numSamples};
    }

    /** Copies the block (from its own start sample) and returns a view of the copy. */
    juce::dsp::AudioBlock<T> backup (const juce::dsp::AudioBlock<const T>& block)
    {
        const int numChannels = (int) block.getNumChannels();
        const int numSamples = (int) block.getNumSamples();
        ensureSize (numChannels, numSamples);
        auto* const* copies = storage.getArrayOfWritePointers();

        for (int c = 0; c < numChannels; ++c)
            Platform::VectorOps::copy (copies[c], block.getChannelPointer ((size_t) c), numSamples);

        return {copies, (size_t) numChannels, (size_t) numSamples};
    }

    /** A view of the storage's first channels, grown to the size first; nothing is copied, so
        the contents are whatever the storage held. For scratch channels beside a backup: size
        the storage for both before the backup, since growing it loses what it held. */
    juce::dsp::AudioBlock<T> getBlock (int numChannels, int numSamples)
    {
        numChannels = std::max (0, numChannels);
        numSamples = std::max (0, numSamples);
        ensureSize (numChannels, numSamples);
        return juce::dsp::AudioBlock<T> (storage)
            .getSubBlock (0, (size_t) numSamples)
            .getSubsetChannelBlock (0, (size_t) numChannels);
    }

    /** Exchanges the storage with another's: a larger one made beforehand takes over without
        anything being allocated or freed here. */
    void swapWith (AudioBufferBackup& other) noexcept { std::swap (storage, other.storage); }

    /** The storage's present capacity. */
    int getCapacityChannels() const noexcept { return storage.getNumChannels(); }
    int getCapacitySamples() const noexcept { return storage.getNumSamples(); }

    AudioBufferBackup (const AudioBufferBackup&) = delete;
    AudioBufferBackup& operator= (const AudioBufferBackup&) = delete;

private:
    juce::AudioBuffer<T> storage;
};

} // namespace VantLib
