#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

using tovi::test::RealtimeGuard;
using Kind = RealtimeGuard::Kind;

namespace
{
// Keeps the optimiser from removing an allocation whose result is unused.
void* volatile sink = nullptr;

/** One thing audio code must not do: what the guard must count, and the call. setUp runs with
    the guard paused and returns the call, which runs armed. */
struct ForbiddenCall
{
    const char* name;
    Kind kind;
    const char* function;
    std::function<std::function<void()>()> setUp;
};

std::ostream& operator<< (std::ostream& stream, const ForbiddenCall& call)
{
    return stream << call.name;
}

const std::vector<ForbiddenCall> forbiddenCalls{
    {"stdMutex", Kind::blockingLock, "pthread_mutex_lock",
     []
     {
         auto mutex = std::make_shared<std::mutex>();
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
                 sink = block.get();
             });
     }},
    {"join", Kind::join, "pthread_join",
     []
     {
         auto thread = std::make_shared<std::thread> ([] {});
         return std::function<void()> ([thread] { thread->join(); });
     }},
};
} // namespace

class RealtimeGuardCatches : public ::testing::TestWithParam<ForbiddenCall>
{
};

TEST_P (RealtimeGuardCatches, theCallOnTheArmedThreadAndNamesIt)
{
    const auto& forbidden = GetParam();

    if (forbidden.kind != Kind::heapCall && ! RealtimeGuard::seesBlockingCalls())
        GTEST_SKIP() << "ThreadSanitizer owns these functions";

    RealtimeGuard guard;
    std::function<void()> call;

    {
        const RealtimeGuard::ScopedPause pause;
        call = forbidden.setUp();
    }

    call();

    const RealtimeGuard::ScopedPause pause;
    call = nullptr;

    EXPECT_GE (guard.getCount (forbidden.kind), 1);
    EXPECT_FALSE (guard.isClean());

    const auto failure = tovi::test::isRealtimeSafe (guard);
    EXPECT_FALSE (failure);
    EXPECT_NE (std::string (failure.message()).find (forbidden.function), std::string::npos)
        << failure.message();
}

INSTANTIATE_TEST_SUITE_P (ForbiddenCalls, RealtimeGuardCatches, ::testing::ValuesIn (forbiddenCalls),
                          [] (const auto& item) { return std::string (item.param.name); });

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
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    EXPECT_GE (guard.getTryLocks(), 1);
}

TEST (RealtimeGuard, countsAnotherThreadOnlyWhenItArmsItself)
{
    RealtimeGuard guard;
    std::mutex mutex;

    {
        const RealtimeGuard::ScopedPause pause;

        std::thread unarmed (
            [&]
            {
                const std::lock_guard<std::mutex> lock (mutex);
                sink = std::make_unique<int> (1).get();
            });
        unarmed.join();
        EXPECT_TRUE (guard.isClean());

        std::thread armed (
            [&]
            {
                const RealtimeGuard::ScopedArm arm (guard);
                const std::lock_guard<std::mutex> lock (mutex);
                sink = std::make_unique<int> (1).get();
            });
        armed.join();
    }

    const RealtimeGuard::ScopedPause pause;
    EXPECT_GE (guard.getHeapCalls(), 1);

    if (RealtimeGuard::seesBlockingCalls())
    {
        EXPECT_GE (guard.getBlockingLocks(), 1);
    }
}

TEST (RealtimeGuard, seesNothingInCodeThatOnlyComputes)
{
    std::vector<float> buffer (1024, 1.0f);
    RealtimeGuard guard;
    float sum = 0.0f;

    for (auto x : buffer)
        sum += x;

    const RealtimeGuard::ScopedPause pause;
    EXPECT_EQ (sum, 1024.0f);
    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
}
