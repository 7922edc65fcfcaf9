#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** The pool record behind InheritablePool: up to a fixed number of free memory blocks of one
    class, reused last in, first out.

    The lock is held only for the pop or the push (and, on the first take, for sizing the slot
    list); blocks are never allocated or freed under it, and no other lock is taken inside it, so
    callers may create and delete pooled objects while holding locks of their own.
*/
class BasicPool
{
public:
    BasicPool() = default;
    ~BasicPool() { clear(); }

    /** The block stored last, or null when none is stored. The first take gives the pool its
        capacity slots. */
    void* take (int capacity)
    {
        const juce::ScopedLock sl (lock);

        if (slots.isEmpty())
            slots.insertMultiple (0, nullptr, capacity);

        if (numStored > 0)
            return slots.getUnchecked (--numStored);

        return nullptr;
    }

    /** Keeps the block for a later take; false when the pool is full (or was never taken from)
        and the caller must free the block itself. */
    bool store (void* block)
    {
        const juce::ScopedLock sl (lock);

        if (numStored >= slots.size())
            return false;

        slots.setUnchecked (numStored++, block);
        return true;
    }

    /** Frees every stored block and the slot list. Objects alive at this moment are not touched. */
    void clear()
    {
        for (;;)
        {
            void* block = nullptr;

            {
                const juce::ScopedLock sl (lock);

                if (numStored == 0)
                    break;

                block = slots.getUnchecked (--numStored);
            }

            ::operator delete (block);
        }

        const juce::ScopedLock sl (lock);
        slots.clear();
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
