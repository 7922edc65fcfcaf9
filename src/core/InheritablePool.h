#pragma once

#include "core/BasicPool.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace VantLib
{

/** Gives a class a process-wide pool of its own memory blocks, so that creating and deleting its
    objects stops reaching the heap once the pool has warmed up.

    A pooled class names itself as T and derives from this publicly and virtually; it then gets
    class-specific allocation: creation takes the block returned last (or a fresh heap block when
    none is stored), deletion keeps the block unless N are stored already. No class may derive
    from a pooled class, since every block has the size of T.

    Each pool is set up at load, before any creation can reach it, with its N slots, and releases
    its blocks when the process ends or the plug-in is unloaded.
*/
template <typename T, int N, typename Policy>
class InheritablePool
{
public:
    static void* operator new (std::size_t size)
    {
        static_assert (alignof (T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                       "pooled blocks use the default alignment");
        jassert (size == sizeof (T));

        if (auto* block = takeFromPool())
            return block;

        return ::operator new (size);
    }

    static void operator delete (void* block) noexcept { returnToPool (block); }

    /** A free block of T's size, or null when none is stored. */
    static void* takeFromPool() { return getPool().take(); }

    /** Keeps the block for a later creation, or frees it when the pool is full. */
    static void returnToPool (void* block) noexcept
    {
        if (block != nullptr && ! getPool().store (block))
            ::operator delete (block);
    }

    /** Frees every block the pool holds; objects alive at this moment are not touched. */
    static void clearPool() { getPool().clear(); }

    static Policy& getPool()
    {
        juce::ignoreUnused (isSetUp);
        static Policy& pool = setUp();
        return pool;
    }

protected:
    InheritablePool() = default;
    ~InheritablePool() = default;

private:
    // The record lives in static storage and is never destroyed, so an object deleted while the
    // process shuts down still finds its lock; the exit-time release leaves a pool that passes
    // every block straight to the heap.
    static Policy& setUp()
    {
        auto* pool = new (storage) Policy (N);
        std::atexit (releaseAtExit);
        return *pool;
    }

    static void releaseAtExit() { getPool().release(); }

    alignas (Policy) static inline unsigned char storage[sizeof (Policy)]{};

    // Initialised at load in every program or plug-in that uses the pool.
    static inline const bool isSetUp = (getPool(), true);
};

} // namespace VantLib
