#pragma once

#include "core/WakeUpSignal.h"
#include "exchange/CreationQueue.h"

#include <memory>

namespace VantLib
{

/** A CreationQueue kept stocked by its own thread "BackgroundCreationQueue", which refills it
    whenever a kernel is taken and otherwise sleeps; after a refill that ran out of memory it
    tries again every 100 ms. The owner starts the thread; the destructor waits for it to leave. */
template <typename T, typename ReaderLock>
class BackgroundCreationQueue : public CreationQueue<T, ReaderLock>, public juce::Thread
{
public:
    static constexpr int refillIntervalMs = 100;

    explicit BackgroundCreationQueue (int capacity = CreationQueue<T, ReaderLock>::defaultCapacity)
        : CreationQueue<T, ReaderLock> (capacity)
        , juce::Thread ("BackgroundCreationQueue")
    {
    }

    ~BackgroundCreationQueue() override { stopThread (-1); }

    /** One stocked kernel, now the caller's, or null when the stock is empty; the thread then
        makes a new one. */
    T* take()
    {
        auto* kernel = CreationQueue<T, ReaderLock>::take();
        wakeUp.signal();
        return kernel;
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            fill();
            wakeUp.wait (this->getFreeSpace() >= 2 ? refillIntervalMs : -1);
        }
    }

    /** Constructs kernels until the ring is full. Only the queue's own thread may call it once
        the thread runs (the ring has a single writer). */
    void fill()
    {
        try
        {
            while (this->getFreeSpace() >= 2 && ! threadShouldExit())
            {
                auto kernel = std::make_unique<T>();

                if (! this->push (kernel.get()))
                    break;

                kernel.release();
            }
        }
        catch (...)
        {
            // Out of memory: the stock stays short; the next round tries again and a taker
            // that finds it empty constructs its own kernel.
        }
    }

private:
    WakeUpSignal wakeUp{this};
};

} // namespace VantLib
