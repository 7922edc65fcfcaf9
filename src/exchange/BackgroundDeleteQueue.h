#pragma once

#include "core/WakeUpSignal.h"
#include "exchange/DeletionQueue.h"

namespace VantLib
{

/** A DeletionQueue emptied by its own thread "BackgroundDeleteQueue", which sleeps until a kernel
    is queued through add or tryAdd. The owner starts the thread; the destructor waits for it to
    leave, then deletes what is left. */
template <typename T, typename WriterLock>
class BackgroundDeleteQueue : public DeletionQueue<T, WriterLock>, public juce::Thread
{
public:
    explicit BackgroundDeleteQueue (int capacity)
        : DeletionQueue<T, WriterLock> (capacity)
        , juce::Thread ("BackgroundDeleteQueue")
    {
    }

    ~BackgroundDeleteQueue() override { stopThread (-1); }

    /** Queues a kernel for deletion and wakes the thread; false (the kernel stays the caller's)
        when the ring is full. */
    bool add (T* kernel)
    {
        if (! this->push (kernel))
            return false;

        wakeUp.signal();
        return true;
    }

    /** As add, without ever waiting: also false while another thread is queuing. For the audio
        thread. */
    bool tryAdd (T* kernel) noexcept
    {
        if (! this->tryPush (kernel))
            return false;

        wakeUp.signal();
        return true;
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            deleteWaitingKernels();
            wakeUp.wait (-1);
        }
    }

private:
    void deleteWaitingKernels()
    {
        T* kernel = nullptr;

        while (this->pop (kernel) && kernel != nullptr)
            delete kernel;
    }

    WakeUpSignal wakeUp{this};
};

} // namespace VantLib
