#pragma once

#include "exchange/BackgroundDeleteQueue100.h"

#include <mutex>

namespace VantLib
{

/** The one deletion queue per kernel type and process. The first user creates it and starts its
    thread; the last one to let go deletes it, which deletes every kernel still waiting. */
template <typename T>
class SharedDeletionQueue
{
public:
    using Queue = BackgroundDeleteQueue100<T, juce::CriticalSection>;

    static Queue& acquire()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (users++ == 0)
        {
            queue = new Queue();
            queue->startThread();
        }

        return *queue;
    }

    static void release()
    {
        Queue* toDelete = nullptr;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            jassert (users > 0);

            if (--users == 0)
                std::swap (toDelete, queue);
        }

        // Outside the lock: deleting waits for the queue's thread and for the kernels' builds.
        delete toDelete;
    }

private:
    static inline std::mutex mutex;
    static inline Queue* queue = nullptr;
    static inline int users = 0;
};

} // namespace VantLib
