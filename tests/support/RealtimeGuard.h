#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace tovi::test
{

/** Catches what audio code must never do on its thread: reach the heap, take a lock that can
    block, wait on a condition, a semaphore or a futex, sleep, or join a thread.

    The thread that constructs the guard is armed at once; other threads (an audio thread in a
    stress test) arm themselves with a ScopedArm. Every such call made on an armed thread is
    counted, whoever makes it (JUCE, the standard library), because the test executables
    interpose the C functions underneath: the malloc family and operator new and delete (see
    AllocationCounter), pthread_mutex_lock, the read-write and timed locks, pthread_cond_*wait,
    sem_*wait, futex waits made through syscall, nanosleep, clock_nanosleep, usleep and sleep,
    and pthread_join with its timed variants. So a std::mutex, a juce::CriticalSection, a
    juce::WaitableEvent, juce::Thread::sleep, std::this_thread::sleep_for and std::thread::join
    are all seen. Try-locks are counted apart and allowed: they never wait.

    The first calls are kept with their stacks, so that a failing test can name them.

    Under ThreadSanitizer, whose interceptors own the same functions, the guard stands aside for
    everything but heap calls (seesBlockingCalls() is false).
*/
class RealtimeGuard
{
public:
    enum class Kind
    {
        heapCall,
        blockingLock,
        sleep,
        join,
        tryLock
    };

    static constexpr int numKinds = 5;

    RealtimeGuard();
    ~RealtimeGuard();

    /** Arms the calling thread for this guard for its lifetime. */
    class ScopedArm
    {
    public:
        explicit ScopedArm (RealtimeGuard& guard);
        ~ScopedArm();

        ScopedArm (const ScopedArm&) = delete;
        ScopedArm& operator= (const ScopedArm&) = delete;

    private:
        RealtimeGuard* previous;
    };

    /** Temporarily disarms the calling thread (for work of the test, or of the host, between
        the calls under test). */
    class ScopedPause
    {
    public:
        ScopedPause();
        ~ScopedPause();

        ScopedPause (const ScopedPause&) = delete;
        ScopedPause& operator= (const ScopedPause&) = delete;

    private:
        RealtimeGuard* previous;
    };

    int64_t getCount (Kind kind) const noexcept { return counts[(size_t) kind].load(); }
    int64_t getHeapCalls() const noexcept { return getCount (Kind::heapCall); }
    int64_t getBlockingLocks() const noexcept { return getCount (Kind::blockingLock); }
    int64_t getSleeps() const noexcept { return getCount (Kind::sleep); }
    int64_t getJoins() const noexcept { return getCount (Kind::join); }
    int64_t getTryLocks() const noexcept { return getCount (Kind::tryLock); }

    /** No heap call, blocking lock, sleep or join; try-locks do not count. */
    bool isClean() const noexcept;

    /** The counts, then the first calls with their stacks. */
    std::string describe() const;

    void reset() noexcept;

    /** False under ThreadSanitizer: the guard then sees heap calls only. */
    static bool seesBlockingCalls() noexcept;

    /** Called by the interposed functions on every call; not for tests. */
    static void note (Kind kind, const char* function) noexcept;

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

private:
    static constexpr int maxRecordedCalls = 8;
    static constexpr int maxStackDepth = 24;

    struct Call
    {
        Kind kind = Kind::heapCall;
        const char* function = nullptr;
        int depth = 0;
        std::array<void*, maxStackDepth> stack{};
    };

    void record (Kind kind, const char* function) noexcept;

    std::array<std::atomic<int64_t>, numKinds> counts{};
    std::array<Call, maxRecordedCalls> calls{};
    std::atomic<int> numCalls{0};
    RealtimeGuard* previousOnConstructingThread = nullptr;
};

/** For EXPECT_TRUE: success when the guard saw nothing, else what it saw. */
::testing::AssertionResult isRealtimeSafe (const RealtimeGuard& guard);

} // namespace tovi::test
