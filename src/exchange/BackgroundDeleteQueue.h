#pragma once

#include "exchange/DeletionQueue.h"

namespace VantLib
{

/** A DeletionQueue emptied every 100 ms by its own thread "BackgroundDeleteQueue". The owner
    starts the thread; the destructor waits for it to leave, then deletes what is left. */
template <typename T, typename WriterLock>
class BackgroundDeleteQueue : public DeletionQueue<T, WriterLock>, public juce::Thread
{
public:
    static constexpr int intervalMs = 100;

    explicit BackgroundDeleteQueue (int capacity)
        : DeletionQueue<T, WriterLock> (capacity)
        , juce::Thread ("BackgroundDeleteQueue")
    {
    }

    ~BackgroundDeleteQueue() override { stopThread (-1); }

    void run() override
    {
        while (! threadShouldExit())
        {
            deleteWaitingKernels();
            wait (intervalMs);
        }
    }

private:
    void deleteWaitingKernels()
    {
        T* kernel = nullptr;

        while (this->pop (kernel) && kernel != nullptr)
            delete kernel;
    }
};

} // namespace VantLib
