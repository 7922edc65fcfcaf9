#pragma once

#include "framework/AuxSend.h"

#include <juce_events/juce_events.h>

namespace VantLib
{

/** The process's registry of aux sends and endpoints, shared by every instance through
    AuxManager handles. It connects each endpoint to the registered send whose identifier it
    names, and tells its listeners (asynchronously) when a send was added.

    A receiving side appends its endpoints to endpoints under lock and calls
    rebuildConnections. Sends and endpoints that nobody else holds any more are dropped by
    purgeUnreferenced.
*/
template <typename SampleType>
class AuxManagerIntern : public juce::ChangeBroadcaster
{
public:
    using SendPtr = typename AuxSend<SampleType>::Ptr;

    AuxManagerIntern();
    ~AuxManagerIntern() override;

    /** Registers the send and returns it, or returns null when a send with its identifier is
        registered and still held by someone besides the registry. */
    SendPtr addSend (SendPtr send);

    /** Recomputes which send feeds which endpoint: each endpoint is fed by the first registered
        send with its identifier, or by none. */
    void rebuildConnections();

    /** Drops the sends and endpoints that only the registry holds. */
    void purgeUnreferenced();

    /** An identifier no registered send uses, for a new send. */
    juce::int64 allocateSendId();

    juce::int64 nextSendId;
    juce::CriticalSection lock;
    juce::ReferenceCountedArray<AuxSend<SampleType>> sends;
    juce::ReferenceCountedArray<AuxEndpoint> endpoints;

private:
    bool isIdRegistered (juce::int64 id) const;

    JUCE_DECLARE_NON_COPYABLE (AuxManagerIntern)
};

} // namespace VantLib
