/*
 * Counts the calls that audio code must not make and keeps the stacks of the first ones. A C
 * function defined at the end takes the place of the library's, tells note about the call and then
 * forwards it. note picks the guard armed on the calling thread, or else the holder guard if the
 * thread holds the watched lock, and record stores the call there. The choice rests on
 * thread-local state plus two process-wide atomics. Work that may allocate or lock, such as symbol
 * lookup and the first backtrace, is done at load, before a guard is armed.
 */
#include "support/RealtimeGuard.h"

#include "support/AllocationCounter.h"
#include "support/ReadGate.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand for describeFrame, which calls it in AddressSanitizer builds.
extern "C" void __sanitizer_symbolize_pc (void* pc, const char* format, char* out, size_t size);
#endif

namespace tovi::test
{
namespace
{
// Plain values in static TLS of the executable: reading them never allocates or locks.
thread_local RealtimeGuard* armedGuard = nullptr;

// Set while a call is being recorded: what the recording itself calls is not counted.
thread_local bool recording = false;

// Arms as an audio thread and pauses in force on this thread, and its holds of the watched lock.
thread_local int audioArms = 0;
// A counter rather than a flag, so that pauses can nest: after two begin and one ends it is 1, and
// the holder guard still skips this thread.
thread_local int pauses = 0;
// Goes up again when a recursive lock is retaken, so the thread stops being a holder at the last
// unlock, not at the first.
thread_local int watchedHolds = 0;

// The holder guard and the mutex inside the lock it watches.
std::atomic<RealtimeGuard*> holderGuard{nullptr};
// Null while no lock is watched. The lock functions compare addresses with it and do not look
// inside the mutex.
std::atomic<const void*> watchedMutex{nullptr};

const char* nameOf (RealtimeGuard::Kind kind)
{
    switch (kind)
    {
        case RealtimeGuard::Kind::heapCall:
            return "heap calls";
        case RealtimeGuard::Kind::blockingLock:
            return "blocking locks or waits";
        case RealtimeGuard::Kind::sleep:
            return "sleeps";
        case RealtimeGuard::Kind::join:
            return "joins";
        case RealtimeGuard::Kind::fileAccess:
            return "file accesses";
        case RealtimeGuard::Kind::spinYield:
            return "spin yields";
        case RealtimeGuard::Kind::threadStart:
            return "thread starts";
        case RealtimeGuard::Kind::tryLock:
            return "try-locks (allowed)";
    }

    // Reached only by a value outside the enum; with no default case, the compiler can warn when a
    // new kind has no name here.
    return "?";
}

/** A frame as "function file:line" where the sanitizer's symbolizer is there, else its function
    name from the dynamic symbols, else "file+offset" (for addr2line -f -C -e file offset). */
std::string describeFrame (void* address)
{
#if defined(__SANITIZE_ADDRESS__)
    // Zero-filled, so that a symbolizer that writes nothing leaves an empty string and the dynamic
    // symbols are tried next.
    char symbolized[1024] = {};
    __sanitizer_symbolize_pc (address, "%f %L", symbolized, sizeof (symbolized));

    if (symbolized[0] != 0)
        return symbolized;
#endif

    Dl_info info{};

    // An address may lie in no loaded object, or in one that exports no symbol for it, as with
    // static functions. In the first case info stays zeroed, so the file is "?" and the offset is
    // the whole address. In the second, an object loaded at 0x1000 and an address of 0x1234 give
    // "+0x234".
    if (dladdr (address, &info) == 0 || info.dli_sname == nullptr)
    {
        std::ostringstream unknown;
        unknown << (info.dli_fname != nullptr ? info.dli_fname : "?") << "+0x" << std::hex
                << (reinterpret_cast<char*> (address) - reinterpret_cast<char*> (info.dli_fbase));
        return unknown.str();
    }

    int status = 0;
    // Fails for plain C names such as read, which are then used as they are. The result is a
    // malloc buffer that the caller owns: it is copied into name before it is freed, and freeing
    // null does nothing.
    char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
    std::free (demangled);
    return name;
}

/** backtrace loads the unwinder on its first call; that happens here, at load, never while a
    call is being recorded. */
struct UnwinderWarmUp
{
    UnwinderWarmUp()
    {
        void* frames[4];
        backtrace (frames, 4);
    }
};

// Nobody reads it: it exists for its constructor, which runs during static initialization.
[[maybe_unused]] const UnwinderWarmUp unwinderWarmUp;
} // namespace

// Remembers the guard that was armed before, so guards can nest: while the inner one lives it
// counts this thread's calls and the outer one does not.
RealtimeGuard::RealtimeGuard()
    : previousOnConstructingThread (armedGuard)
{
    armedGuard = this;
    ++audioArms;
}

// Leaves armedGuard alone, so the constructing thread is not armed by this and is counted only
// while it holds the lock.
RealtimeGuard::RealtimeGuard (HoldersOf watched)
    : watchedLock (watched.lock)
{
    // A juce::CriticalSection is its pthread mutex and nothing else.
    static_assert (sizeof (juce::CriticalSection) == sizeof (pthread_mutex_t));

    RealtimeGuard* none = nullptr;
    // Claims the single holder slot, which succeeds only if it was empty.
    const bool alone = holderGuard.compare_exchange_strong (none, this);
    jassert (alone);
    juce::ignoreUnused (alone);
    // The lock's address serves as the address of its mutex, which is what pthread_mutex_lock
    // receives. It is published after the guard, so a thread that begins to count holds has a
    // guard to report to.
    watchedMutex.store (watchedLock);
}

RealtimeGuard::~RealtimeGuard()
{
    if (watchesHolders())
    {
        // Undone in the reverse order of the constructor: new holds stop being counted before the
        // guard is withdrawn.
        watchedMutex.store (nullptr);
        holderGuard.store (nullptr);
        return;
    }

    // An audio thread's guard may go on another thread, after the audio thread ended.
    if (armedGuard == this)
    {
        // Nested guards have to go in reverse order of construction, since each puts back the
        // pointer it saved.
        armedGuard = previousOnConstructingThread;
        --audioArms;
    }
}

// Keeps a plain pointer to the guard, which must outlive the scope. As the state is thread-local,
// the scope has to end on the thread where it began.
RealtimeGuard::ScopedArm::ScopedArm (RealtimeGuard& guard)
    : previous (armedGuard)
{
    armedGuard = &guard;
    ++audioArms;
}

RealtimeGuard::ScopedArm::~ScopedArm()
{
    armedGuard = previous;
    --audioArms;
}

// Both steps are needed: clearing armedGuard silences the thread's own guard, and the pause count
// keeps note from falling through to the holder guard. A ScopedArm made inside a pause does count
// again, because note looks at armedGuard first.
RealtimeGuard::ScopedPause::ScopedPause()
    : previous (armedGuard)
{
    armedGuard = nullptr;
    ++pauses;
}

RealtimeGuard::ScopedPause::~ScopedPause()
{
    armedGuard = previous;
    --pauses;
}

bool RealtimeGuard::isClean() const noexcept
{
    // Five try-locks and nothing else still give true; a single heap call gives false.
    for (int kind = 0; kind < numKinds; ++kind)
        if ((Kind) kind != Kind::tryLock && counts[(size_t) kind].load() != 0)
            return false;

    return true;
}

void RealtimeGuard::reset() noexcept
{
    for (auto& count : counts)
        count = 0;

    // The stored calls are not erased. With the number back at 0 describe skips them, and new
    // calls overwrite them from the first slot.
    numCalls = 0;
}

bool RealtimeGuard::seesBlockingCalls() noexcept
{
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

// Runs inside the lock and heap functions themselves, so it uses only thread-local values and
// atomics until it has a guard to record to.
void RealtimeGuard::note (Kind kind, const char* function) noexcept
{
    // Taking a stack may itself call an interposed function, which would come back here; without
    // this test that could recurse without end.
    if (recording)
        return;

    // The thread's own guard comes first, so a call by an armed thread that also holds the watched
    // lock is counted once.
    auto* guard = armedGuard;

    if (guard == nullptr)
    {
        // An unarmed thread matters only as a holder of the watched lock, and not while it is
        // paused.
        if (watchedHolds <= 0 || audioArms > 0 || pauses > 0)
            return;

        guard = holderGuard.load (std::memory_order_acquire);

        // The holder guard may have gone since this thread took the lock.
        if (guard == nullptr)
            return;
    }

    recording = true;
    guard->record (kind, function);
    recording = false;
}

void RealtimeGuard::record (Kind kind, const char* function) noexcept
{
    // Counted before any early return, so the totals stay exact however many calls have their
    // stacks kept.
    counts[(size_t) kind].fetch_add (1);

    if (kind == Kind::tryLock)
        return;

    // The atomic increment gives each caller a slot of its own, so threads recording at once do
    // not share an entry. With 8 entries, the eighth call gets slot 7 and is kept; the ninth gets
    // 8 and is only counted.
    const int slot = numCalls.fetch_add (1);

    if (slot >= maxRecordedCalls)
        return;

    auto& call = calls[(size_t) slot];
    call.kind = kind;
    // Only the pointer is kept, so the name must outlive the guard; the functions below pass
    // string literals.
    call.function = function;
    // Stores raw addresses, at most maxStackDepth of them. Turning them into names allocates, so
    // that is left to describe.
    call.depth = backtrace (call.stack.data(), maxStackDepth);
}

std::string RealtimeGuard::describe() const
{
    // Building the text allocates, which on an armed thread would add to the very counts being
    // printed.
    const ScopedPause pause;
    std::ostringstream text;

    if (watchesHolders())
        text << "on threads holding the watched lock:\n";

    for (int kind = 0; kind < numKinds; ++kind)
        text << nameOf ((Kind) kind) << ": " << counts[(size_t) kind].load() << "\n";

    // numCalls goes on rising past the array: after 20 calls it is 20, but 8 entries exist.
    const int recorded = std::min (numCalls.load(), maxRecordedCalls);

    for (int i = 0; i < recorded; ++i)
    {
        const auto& call = calls[(size_t) i];
        text << "\n" << nameOf (call.kind) << ": " << call.function << "\n";

        // The first frames are the guard's own.
        for (int frame = 2; frame < call.depth; ++frame)
            text << "    " << describeFrame (call.stack[(size_t) frame]) << "\n";
    }

    return text.str();
}

::testing::AssertionResult isRealtimeSafe (const RealtimeGuard& guard)
{
    // Comes before the other checks, as a holder guard that can see no holds has nothing to judge.
    if (guard.watchesHolders() && ! RealtimeGuard::seesBlockingCalls())
        return ::testing::AssertionSuccess();

    // Without the heap functions interposed their count would stay 0 and the guard would look
    // clean, so the check fails rather than pass on no evidence.
    if (! AllocationCounter::seesHeapCalls())
        return ::testing::AssertionFailure() << "heap calls are not seen in this executable";

    if (guard.isClean())
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the guarded thread called what audio code must not:\n"
                                         << guard.describe();
}

/** Called by the interposed lock functions: keeps count of this thread's holds of the watched
    lock. */
void noteLocked (const void* mutex) noexcept
{
    // The null test matters while no lock is watched: a null mutex would otherwise match the null
    // watchedMutex.
    if (mutex != nullptr && mutex == watchedMutex.load (std::memory_order_relaxed))
        ++watchedHolds;
}

void noteUnlocking (const void* mutex) noexcept
{
    // Holds that began before the guard were not counted, so their unlock finds 0 here and must
    // not take the count below it.
    if (watchedHolds > 0 && mutex == watchedMutex.load (std::memory_order_relaxed))
        --watchedHolds;
}

/** Taking the watched lock again while holding it never waits. */
bool isReentry (const void* mutex) noexcept
{
    // Asked before the lock is taken, when watchedHolds still tells of earlier holds only.
    return watchedHolds > 0 && mutex == watchedMutex.load (std::memory_order_relaxed);
}

} // namespace tovi::test

//==============================================================================
// The interposed functions: each notes its call and forwards to the function the executable
// hides, found with dlsym (RTLD_NEXT) (under AddressSanitizer, its interceptor, which forwards
// to the C library). ThreadSanitizer intercepts the same functions: there the guard stands
// aside.

#if ! defined(__SANITIZE_THREAD__)

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>

namespace
{
using tovi::test::RealtimeGuard;
using Kind = RealtimeGuard::Kind;

/** The next definition of a function, looked up once. The lookup may allocate and lock, so all
    of them are made at load time (below), before any thread is armed. */
template <typename Function>
Function next (std::atomic<void*>& slot, const char* name) noexcept
{
    // Two threads may both find the slot empty and look the name up; they store the same address,
    // so no lock is needed.
    void* function = slot.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        // RTLD_NEXT skips this executable's own definition. Calling the function by its plain name
        // would call the wrapper again, without end.
        function = dlsym (RTLD_NEXT, name);
        slot.store (function, std::memory_order_release);
    }

    return reinterpret_cast<Function> (function);
}

// Makes type, slot and string from one name: TOVI_NEXT (read) becomes next<decltype (&read)>
// (next_read, "read").
#define TOVI_NEXT(name) next<decltype (&name)> (next_##name, #name)

// Constant-initialized, so the slots are null before any constructor runs: a call that comes very
// early looks its function up itself, and no later initialization wipes the result.
std::atomic<void*> next_pthread_mutex_lock{nullptr}, next_pthread_mutex_trylock{nullptr},
    next_pthread_mutex_timedlock{nullptr}, next_pthread_mutex_clocklock{nullptr},
    next_pthread_rwlock_rdlock{nullptr}, next_pthread_rwlock_wrlock{nullptr},
    next_pthread_rwlock_tryrdlock{nullptr}, next_pthread_rwlock_trywrlock{nullptr},
    next_pthread_rwlock_timedrdlock{nullptr}, next_pthread_rwlock_timedwrlock{nullptr},
    next_pthread_rwlock_clockrdlock{nullptr}, next_pthread_rwlock_clockwrlock{nullptr},
    next_pthread_cond_wait{nullptr}, next_pthread_cond_timedwait{nullptr},
    next_pthread_cond_clockwait{nullptr}, next_sem_wait{nullptr}, next_sem_timedwait{nullptr},
    next_sem_clockwait{nullptr}, next_sem_trywait{nullptr}, next_nanosleep{nullptr},
    next_clock_nanosleep{nullptr}, next_usleep{nullptr}, next_sleep{nullptr}, next_pthread_join{nullptr},
    next_pthread_timedjoin_np{nullptr}, next_pthread_clockjoin_np{nullptr}, next_pthread_tryjoin_np{nullptr},
    next_syscall{nullptr}, next_pthread_mutex_unlock{nullptr}, next_open{nullptr}, next_openat{nullptr},
    next_read{nullptr}, next_write{nullptr}, next_fsync{nullptr}, next_sched_yield{nullptr},
    next_pthread_create{nullptr};

// Priority 101 runs ahead of ordinary static constructors. A newly interposed function needs its
// line here too, or its first call would do the lookup, possibly on an armed thread.
__attribute__ ((constructor (101))) void lookUpEveryNextFunction()
{
    TOVI_NEXT (pthread_mutex_lock);
    TOVI_NEXT (pthread_mutex_trylock);
    TOVI_NEXT (pthread_mutex_timedlock);
    TOVI_NEXT (pthread_mutex_clocklock);
    TOVI_NEXT (pthread_rwlock_rdlock);
    TOVI_NEXT (pthread_rwlock_wrlock);
    TOVI_NEXT (pthread_rwlock_tryrdlock);
    TOVI_NEXT (pthread_rwlock_trywrlock);
    TOVI_NEXT (pthread_rwlock_timedrdlock);
    TOVI_NEXT (pthread_rwlock_timedwrlock);
    TOVI_NEXT (pthread_rwlock_clockrdlock);
    TOVI_NEXT (pthread_rwlock_clockwrlock);
    TOVI_NEXT (pthread_cond_wait);
    TOVI_NEXT (pthread_cond_timedwait);
    TOVI_NEXT (pthread_cond_clockwait);
    TOVI_NEXT (sem_wait);
    TOVI_NEXT (sem_timedwait);
    TOVI_NEXT (sem_clockwait);
    TOVI_NEXT (sem_trywait);
    TOVI_NEXT (nanosleep);
    TOVI_NEXT (clock_nanosleep);
    TOVI_NEXT (usleep);
    TOVI_NEXT (sleep);
    TOVI_NEXT (pthread_join);
    TOVI_NEXT (pthread_timedjoin_np);
    TOVI_NEXT (pthread_clockjoin_np);
    TOVI_NEXT (pthread_tryjoin_np);
    TOVI_NEXT (syscall);
    TOVI_NEXT (pthread_mutex_unlock);
    TOVI_NEXT (open);
    TOVI_NEXT (openat);
    TOVI_NEXT (read);
    TOVI_NEXT (write);
    TOVI_NEXT (fsync);
    TOVI_NEXT (sched_yield);
    TOVI_NEXT (pthread_create);
}

/** The mode argument of open and openat, which is there only when the flags ask for it. */
mode_t modeArgument (int flags, va_list& arguments) noexcept
{
    // Reading an argument that was not passed is undefined, so the flags are asked first; O_CREAT
    // is one that brings a mode.
    return __OPEN_NEEDS_MODE (flags) ? (mode_t) va_arg (arguments, int) : 0;
}

/** The futex operations that put the caller to sleep. */
bool isFutexWait (long operation) noexcept
{
    // The mask strips the private and realtime flags, so FUTEX_WAIT_PRIVATE (128) becomes
    // FUTEX_WAIT (0). Wakes fall to the default, as they do not sleep.
    switch (operation & FUTEX_CMD_MASK)
    {
        case FUTEX_WAIT:
        case FUTEX_WAIT_BITSET:
        case FUTEX_WAIT_REQUEUE_PI:
        case FUTEX_LOCK_PI:
#ifdef FUTEX_LOCK_PI2
        // Older kernel headers do not define this operation.
        case FUTEX_LOCK_PI2:
#endif
            return true;
        default:
            return false;
    }
}
} // namespace

// C linkage gives these functions the library's own symbol names, which is what makes other code's
// calls arrive here.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        // Noted before forwarding, so a lock that then blocks for long, or for ever, has already
        // been counted.
        if (! tovi::test::isReentry (mutex))
            RealtimeGuard::note (Kind::blockingLock, "pthread_mutex_lock");

        const int result = TOVI_NEXT (pthread_mutex_lock) (mutex);

        // Only 0 means that the mutex is now held; after an error the hold count must not change.
        if (result == 0)
            tovi::test::noteLocked (mutex);

        return result;
    }

    // Counted whether or not it gets the mutex; a success is a hold like any other and is matched
    // by pthread_mutex_unlock.
    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        RealtimeGuard::note (Kind::tryLock, "pthread_mutex_trylock");
        const int result = TOVI_NEXT (pthread_mutex_trylock) (mutex);

        if (result == 0)
            tovi::test::noteLocked (mutex);

        return result;
    }

    int pthread_mutex_unlock (pthread_mutex_t* mutex) noexcept
    {
        // Dropped before the real unlock, while the mutex is still this thread's own.
        tovi::test::noteUnlocking (mutex);
        return TOVI_NEXT (pthread_mutex_unlock) (mutex);
    }

    // Counts as blocking even when the mutex is free, since the note is made before the outcome is
    // known. The other timed and clock variants below do the same.
    int pthread_mutex_timedlock (pthread_mutex_t* __restrict mutex, const timespec* __restrict time) noexcept
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_mutex_timedlock");
        return TOVI_NEXT (pthread_mutex_timedlock) (mutex, time);
    }

    int pthread_mutex_clocklock (pthread_mutex_t* __restrict mutex, clockid_t clock,
                                 const timespec* __restrict time) noexcept
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_mutex_clocklock");
        return TOVI_NEXT (pthread_mutex_clocklock) (mutex, clock, time);
    }

    // A reader too can block, behind a writer, so it is noted like the write lock.
    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_rwlock_rdlock");
        return TOVI_NEXT (pthread_rwlock_rdlock) (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_rwlock_wrlock");
        return TOVI_NEXT (pthread_rwlock_wrlock) (lock);
    }

    // Returns an error instead of waiting, so it goes to the allowed kind.
    int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock) noexcept
    {
        RealtimeGuard::note (Kind::tryLock, "pthread_rwlock_tryrdlock");
        return TOVI_NEXT (pthread_rwlock_tryrdlock) (lock);
    }

    int pthread_rwlock_trywrlock (pthread_rwlock_t* lock) noexcept
    {
        RealtimeGuard::note (Kind::tryLock, "pthread_rwlock_trywrlock");
        return TOVI_NEXT (pthread_rwlock_trywrlock) (lock);
    }

    int pthread_rwlock_timedrdlock (pthread_rwlock_t* __restrict lock,
                                    const timespec* __restrict time) noexcept
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_rwlock_timedrdlock");
        return TOVI_NEXT (pthread_rwlock_timedrdlock) (lock, time);
    }

    int pthread_rwlock_timedwrlock (pthread_rwlock_t* __restrict lock,
                                    const timespec* __restrict time) noexcept
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_rwlock_timedwrlock");
        return TOVI_NEXT (pthread_rwlock_timedwrlock) (lock, time);
    }

    int pthread_rwlock_clockrdlock (pthread_rwlock_t* __restrict lock, clockid_t clock,
                                    const timespec* __restrict time) noexcept
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_rwlock_clockrdlock");
        return TOVI_NEXT (pthread_rwlock_clockrdlock) (lock, clock, time);
    }

    int pthread_rwlock_clockwrlock (pthread_rwlock_t* __restrict lock, clockid_t clock,
                                    const timespec* __restrict time) noexcept
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_rwlock_clockwrlock");
        return TOVI_NEXT (pthread_rwlock_clockwrlock) (lock, clock, time);
    }

    // The wait gives the mutex up and takes it again before it returns, so this thread's hold
    // count is the same before and after and is not touched.
    int pthread_cond_wait (pthread_cond_t* __restrict condition, pthread_mutex_t* __restrict mutex)
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_cond_wait");
        return TOVI_NEXT (pthread_cond_wait) (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* __restrict condition, pthread_mutex_t* __restrict mutex,
                                const timespec* __restrict time)
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_cond_timedwait");
        return TOVI_NEXT (pthread_cond_timedwait) (condition, mutex, time);
    }

    int pthread_cond_clockwait (pthread_cond_t* __restrict condition, pthread_mutex_t* __restrict mutex,
                                __clockid_t clock, const timespec* __restrict time)
    {
        RealtimeGuard::note (Kind::blockingLock, "pthread_cond_clockwait");
        return TOVI_NEXT (pthread_cond_clockwait) (condition, mutex, clock, time);
    }

    // Noted even if the semaphore could be taken at once: audio code may not rely on that.
    int sem_wait (sem_t* semaphore)
    {
        RealtimeGuard::note (Kind::blockingLock, "sem_wait");
        return TOVI_NEXT (sem_wait) (semaphore);
    }

    int sem_timedwait (sem_t* __restrict semaphore, const timespec* __restrict time)
    {
        RealtimeGuard::note (Kind::blockingLock, "sem_timedwait");
        return TOVI_NEXT (sem_timedwait) (semaphore, time);
    }

    int sem_clockwait (sem_t* __restrict semaphore, clockid_t clock, const timespec* __restrict time)
    {
        RealtimeGuard::note (Kind::blockingLock, "sem_clockwait");
        return TOVI_NEXT (sem_clockwait) (semaphore, clock, time);
    }

    int sem_trywait (sem_t* semaphore) noexcept
    {
        RealtimeGuard::note (Kind::tryLock, "sem_trywait");
        return TOVI_NEXT (sem_trywait) (semaphore);
    }

    // The duration is not looked at, so a sleep of zero counts as well.
    int nanosleep (const timespec* requested, timespec* remaining)
    {
        RealtimeGuard::note (Kind::sleep, "nanosleep");
        return TOVI_NEXT (nanosleep) (requested, remaining);
    }

    int clock_nanosleep (clockid_t clock, int flags, const timespec* requested, timespec* remaining)
    {
        RealtimeGuard::note (Kind::sleep, "clock_nanosleep");
        return TOVI_NEXT (clock_nanosleep) (clock, flags, requested, remaining);
    }

    int usleep (__useconds_t microseconds)
    {
        RealtimeGuard::note (Kind::sleep, "usleep");
        return TOVI_NEXT (usleep) (microseconds);
    }

    unsigned int sleep (unsigned int seconds)
    {
        RealtimeGuard::note (Kind::sleep, "sleep");
        return TOVI_NEXT (sleep) (seconds);
    }

    // Counted even when the thread has already ended and the join would return at once.
    int pthread_join (pthread_t thread, void** result)
    {
        RealtimeGuard::note (Kind::join, "pthread_join");
        return TOVI_NEXT (pthread_join) (thread, result);
    }

    int pthread_timedjoin_np (pthread_t thread, void** result, const timespec* time)
    {
        RealtimeGuard::note (Kind::join, "pthread_timedjoin_np");
        return TOVI_NEXT (pthread_timedjoin_np) (thread, result, time);
    }

    int pthread_clockjoin_np (pthread_t thread, void** result, clockid_t clock, const timespec* time)
    {
        RealtimeGuard::note (Kind::join, "pthread_clockjoin_np");
        return TOVI_NEXT (pthread_clockjoin_np) (thread, result, clock, time);
    }

    // Filed under try-locks, not joins: for a thread still running it returns an error rather than
    // wait.
    int pthread_tryjoin_np (pthread_t thread, void** result) noexcept
    {
        RealtimeGuard::note (Kind::tryLock, "pthread_tryjoin_np");
        return TOVI_NEXT (pthread_tryjoin_np) (thread, result);
    }

    // The note falls on the creating thread. The new thread has thread-local state of its own, so
    // it starts unarmed even if its creator is armed.
    int pthread_create (pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                        void* (*start) (void*), void* __restrict argument) noexcept
    {
        RealtimeGuard::note (Kind::threadStart, "pthread_create");
        return TOVI_NEXT (pthread_create) (thread, attributes, start, argument);
    }

    int sched_yield() noexcept
    {
        RealtimeGuard::note (Kind::spinYield, "sched_yield");
        return TOVI_NEXT (sched_yield)();
    }

    int open (const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        // Read before the call is forwarded, as variable arguments cannot be passed on as such;
        // the next open gets an explicit mode, 0 when the flags ask for none.
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);

        RealtimeGuard::note (Kind::fileAccess, "open");
        return TOVI_NEXT (open) (path, flags, mode);
    }

    int openat (int folder, const char* path, int flags, ...)
    {
        va_list arguments;
        va_start (arguments, flags);
        const auto mode = modeArgument (flags, arguments);
        va_end (arguments);

        RealtimeGuard::note (Kind::fileAccess, "openat");
        return TOVI_NEXT (openat) (folder, path, flags, mode);
    }

    ssize_t read (int file, void* buffer, size_t size)
    {
        RealtimeGuard::note (Kind::fileAccess, "read");
        // Has to come before the real read, so that a held reader has not yet received these
        // bytes. It follows the note, so the file access is counted before the gate can make the
        // thread wait.
        tovi::test::ReadGate::beforeRead (file, size);
        return TOVI_NEXT (read) (file, buffer, size);
    }

    // What the descriptor refers to is not checked: writing to a pipe or a terminal is counted as
    // a file access too.
    ssize_t write (int file, const void* buffer, size_t size)
    {
        RealtimeGuard::note (Kind::fileAccess, "write");
        return TOVI_NEXT (write) (file, buffer, size);
    }

    int fsync (int file)
    {
        RealtimeGuard::note (Kind::fileAccess, "fsync");
        return TOVI_NEXT (fsync) (file);
    }

    long syscall (long number, ...) noexcept
    {
        // Every system call takes at most six arguments; reading six is what the C library does.
        va_list arguments;
        va_start (arguments, number);
        long a[6];

        for (auto& argument : a)
            argument = va_arg (arguments, long);

        va_end (arguments);

        // For a futex call the second argument is the operation, which tells a wait from a wake.
        // Other system calls made this way pass uncounted.
        if (number == SYS_futex && isFutexWait (a[1]))
            RealtimeGuard::note (Kind::blockingLock, "futex wait (syscall)");

        // Forwards all six values whatever the call takes; the kernel ignores those that the given
        // number does not use.
        return TOVI_NEXT (syscall) (number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}

#undef TOVI_NEXT

#endif
