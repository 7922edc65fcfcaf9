#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** The pool record behind InheritablePool: up to a fixed number of free memory blocks of one
    class, reused last in, first out.

    The slot list is sized by the constructor, which runs when the pool is set up at load, so no
    take or store ever allocates. The lock is held only for the pop or the push; blocks are never
    allocated or freed under it, and no other lock is taken inside it, so callers may create and
    delete pooled objects while holding locks of their own.
*/
class BasicPool
{
public:
    explicit BasicPool (int capacity) { slots.insertMultiple (0, nullptr, capacity); }
    ~BasicPool() { release(); }

    /** The block stored last, or null when none is stored. */
    void* take()
    {
        const juce::ScopedLock sl (lock);

        if (numStored > 0)
            return slots.getUnchecked (--numStored);

        return nullptr;
    }

    /** Keeps the block for a later take; false when the pool is full (or released) and the
        caller must free the block itself. */
    bool store (void* block)
    {
        const juce::ScopedLock sl (lock);

        if (numStored >= slots.size())
            return false;

        slots.setUnchecked (numStored++, block);
        return true;
    }

    /** Frees every stored block; the pool keeps its slots and goes on working. Objects alive at
        this moment are not touched. */
    void clear()
    {
        while (auto* block = take())
            ::operator delete (block);
    }

    /** Frees the stored blocks and the slot list: from then on every take gives null and every
        store is refused, so the pool passes blocks straight to the heap. */
    void release()
    {
        juce::Array<void*> list;
        int count = 0;

        {
            const juce::ScopedLock sl (lock);
            list.swapWith (slots);
            std::swap (count, numStored);
        }

        for (int i = 0; i < count; ++i)
            ::operator delete (list.getUnchecked (i));
    }

    int getNumStored() const
    {
        const juce::ScopedLock sl (lock);
        return numStored;
    }

    int getNumSlots() const
    {
        const juce::ScopedLock sl (lock);
        return slots.size();
    }

private:
    juce::CriticalSection lock;
    int numStored = 0;
    juce::Array<void*> slots;

    JUCE_DECLARE_NON_COPYABLE (BasicPool)
};

} // namespace VantLib
