/*
 * Checks that RealtimeGuard counts calls which may block, allocate or touch files, and that it
 * names them in its failure message. One table of forbidden calls drives two suites: the first
 * arms the test's own thread, the second watches whichever thread holds a given lock. Preparing a
 * call, releasing what it owns and making most of the checks happen under a ScopedPause, because
 * that work would be counted too. The single tests after them cover paused and separately armed
 * threads, try-locks, a contended spin lock and code that only computes.
 */
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

using tovi::test::RealtimeGuard;
using Kind = RealtimeGuard::Kind;

namespace
{
// Keeps the optimiser from removing an allocation whose result is unused.
void* volatile guardSink = nullptr;

/** A file of a few bytes in the temporary folder, removed with the last copy. */
std::shared_ptr<juce::TemporaryFile> makeSmallFile()
{
    // Shared because std::function needs captures it can copy, and a TemporaryFile cannot be
    // copied.
    auto file = std::make_shared<juce::TemporaryFile>();
    file->getFile().replaceWithText ("tovi");
    return file;
}

/** A descriptor of a small file, open for reading and writing, closed with the last copy. */
std::shared_ptr<int> openSmallFile()
{
    const auto file = makeSmallFile();
    // The deleter holds the file as well, so the temporary file is removed after its descriptor
    // has been closed.
    return std::shared_ptr<int> (new int (::open (file->getFile().getFullPathName().toRawUTF8(), O_RDWR)),
                                 [file] (int* descriptor)
                                 {
                                     ::close (*descriptor);
                                     delete descriptor;
                                 });
}

/** One thing audio code must not do: what the guard must count, and the call. setUp runs with
    the guard paused and returns the call, which runs armed. */
struct ForbiddenCall
{
    const char* name;
    Kind kind;
    // Looked for as a part of the failure message, so a prefix such as "pthread_cond" or a phrase
    // such as "heap allocation" is enough.
    const char* function;
    // Two stages: the outer function makes the mutex, file or thread, the inner one does just the
    // forbidden step. An inner function is run once per set-up, as some of them, such as the join,
    // cannot be repeated.
    std::function<std::function<void()>()> setUp;
};

// Lets GoogleTest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<< (std::ostream& stream, const ForbiddenCall& call)
{
    return stream << call.name;
}

const std::vector<ForbiddenCall> forbiddenCalls{
    {"stdMutex", Kind::blockingLock, "pthread_mutex_lock",
     []
     {
         auto mutex = std::make_shared<std::mutex>();
         // Nobody else holds this mutex: a lock that may block has to be counted even when it is
         // free.
         return std::function<void()> ([mutex] { const std::lock_guard<std::mutex> lock (*mutex); });
     }},
    {"juceCriticalSection", Kind::blockingLock, "pthread_mutex_lock",
     []
     {
         auto lock = std::make_shared<juce::CriticalSection>();
         return std::function<void()> ([lock] { const juce::ScopedLock sl (*lock); });
     }},
    {"juceWaitableEvent", Kind::blockingLock, "pthread_cond",
     []
     {
         auto event = std::make_shared<juce::WaitableEvent>();
         // The event is never signalled, so the wait runs into its timeout of 1 ms.
         return std::function<void()> ([event] { event->wait (1); });
     }},
    {"futexWaitThroughSyscall", Kind::blockingLock, "futex wait",
     []
     {
         // The word differs from the expected value: the call returns at once.
         auto word = std::make_shared<int> (0);
         return std::function<void()> (
             [word] { syscall (SYS_futex, word.get(), FUTEX_WAIT_PRIVATE, 1, nullptr, nullptr, 0); });
     }},
    {"juceThreadSleep", Kind::sleep, "nanosleep",
     [] { return std::function<void()> ([] { juce::Thread::sleep (1); }); }},
    {"stdSleepFor", Kind::sleep, "nanosleep",
     [] {
         return std::function<void()> ([] { std::this_thread::sleep_for (std::chrono::microseconds (10)); });
     }},
    {"newAndDelete", Kind::heapCall, "heap allocation",
     []
     {
         return std::function<void()> (
             []
             {
                 auto block = std::make_unique<std::vector<int>> (100);
                 guardSink = block.get();
             });
     }},
    {"join", Kind::join, "pthread_join",
     []
     {
         // The empty thread may have ended long before the join, which must be counted all the
         // same.
         auto thread = std::make_shared<std::thread> ([] {});
         return std::function<void()> ([thread] { thread->join(); });
     }},
    {"threadStart", Kind::threadStart, "pthread_create",
     []
     {
         // Destroying a std::thread that is still joinable ends the program, so the deleter joins
         // it first. This happens when the call is released, which the tests do while paused.
         const std::shared_ptr<std::thread> thread (new std::thread(),
                                                    [] (std::thread* started)
                                                    {
                                                        if (started->joinable())
                                                            started->join();

                                                        delete started;
                                                    });
         // Starting a thread may also allocate. The tests ask for the count of the entry's own
         // kind, so further kinds do no harm here.
         return std::function<void()> ([thread] { *thread = std::thread ([] {}); });
     }},
    {"juceThreadYield", Kind::spinYield, "sched_yield",
     [] { return std::function<void()> ([] { juce::Thread::yield(); }); }},
    {"schedYield", Kind::spinYield, "sched_yield",
     [] { return std::function<void()> ([] { sched_yield(); }); }},
    {"open", Kind::fileAccess, "open",
     []
     {
         const auto file = makeSmallFile();
         return std::function<void()> (
             [file]
             {
                 const int descriptor = ::open (file->getFile().getFullPathName().toRawUTF8(), O_RDONLY);
                 ::close (descriptor);
             });
     }},
    {"openat", Kind::fileAccess, "openat",
     []
     {
         const auto file = makeSmallFile();
         return std::function<void()> (
             [file]
             {
                 const int descriptor =
                     ::openat (AT_FDCWD, file->getFile().getFullPathName().toRawUTF8(), O_RDONLY);
                 ::close (descriptor);
             });
     }},
    {"read", Kind::fileAccess, "read",
     []
     {
         const auto descriptor = openSmallFile();
         return std::function<void()> (
             [descriptor]
             {
                 char byte = 0;
                 EXPECT_EQ (::read (*descriptor, &byte, 1), 1);
             });
     }},
    {"write", Kind::fileAccess, "write",
     []
     {
         const auto descriptor = openSmallFile();
         return std::function<void()> ([descriptor] { EXPECT_EQ (::write (*descriptor, "x", 1), 1); });
     }},
    {"fsync", Kind::fileAccess, "fsync",
     []
     {
         const auto descriptor = openSmallFile();
         return std::function<void()> ([descriptor] { EXPECT_EQ (::fsync (*descriptor), 0); });
     }},
    {"juceFileRead", Kind::fileAccess, "open",
     []
     {
         const auto file = makeSmallFile();
         // Loading the text also allocates the string, but the kind checked for this entry is the
         // file access.
         return std::function<void()> ([file] { EXPECT_EQ (file->getFile().loadFileAsString(), "tovi"); });
     }},
};
} // namespace

class RealtimeGuardCatches : public ::testing::TestWithParam<ForbiddenCall>
{
};

TEST_P (RealtimeGuardCatches, theCallOnTheArmedThreadAndNamesIt)
{
    const auto& forbidden = GetParam();

    // Heap calls are counted in a ThreadSanitizer build too, so that entry still runs there.
    if (forbidden.kind != Kind::heapCall && ! RealtimeGuard::seesBlockingCalls())
        GTEST_SKIP() << "ThreadSanitizer owns these functions";

    RealtimeGuard guard;
    // Declared outside the paused block, so that the call outlives its set-up and can run armed.
    std::function<void()> call;

    {
        const RealtimeGuard::ScopedPause pause;
        call = forbidden.setUp();
    }

    call();

    // Lasts to the end of the test: releasing the call may close a descriptor, join a thread or
    // free memory, and building the messages below allocates.
    const RealtimeGuard::ScopedPause pause;
    call = nullptr;

    EXPECT_GE (guard.getCount (forbidden.kind), 1);
    EXPECT_FALSE (guard.isClean());

    const auto failure = tovi::test::isRealtimeSafe (guard);
    EXPECT_FALSE (failure);
    EXPECT_NE (std::string (failure.message()).find (forbidden.function), std::string::npos)
        << failure.message();
}

// GoogleTest accepts letters, digits and underscores in these names and requires them to differ,
// which binds the name of any new table entry.
INSTANTIATE_TEST_SUITE_P (ForbiddenCalls, RealtimeGuardCatches, ::testing::ValuesIn (forbiddenCalls),
                          [] (const auto& item) { return std::string (item.param.name); });

//==============================================================================
class RealtimeGuardWatchingHolders : public ::testing::TestWithParam<ForbiddenCall>
{
};

TEST_P (RealtimeGuardWatchingHolders, catchesTheCallOnAThreadHoldingTheLockAndOnlyThere)
{
    if (! RealtimeGuard::seesBlockingCalls())
        GTEST_SKIP() << "ThreadSanitizer owns the lock functions: the holds are not seen";

    const auto& forbidden = GetParam();
    juce::CriticalSection callbackLock;
    // This guard follows the lock and not a thread. The test's own thread never takes
    // callbackLock, so starting and joining the holder below need no pause.
    RealtimeGuard watch (RealtimeGuard::holdersOf (callbackLock));

    // On another thread, as the message thread or a worker would: not holding, then holding.
    std::thread holder (
        [&]
        {
            std::function<void()> call;

            {
                const RealtimeGuard::ScopedPause pause;
                call = forbidden.setUp();
            }

            // The same call without the lock, as the counterpart: the guard has to be clean
            // afterwards, or the count at the end would not show that holding the lock made the
            // difference.
            call();

            {
                const RealtimeGuard::ScopedPause pause;
                EXPECT_TRUE (watch.isClean()) << watch.describe();
                // Set up afresh, because a thread already joined or started cannot be used for a
                // second run.
                call = forbidden.setUp();
            }

            {
                const juce::ScopedLock sl (callbackLock);
                // The pause of the set-up has ended and the lock is held, which are the two
                // conditions for this call to count.
                call();
            }

            const RealtimeGuard::ScopedPause pause;
            call = nullptr;
        });

    // Joined before the counts are read, and before the lock and the guard that the thread refers
    // to are destroyed.
    holder.join();

    EXPECT_GE (watch.getCount (forbidden.kind), 1);
    const auto failure = tovi::test::isRealtimeSafe (watch);
    EXPECT_FALSE (failure);
    EXPECT_NE (std::string (failure.message()).find (forbidden.function), std::string::npos)
        << failure.message();
}

INSTANTIATE_TEST_SUITE_P (ForbiddenCalls, RealtimeGuardWatchingHolders, ::testing::ValuesIn (forbiddenCalls),
                          [] (const auto& item) { return std::string (item.param.name); });

TEST (RealtimeGuardWatchingHolders, leavesAudioThreadsPausedThreadsAndTheLockItselfToOthers)
{
    if (! RealtimeGuard::seesBlockingCalls())
        GTEST_SKIP() << "ThreadSanitizer owns the lock functions: the holds are not seen";

    juce::CriticalSection callbackLock;
    RealtimeGuard watch (RealtimeGuard::holdersOf (callbackLock));
    RealtimeGuard audioGuard;
    // Constructing audioGuard has armed this thread, so it is paused for the rest of the test. The
    // heap call expected of audioGuard then has to come from the other thread.
    const RealtimeGuard::ScopedPause testSide;

    std::thread others (
        [&]
        {
            // Taken again while held, and by a try-lock: the lock never waits for its holder.
            {
                const juce::ScopedLock sl (callbackLock);
                // A juce::CriticalSection may be taken again by the thread that holds it, so
                // neither this nor the try-lock below can deadlock.
                const juce::ScopedLock again (callbackLock);
                const juce::ScopedTryLock tryAgain (callbackLock);
            }

            // A paused holder does the test's own work.
            {
                const juce::ScopedLock sl (callbackLock);
                const RealtimeGuard::ScopedPause pause;
                guardSink = std::make_unique<int> (1).get();
            }

            // An audio thread holding the lock counts in its own guard.
            {
                const juce::ScopedLock sl (callbackLock);
                // Declared after the lock and so ended before it: the thread is armed for
                // audioGuard during part of the hold, and the allocation belongs there and not to
                // the watch.
                const RealtimeGuard::ScopedArm arm (audioGuard);
                guardSink = std::make_unique<int> (1).get();
            }
        });

    others.join();
    // Has to be checked before tryHolder runs, since that thread adds a heap call to the same
    // watch.
    EXPECT_TRUE (tovi::test::isRealtimeSafe (watch));
    EXPECT_GE (audioGuard.getHeapCalls(), 1);

    // A hold that starts with a successful try-lock is seen.
    std::thread tryHolder (
        [&]
        {
            const juce::ScopedTryLock sl (callbackLock);
            // Nobody holds the lock any more, so the attempt succeeds. Without the lock the
            // allocation below would prove nothing about holders.
            ASSERT_TRUE (sl.isLocked());
            guardSink = std::make_unique<int> (1).get();
        });

    tryHolder.join();
    EXPECT_GE (watch.getHeapCalls(), 1);
}

TEST (RealtimeGuard, seesTheSpinOfABusyJuceSpinLock)
{
    if (! RealtimeGuard::seesBlockingCalls())
        GTEST_SKIP() << "ThreadSanitizer owns these functions";

    juce::SpinLock spinLock;
    std::atomic<bool> held{false};
    RealtimeGuard guard;
    std::unique_ptr<std::thread> holder;

    {
        const RealtimeGuard::ScopedPause pause;

        // Holds the lock until the armed thread has been seen spinning on it.
        holder = std::make_unique<std::thread> (
            [&]
            {
                const juce::SpinLock::ScopedLockType sl (spinLock);
                held = true;

                // Ends when the first yield of the armed thread is counted. This thread is not
                // armed, so its own yields do not release the lock too early.
                while (guard.getSpinYields() == 0)
                    std::this_thread::yield();
            });

        // Without this wait the armed thread could find the lock free and never spin, and the
        // holder would then wait for a yield that does not come. The loop lies inside the pause
        // because its own yields would otherwise be counted.
        while (! held)
            std::this_thread::yield();
    }

    {
        // Busy at first: JUCE's spin lock retries and then yields between attempts, the holder
        // sees that yield and lets go, and the lock is taken.
        const juce::SpinLock::ScopedLockType sl (spinLock);
    }

    const RealtimeGuard::ScopedPause pause;
    holder->join();
    EXPECT_GE (guard.getSpinYields(), 1);
    EXPECT_FALSE (guard.isClean());
}

TEST (RealtimeGuard, allowsTryLocksAndCountsThemApart)
{
    if (! RealtimeGuard::seesBlockingCalls())
        GTEST_SKIP() << "ThreadSanitizer owns these functions";

    juce::CriticalSection lock;
    RealtimeGuard guard;

    {
        const juce::ScopedTryLock tryLock (lock);
        EXPECT_TRUE (tryLock.isLocked());
    }

    const RealtimeGuard::ScopedPause pause;
    // The guard reports success although a try-lock was counted: those are kept as a number of
    // their own and are not a violation.
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    EXPECT_GE (guard.getTryLocks(), 1);
}

TEST (RealtimeGuard, countsAnotherThreadOnlyWhenItArmsItself)
{
    RealtimeGuard guard;
    std::mutex mutex;

    {
        // Pauses the test's thread alone; the thread that arms itself below is counted regardless.
        const RealtimeGuard::ScopedPause pause;

        std::thread unarmed (
            [&]
            {
                const std::lock_guard<std::mutex> lock (mutex);
                guardSink = std::make_unique<int> (1).get();
            });
        unarmed.join();
        // Checked between the two threads, while a count could still come only from the unarmed
        // one.
        EXPECT_TRUE (guard.isClean());

        std::thread armed (
            [&]
            {
                const RealtimeGuard::ScopedArm arm (guard);
                const std::lock_guard<std::mutex> lock (mutex);
                guardSink = std::make_unique<int> (1).get();
            });
        armed.join();
    }

    const RealtimeGuard::ScopedPause pause;
    EXPECT_GE (guard.getHeapCalls(), 1);

    // The heap call above is expected in any build, the blocking lock just where the guard can see
    // such functions.
    if (RealtimeGuard::seesBlockingCalls())
    {
        EXPECT_GE (guard.getBlockingLocks(), 1);
    }
}

TEST (RealtimeGuard, seesNothingInCodeThatOnlyComputes)
{
    // Made before the guard, so that its allocation is not counted.
    std::vector<float> buffer (1024, 1.0f);
    RealtimeGuard guard;
    float sum = 0.0f;

    for (auto x : buffer)
        sum += x;

    const RealtimeGuard::ScopedPause pause;
    EXPECT_EQ (sum, 1024.0f);
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
}
