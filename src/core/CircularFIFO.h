#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace VantLib
{

/** A fixed ring of item pointers between producers and one consumer.

    Each side has its own lock type: juce::CriticalSection where several threads share that side,
    juce::DummyCriticalSection where only one thread (or one already serialised by another lock)
    uses it, as the audio thread does. The ring never grows; its slots are allocated once.

    A push needs two free slots, so the ring holds at most capacity - 1 items and the slot just
    before the read position is never written while the reader may still be reading it. That is
    what lets pop move the read index before it reads the slot.
*/
template <typename ItemPointer, typename WriterLock, typename ReaderLock>
class CircularFIFO
{
public:
    explicit CircularFIFO (int capacity)
    {
        jassert (capacity > 1);
        items.insertMultiple (0, nullptr, capacity);
    }

    virtual ~CircularFIFO() = default;

    int getCapacity() const noexcept { return items.size(); }

    int getNumReady() const noexcept
    {
        const int ready = writeIndex.load() - readIndex.load();
        return ready < 0 ? ready + getCapacity() : ready;
    }

    int getFreeSpace() const noexcept
    {
        const int read = readIndex.load(), write = writeIndex.load();
        return read > write ? read - write : read - write + getCapacity();
    }

    /** Stores the item when there is room. A refused item stays with the caller. */
    bool push (ItemPointer item)
    {
        const typename WriterLock::ScopedLockType sl (writerLock);
        return store (item);
    }

    /** As push, but never waits for another writer: while one is pushing, the item is refused
        too. For a writer that must not wait (the audio thread) on a side that several share. */
    bool tryPush (ItemPointer item)
    {
        const juce::GenericScopedTryLock<WriterLock> sl (writerLock);
        return sl.isLocked() && store (item);
    }

    /** Takes the oldest item; false and a null item when the ring is empty. */
    bool pop (ItemPointer& item)
    {
        item = nullptr;

        if (getNumReady() <= 0)
            return false;

        const typename ReaderLock::ScopedLockType sl (readerLock);

        if (getNumReady() <= 0)
            return false;

        const int read = readIndex.load();
        readIndex.store (next (read));
        item = items[read];
        return true;
    }

    /** Empties the ring; the items still in it are neither returned nor deleted. */
    virtual void clear()
    {
        writeIndex.store (0);
        readIndex.store (0);
    }

private:
    int next (int index) const noexcept { return index + 1 < getCapacity() ? index + 1 : 0; }

    bool store (ItemPointer item)
    {
        if (getFreeSpace() < 2)
            return false;

        const int write = writeIndex.load();
        items.getReference (write) = item;
        writeIndex.store (next (write));
        return true;
    }

    std::atomic<int> readIndex{0};
    std::atomic<int> writeIndex{0};
    juce::Array<ItemPointer> items;
    WriterLock writerLock;
    ReaderLock readerLock;

    JUCE_DECLARE_NON_COPYABLE (CircularFIFO)
};

} // namespace VantLib
