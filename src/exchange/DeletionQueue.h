#pragma once

#include "core/CircularFIFOOwned.h"

namespace VantLib
{

/** Retired kernels waiting to be deleted away from the thread that retired them. Any thread
    pushes under the writer lock; one thread deletes (no reader lock). The kernels still waiting
    are deleted with the queue. */
template <typename T, typename WriterLock>
class DeletionQueue : public CircularFIFOOwned<T*, WriterLock, juce::DummyCriticalSection>
{
public:
    explicit DeletionQueue (int capacity)
        : CircularFIFOOwned<T*, WriterLock, juce::DummyCriticalSection> (capacity)
    {
    }
};

} // namespace VantLib
