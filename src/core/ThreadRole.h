#pragma once

#include <juce_events/juce_events.h>

namespace VantLib
{

/** Which thread is calling, asked without locking or allocating, so that the audio thread and
    the host's other real-time threads may ask too (JUCE's own message-thread check takes a
    mutex).

    Code that can either do heavy work now (allocate, design, build, wait for a lock) or hand it
    on to a thread of its own does it now only on the message thread or on that worker, and
    hands it on from every other thread: hosts call from several real-time threads, and the
    thread that ran the last block says nothing about the one calling now. */
class ThreadRole
{
public:
    /** Whether the calling thread is the message thread of an existing message manager. */
    static bool isMessageThread() noexcept
    {
        auto* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
    }

    /** Whether the calling thread is the given thread (null: none). */
    static bool isThread (const juce::Thread* thread) noexcept
    {
        return thread != nullptr && thread->getThreadId() == juce::Thread::getCurrentThreadId();
    }
};

} // namespace VantLib
