/*
 * Hands each audio block to the connected endpoints and keeps them shaped to the send's channel
 * count, capacity and channel names. endpointLock guards the list and these three values, nameLock
 * the display name alone. A new list (setEndpoints) and new values (prepare) both end in
 * prepareEndpoints, while feed only tries endpointLock and gives the block up when it is taken.
 */
#include "framework/AuxSend.h"

namespace VantLib
{

template <typename SampleType>
AuxSend<SampleType>::AuxSend (juce::int64 sendId, const juce::String& name, int channels, int fifoCapacity,
                              const juce::StringArray& names)
    : id (sendId)
    , displayName (name)
    , numChannels (channels)
    , capacity (fifoCapacity)
    , channelNames (names)
{
}

template <typename SampleType>
AuxSend<SampleType>::~AuxSend()
{
    while (! endpoints.isEmpty())
        endpoints.removeLast();
}

template <typename SampleType>
juce::String AuxSend<SampleType>::getDisplayName() const
{
    const juce::ScopedLock sl (nameLock);
    return displayName;
}

template <typename SampleType>
void AuxSend<SampleType>::setDisplayName (const juce::String& name)
{
    const juce::ScopedLock sl (nameLock);
    displayName = name;
}

template <typename SampleType>
void AuxSend<SampleType>::setEndpoints (juce::ReferenceCountedArray<AuxEndpoint>& newEndpoints)
{
    {
        // Only the swap needs the lock here. A feed that comes before the new endpoints are
        // prepared is harmless to them: write does nothing while an endpoint has no FIFO.
        const juce::ScopedLock sl (endpointLock);
        endpoints.swapWith (newEndpoints);
    }

    // newEndpoints now holds the old list; a copy keeps each new endpoint alive meanwhile.
    prepareEndpoints (getEndpoints());
}

template <typename SampleType>
void AuxSend<SampleType>::prepare (int channels, int fifoCapacity, const juce::StringArray& names)
{
    // Held until every endpoint is prepared, so feed skips its blocks meanwhile. prepareEndpoints
    // takes the lock again, which a juce::CriticalSection allows on the same thread.
    const juce::ScopedLock sl (endpointLock);
    numChannels = channels;
    capacity = fifoCapacity;
    channelNames = names;
    prepareEndpoints (endpoints);
}

template <typename SampleType>
void AuxSend<SampleType>::prepareEndpoints (const juce::ReferenceCountedArray<AuxEndpoint>& list)
{
    int channels, fifoCapacity;
    juce::StringArray names;

    {
        // Copying all three values under one lock keeps them consistent with each other if prepare
        // runs on another thread.
        const juce::ScopedLock sl (endpointLock);
        channels = numChannels;
        fifoCapacity = capacity;
        names = channelNames;
    }

    for (auto* endpoint : list)
        endpoint->prepare (channels, fifoCapacity, names);
}

template <typename SampleType>
void AuxSend<SampleType>::feed (const juce::AudioBuffer<SampleType>& block) noexcept
{
    const juce::ScopedTryLock tryLock (endpointLock);

    if (! tryLock.isLocked())
        return;

    // Each endpoint decides for itself: one with a full FIFO loses the block, the others still get
    // it.
    for (auto* endpoint : endpoints)
        endpoint->write (block);
}

template <typename SampleType>
int AuxSend<SampleType>::getNumChannels() const
{
    const juce::ScopedLock sl (endpointLock);
    return numChannels;
}

template <typename SampleType>
int AuxSend<SampleType>::getCapacity() const
{
    const juce::ScopedLock sl (endpointLock);
    return capacity;
}

template <typename SampleType>
juce::ReferenceCountedArray<AuxEndpoint> AuxSend<SampleType>::getEndpoints() const
{
    const juce::ScopedLock sl (endpointLock);
    // The returned copy holds a reference to each endpoint, so they stay alive if the list is
    // swapped afterwards.
    return endpoints;
}

template class AuxSend<float>;

} // namespace VantLib
