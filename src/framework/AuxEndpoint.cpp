/*
 * Carries audio from a send's audio thread to a receiver through a FIFO, together with the send's
 * display name and channel names. Two locks split the state: audioLock covers replacing and
 * filling the FIFO, nameLock only the strings, so reading a name never costs an audio block.
 */
#include "framework/AuxEndpoint.h"

namespace VantLib
{

AuxEndpoint::AuxEndpoint (juce::int64 sendIdToReceive)
    : sendId (sendIdToReceive)
{
}

void AuxEndpoint::prepare (int numChannels, int capacity, const juce::StringArray& names)
{
    {
        const juce::ScopedLock sl (audioLock);

        // Registry rebuilds prepare endpoints again with unchanged values; comparing the shape
        // first keeps the audio already queued.
        if (fifo == nullptr || fifo->getNumChannels() != numChannels || fifo->getCapacity() != capacity)
            fifo = std::make_unique<AudioSampleFIFO<float>> (numChannels, capacity);
    }

    const juce::ScopedLock sl (nameLock);
    channelNames = names;
}

void AuxEndpoint::write (const juce::AudioBuffer<float>& block) noexcept
{
    const juce::ScopedTryLock tryLock (audioLock);

    if (tryLock.isLocked() && fifo != nullptr)
        fifo->write (AudioSampleFIFO<float>::SourceBlock (block));
}

juce::String AuxEndpoint::getDisplayName() const
{
    const juce::ScopedLock sl (nameLock);
    return displayName;
}

void AuxEndpoint::setDisplayName (const juce::String& name)
{
    const juce::ScopedLock sl (nameLock);
    displayName = name;
}

juce::StringArray AuxEndpoint::getChannelNames() const
{
    const juce::ScopedLock sl (nameLock);
    return channelNames;
}

} // namespace VantLib
