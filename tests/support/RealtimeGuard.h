#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace tovi::test
{

/** Catches what audio code must never do on its thread: reach the heap, take a lock that can
    block, wait on a condition, a semaphore or a futex, sleep, join or start a thread, spin on
    sched_yield, or touch a file.

    The thread that constructs the guard is armed at once; other threads (an audio thread in a
    stress test) arm themselves with a ScopedArm. Every such call made on an armed thread is
    counted, whoever makes it (JUCE, the standard library), because the test executables
    interpose the C functions underneath: the malloc family and operator new and delete (see
    AllocationCounter), pthread_mutex_lock, the read-write and timed locks, pthread_cond_*wait,
    sem_*wait, futex waits made through syscall, nanosleep, clock_nanosleep, usleep and sleep,
    and pthread_join with its timed variants, pthread_create, sched_yield, and open, openat,
    read, write and fsync. So a std::mutex, a juce::CriticalSection, a juce::WaitableEvent,
    juce::Thread::sleep, std::this_thread::sleep_for, std::thread::join, starting a thread, the
    spin of a busy juce::SpinLock and a juce::File read are all seen. Try-locks are counted apart
    and allowed: they never wait.

    A second mode watches the holders of one lock (the host's callback lock, which the audio
    thread waits for): a guard made with holdersOf counts the same calls on every thread while
    it holds that lock, except on threads armed as audio threads (whose own guard counts them)
    and on paused threads. Holds that began before the guard are not seen; taking the watched
    lock again while holding it never waits and is not counted.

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
        fileAccess,
        spinYield,
        threadStart,
        tryLock
    };

    static constexpr int numKinds = 8;

    /** Arms the constructing thread as an audio thread. */
    RealtimeGuard();
    ~RealtimeGuard();

    /** The second mode: counts on whichever thread holds the lock while it holds it. One such
        guard at a time. */
    struct HoldersOf
    {
        const void* lock;
    };

    explicit RealtimeGuard (HoldersOf watched);

    static HoldersOf holdersOf (const juce::CriticalSection& lock) noexcept { return {&lock}; }

    /** Arms the calling thread as an audio thread for this guard for its lifetime. */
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
        the calls under test); a holder guard does not count it meanwhile either. */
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
    int64_t getFileAccesses() const noexcept { return getCount (Kind::fileAccess); }
    int64_t getSpinYields() const noexcept { return getCount (Kind::spinYield); }
    int64_t getThreadStarts() const noexcept { return getCount (Kind::threadStart); }
    int64_t getTryLocks() const noexcept { return getCount (Kind::tryLock); }

    /** Nothing but try-locks. */
    bool isClean() const noexcept;

    /** The counts, then the first calls with their stacks. */
    std::string describe() const;

    void reset() noexcept;

    /** False under ThreadSanitizer: the guard then sees heap calls only, and a holder guard
        nothing (the holds are not seen). */
    static bool seesBlockingCalls() noexcept;

    /** Whether this guard watches the holders of a lock. */
    bool watchesHolders() const noexcept { return watchedLock != nullptr; }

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
    const void* watchedLock = nullptr;
};

/** For EXPECT_TRUE: success when the guard saw nothing, else what it saw. A holder guard under
    ThreadSanitizer succeeds: it can see nothing there. */
::testing::AssertionResult isRealtimeSafe (const RealtimeGuard& guard);

} // namespace tovi::test
