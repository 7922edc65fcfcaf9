#include "parameters/DeferredChangeBroadcast.h"

#include "shared/MessageThread.h"

namespace VantLib
{

/** The process-wide timer that sends the flagged broadcasts. It lives until JUCE shuts down (on
    the message thread), so no thread ever destroys it while its timer may be calling it. */
class ChangeBroadcastDispatcher : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    ChangeBroadcastDispatcher() { noteMessageThread(); }

    ~ChangeBroadcastDispatcher() override
    {
        stopTimer();

        const juce::ScopedLock sl (lock);

        for (auto* broadcast : broadcasts)
            broadcast->dispatcher = nullptr;

        clearSingletonInstance();
    }

    JUCE_DECLARE_SINGLETON (ChangeBroadcastDispatcher, false)

    void add (DeferredChangeBroadcast& broadcast)
    {
        const juce::ScopedLock sl (lock);
        broadcasts.add (&broadcast);

        if (! isTimerRunning())
            startTimer (DeferredChangeBroadcast::deliveryIntervalMs);
    }

    void remove (DeferredChangeBroadcast& broadcast)
    {
        const juce::ScopedLock sl (lock);
        broadcasts.removeFirstMatchingValue (&broadcast);

        if (broadcasts.isEmpty())
            stopTimer();
    }

    /** Lock-free: MessageManager::isThisTheMessageThread takes a mutex, so the message thread's
        id is kept here, noted by the timer (which runs there) and by a construction there. */
    bool isMessageThread() const noexcept
    {
        return messageThreadId.load() == juce::Thread::getCurrentThreadId();
    }

    void noteFlagged() noexcept { anyFlagged = true; }

private:
    void noteMessageThread()
    {
        if (isThisTheMessageThread())
            messageThreadId = juce::Thread::getCurrentThreadId();
    }

    void timerCallback() override
    {
        messageThreadId = juce::Thread::getCurrentThreadId();

        if (! anyFlagged.exchange (false))
            return;

        const juce::ScopedLock sl (lock);

        for (auto* broadcast : broadcasts)
            broadcast->sendIfFlagged();
    }

    juce::CriticalSection lock;
    juce::Array<DeferredChangeBroadcast*> broadcasts;
    std::atomic<bool> anyFlagged{false};
    std::atomic<juce::Thread::ThreadID> messageThreadId{nullptr};

    JUCE_DECLARE_NON_COPYABLE (ChangeBroadcastDispatcher)
};

JUCE_IMPLEMENT_SINGLETON (ChangeBroadcastDispatcher)

//==============================================================================
DeferredChangeBroadcast::DeferredChangeBroadcast (juce::ChangeBroadcaster& owner)
    : broadcaster (owner)
{
    auto* instance = ChangeBroadcastDispatcher::getInstance();
    instance->add (*this);
    dispatcher = instance;
}

DeferredChangeBroadcast::~DeferredChangeBroadcast()
{
    if (auto* instance = dispatcher.load())
        instance->remove (*this);
}

void DeferredChangeBroadcast::post() noexcept
{
    auto* instance = dispatcher.load();

    if (instance == nullptr)
        return;

    if (instance->isMessageThread())
    {
        broadcaster.sendChangeMessage();
        return;
    }

    flagged = true;
    instance->noteFlagged();
}

void DeferredChangeBroadcast::sendIfFlagged()
{
    if (flagged.exchange (false))
        broadcaster.sendChangeMessage();
}

} // namespace VantLib
