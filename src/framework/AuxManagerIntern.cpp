/*
 * Keeps the lists of sends and endpoints and matches them by send identifier. Adding a send
 * purges, checks for a duplicate, appends and rebuilds under one hold of the lock, which is
 * re-entrant, so the methods can call each other. Reference counts decide lifetime: an entry whose
 * count is one is held by its list alone.
 */
#include "framework/AuxManagerIntern.h"

#include <atomic>

namespace VantLib
{
namespace
{
/** Registries made in this process so far; it keeps identifiers of successive registries apart
    when they are made within the same millisecond. */
std::atomic<juce::int64> registriesCreated{0};

template <typename ObjectType>
void removeLastToFirst (juce::ReferenceCountedArray<ObjectType>& list)
{
    while (! list.isEmpty())
        list.removeLast();
}

template <typename ObjectType>
void removeHeldOnlyByTheList (juce::ReferenceCountedArray<ObjectType>& list)
{
    // Going backwards keeps the indices still to visit valid, since a removal shifts only the
    // later elements.
    for (int i = list.size(); --i >= 0;)
        if (list.getObjectPointerUnchecked (i)->getReferenceCount() <= 1)
            list.remove (i);
}
} // namespace

template <typename SampleType>
AuxManagerIntern<SampleType>::AuxManagerIntern()
    : nextSendId (juce::Time::currentTimeMillis() + ++registriesCreated)
{
}

template <typename SampleType>
AuxManagerIntern<SampleType>::~AuxManagerIntern()
{
    removeLastToFirst (endpoints);
    removeLastToFirst (sends);
}

template <typename SampleType>
typename AuxManagerIntern<SampleType>::SendPtr AuxManagerIntern<SampleType>::addSend (SendPtr send)
{
    const juce::ScopedLock sl (lock);

    // A send that only the registry still holds belongs to an instance that is gone: it must not
    // keep that instance's restored send (same identifier) out.
    purgeUnreferenced();

    if (send == nullptr || isIdRegistered (send->getId()))
        return nullptr;

    sends.add (send);
    rebuildConnections();
    sendChangeMessage();
    return send;
}

template <typename SampleType>
void AuxManagerIntern<SampleType>::rebuildConnections()
{
    const juce::ScopedLock sl (lock);
    purgeUnreferenced();

    for (auto* send : sends)
    {
        // setEndpoints swaps, so this array comes back holding the send's old list; it must be a
        // new one for each send, or the next send would receive those endpoints.
        juce::ReferenceCountedArray<AuxEndpoint> none;
        send->setEndpoints (none);
    }

    for (auto* endpoint : endpoints)
        endpoint->connected = false;

    for (auto* send : sends)
    {
        juce::ReferenceCountedArray<AuxEndpoint> fed;

        for (auto* endpoint : endpoints)
        {
            // The connected test lets the first of several sends with one identifier win, so an
            // endpoint sits in one send's list at most and its FIFO has one writer.
            if (endpoint->sendId == send->getId() && ! endpoint->connected)
            {
                endpoint->connected = true;
                endpoint->setDisplayName (send->getDisplayName());
                fed.add (endpoint);
            }
        }

        send->setEndpoints (fed);
    }
}

template <typename SampleType>
void AuxManagerIntern<SampleType>::purgeUnreferenced()
{
    const juce::ScopedLock sl (lock);
    // Sends go first: a dropped send releases its endpoints, whose counts may then fall to one, so
    // the next call can drop them too.
    removeHeldOnlyByTheList (sends);
    removeHeldOnlyByTheList (endpoints);
}

template <typename SampleType>
juce::int64 AuxManagerIntern<SampleType>::allocateSendId()
{
    const juce::ScopedLock sl (lock);

    // The counter moves on even if the identifier is never registered, so two calls in a row give
    // different values.
    while (isIdRegistered (++nextSendId))
    {
    }

    return nextSendId;
}

// Takes no lock itself; addSend and allocateSendId call it with the lock held.
template <typename SampleType>
bool AuxManagerIntern<SampleType>::isIdRegistered (juce::int64 id) const
{
    for (auto* send : sends)
        if (send->getId() == id)
            return true;

    return false;
}

template class AuxManagerIntern<float>;

} // namespace VantLib
