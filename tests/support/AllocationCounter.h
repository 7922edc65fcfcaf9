#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tovi::test
{

/** Counts heap allocations and releases made on armed threads.

    The thread that constructs the counter is armed at once; other threads (an audio thread in a
    stress test) arm themselves with a ScopedArm. Every malloc-family call and every global
    operator new/delete made on an armed thread is counted, whoever makes it (JUCE's HeapBlock
    included), so "no allocation on the audio path" can be asserted instead of read.

    It also keeps the bytes: those allocated minus those released on armed threads since the last
    reset, and the highest that figure reached, so the memory a piece of code holds at its peak can
    be asserted too. Releases of blocks allocated before the reset lower the figure as well.

    Its hooks also tell RealtimeGuard, which audio-path tests arm instead: it sees locks, waits,
    sleeps and joins as well.
*/
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    /** Arms the calling thread for this counter for its lifetime. */
    class ScopedArm
    {
    public:
        explicit ScopedArm (AllocationCounter& counter);
        ~ScopedArm();

        ScopedArm (const ScopedArm&) = delete;
        ScopedArm& operator= (const ScopedArm&) = delete;

    private:
        AllocationCounter* previous;
    };

    /** Temporarily stops counting on the calling thread (for a test's own bookkeeping). */
    class ScopedPause
    {
    public:
        ScopedPause();
        ~ScopedPause();

        ScopedPause (const ScopedPause&) = delete;
        ScopedPause& operator= (const ScopedPause&) = delete;

    private:
        AllocationCounter* previous;
    };

    int64_t getAllocations() const noexcept { return allocations.load(); }
    int64_t getDeallocations() const noexcept { return deallocations.load(); }
    int64_t getTotal() const noexcept { return getAllocations() + getDeallocations(); }

    /** Bytes allocated minus bytes released since the last reset. */
    int64_t getLiveBytes() const noexcept { return liveBytes.load(); }

    /** The highest getLiveBytes() reached since the last reset: the byte high-water mark. */
    int64_t getPeakBytes() const noexcept { return peakBytes.load(); }

    /** Clears the counts and the bytes; the high-water mark starts again from zero. */
    void reset() noexcept;

    /** Whether the hooks are in place in this executable (a sanitizer may refuse them). Linking
        anything that calls it brings the hooks in. */
    static bool seesHeapCalls() noexcept;

    // Called by the hooks with the block's size; not for tests.
    static void noteAllocation (size_t bytes = 0) noexcept;
    static void noteDeallocation (size_t bytes = 0) noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    std::atomic<int64_t> allocations{0}, deallocations{0};
    std::atomic<int64_t> liveBytes{0}, peakBytes{0};
    AllocationCounter* previousOnConstructingThread = nullptr;
};

} // namespace tovi::test
