#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

#include <semaphore.h>

namespace VantLib
{

/** Wakes one waiting thread, from any thread, the audio thread included: signal neither locks
    nor allocates nor waits (it posts a semaphore). Signals that come while the thread is busy
    are kept as one, so a thread that checks for its work after every wake-up misses nothing.

    A thread that waits here instead of on its own juce::Thread event passes itself to the
    constructor: asking it to exit then wakes it too.
*/
class WakeUpSignal : private juce::Thread::Listener
{
public:
    explicit WakeUpSignal (juce::Thread* waitingThread = nullptr);
    ~WakeUpSignal() override;

    void signal() noexcept;

    /** Waits until signalled, or at most timeoutMs (-1: for ever). True when signalled. */
    bool wait (int timeoutMs) noexcept;

private:
    void exitSignalSent() override { signal(); }

    sem_t semaphore;
    std::atomic<bool> pending{false};
    juce::Thread* thread;

    JUCE_DECLARE_NON_COPYABLE (WakeUpSignal)
};

} // namespace VantLib
