#pragma once

#include "core/CircularFIFOOwned.h"

namespace VantLib
{

/** A stock of kernels constructed in advance, so that the thread that needs one does not have
    to construct it. One thread fills it (no writer lock); any thread may take from it under the
    reader lock. The kernels still stocked are deleted with the queue. */
template <typename T, typename ReaderLock>
class CreationQueue : public CircularFIFOOwned<T*, juce::DummyCriticalSection, ReaderLock>
{
public:
    static constexpr int defaultCapacity = 10;

    explicit CreationQueue (int capacity = defaultCapacity)
        : CircularFIFOOwned<T*, juce::DummyCriticalSection, ReaderLock> (capacity)
    {
    }

    /** One stocked kernel, now the caller's, or null when the stock is empty. */
    T* take()
    {
        T* kernel = nullptr;
        this->pop (kernel);
        return kernel;
    }
};

} // namespace VantLib
