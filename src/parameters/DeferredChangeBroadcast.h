#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace VantLib
{

class ChangeBroadcastDispatcher;

/** The change broadcast of one host parameter, safe to trigger from any thread.

    On the message thread a change is sent at once (juce::ChangeBroadcaster's asynchronous
    message). Elsewhere (host automation on the audio thread, a state reader) sending would lock
    the message queue and allocate, so the change is only flagged, lock-free; one process-wide
    timer on the message thread then sends the flagged broadcasts every deliveryIntervalMs. Either
    way listeners get one callback for a burst of changes and read the latest value in it.
*/
class DeferredChangeBroadcast
{
public:
    static constexpr int deliveryIntervalMs = 20;

    explicit DeferredChangeBroadcast (juce::ChangeBroadcaster& broadcaster);
    ~DeferredChangeBroadcast();

    /** Any thread; never locks, waits or allocates off the message thread. */
    void post() noexcept;

    /** Stores the value as the last one broadcast and posts when it differs from the previous
        one: an unchanged value posts nothing. */
    template <typename ValueType>
    void postIfChanged (std::atomic<ValueType>& lastBroadcast, ValueType newValue) noexcept
    {
        if (lastBroadcast.exchange (newValue) != newValue)
            post();
    }

private:
    friend class ChangeBroadcastDispatcher;

    /** Message thread: sends the change when one was flagged. */
    void sendIfFlagged();

    juce::ChangeBroadcaster& broadcaster;
    std::atomic<bool> flagged{false};
    std::atomic<ChangeBroadcastDispatcher*> dispatcher{nullptr};

    JUCE_DECLARE_NON_COPYABLE (DeferredChangeBroadcast)
};

} // namespace VantLib
