#pragma once

#include "exchange/CreationQueue.h"

#include <memory>

namespace VantLib
{

/** A CreationQueue kept stocked by its own thread "BackgroundCreationQueue", which refills it
    every 100 ms. The owner starts the thread; the destructor waits for it to leave. */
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

    void run() override
    {
        while (! threadShouldExit())
        {
            fill();
            wait (refillIntervalMs);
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
};

} // namespace VantLib
