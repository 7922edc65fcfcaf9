/*
 * Checks two callback timers driven by JUCE's message loop, one that keeps ticking and one that
 * stops after its call. The tests run on the message thread and pump messages themselves, because
 * no tick arrives without that. The later tests restart the one-shot timer from inside its
 * callback and from another thread, and require that the stop belonging to the earlier tick does
 * not swallow the restart.
 */
#include "shared/NestedTimer.h"
#include "shared/NestedTimerAutoStop.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (NestedTimer, runsItsCallbackOnEveryTick)
{
    VantLib::NestedTimer timer;
    int ticks = 0;
    timer.callback = [&] { ++ticks; };

    timer.startTimer (5);

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return ticks >= 3; }, 2000));
    EXPECT_TRUE (timer.isTimerRunning());
}

TEST (NestedTimer, ticksWithoutACallbackDoNothing)
{
    VantLib::NestedTimer timer;
    VantLib::NestedTimerAutoStop autoStop;

    timer.startTimer (5);
    autoStop.startTimer (5);

    // The one-shot timer stops only through its tick, so this shows that a tick with an empty
    // callback passed without harm.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return ! autoStop.isTimerRunning(); }, 2000));
    EXPECT_TRUE (timer.isTimerRunning());
}

TEST (NestedTimer, destroyingARunningTimerStopsIt)
{
    int ticks = 0;

    {
        VantLib::NestedTimer timer;
        timer.callback = [&] { ++ticks; };
        // No messages are pumped inside the block, so any count seen later would come from a timer
        // already destroyed. The counter lives outside to catch it.
        timer.startTimer (1);
    }

    ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (1));
    EXPECT_EQ (ticks, 0);
}

TEST (NestedTimerAutoStop, callsOnceAfterItsIntervalAndStops)
{
    VantLib::NestedTimerAutoStop timer;
    int calls = 0;
    timer.callback = [&] { ++calls; };

    timer.startTimer (100);
    EXPECT_EQ (calls, 0);

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return calls == 1; }, 2000));
    EXPECT_FALSE (timer.isTimerRunning());

    // A further interval must pass, or a wrong second call would go unnoticed.
    ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (100));
    EXPECT_EQ (calls, 1);
}

TEST (NestedTimerAutoStop, aRestartInsideTheCallbackGivesAnotherCall)
{
    // Ticked by JUCE, and stepped as the tests of its owners do.
    for (const bool stepped : {false, true})
    {
        SCOPED_TRACE (stepped ? "stepped" : "ticked");
        VantLib::NestedTimerAutoStop timer;
        int calls = 0;
        timer.callback = [&]
        {
            // Only the first call restarts the timer, so the second one lets it stop.
            if (++calls == 1)
                timer.startTimer (5);
        };

        timer.startTimer (5);

        if (stepped)
        {
            // Calls the tick by hand. The restart made inside it must outlast the stop, and the
            // second call then comes from the message loop.
            timer.timerCallback();
            EXPECT_TRUE (timer.isTimerRunning());
        }

        EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return calls == 2; }, 20000));
        EXPECT_FALSE (timer.isTimerRunning());
    }
}

TEST (NestedTimerAutoStop, aRestartFromAnotherThreadWhileTheCallbackRunsGivesAnotherCall)
{
    // As a host's state load on its own thread restarts the parameter refresh while it runs.
    VantLib::NestedTimerAutoStop timer;
    std::atomic<int> calls{0};
    juce::WaitableEvent restartAsked, restarted;

    std::thread host (
        [&]
        {
            if (restartAsked.wait (20000))
            {
                timer.startTimer (5);
                restarted.signal();
            }
        });

    timer.callback = [&]
    {
        if (++calls == 1)
        {
            restartAsked.signal();
            // Holds the callback open until the other thread has restarted the timer, so the
            // restart surely falls within the call.
            restarted.wait (20000);
        }
    };

    timer.startTimer (5);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return calls == 2; }, 20000));
    EXPECT_FALSE (timer.isTimerRunning());
    // If the callback never ran, this releases the other thread at once, and the join need not
    // wait out its 20 seconds.
    restartAsked.signal();
    host.join();
}

TEST (NestedTimerAutoStop, aRestartFromAnotherThreadAroundTheEndAlwaysGivesACallAfterIt)
{
    // The restart lands anywhere near the end of the first wait: before the tick, during its
    // check or during the callback, which takes a while here.
    constexpr int intervalMs = 2;
    VantLib::NestedTimerAutoStop timer;
    std::atomic<double> lastCallMs{0.0};
    timer.callback = [&lastCallMs]
    {
        const auto nowMs = juce::Time::getMillisecondCounterHiRes();
        lastCallMs = nowMs;

        while (juce::Time::getMillisecondCounterHiRes() < nowMs + 1.0)
            juce::Thread::yield();
    };

    // The fixed seed repeats the same pauses in every run. The range excludes its end, giving 1 to
    // 3 ms around the 2 ms interval.
    juce::Random random (7);

    for (int round = 0; round < 100; ++round)
    {
        std::atomic<double> restartMs{0.0};
        std::atomic<bool> restarted{false};
        std::thread host (
            [&, pauseMs = random.nextInt ({1, 4})]
            {
                timer.startTimer (intervalMs);
                juce::Thread::sleep (pauseMs);
                // Taken just before the restart, so a call that follows it comes at least 2 ms
                // later. A lost restart leaves an older call time and a smaller, even negative,
                // difference.
                restartMs = juce::Time::getMillisecondCounterHiRes();
                timer.startTimer (intervalMs);
                restarted = true;
            });

        // The timer may also stand still between its first call and the restart, so the flag is
        // needed too.
        const auto settled = [&] { return restarted.load() && ! timer.isTimerRunning(); };
        const auto hasSettled = tovi::test::pumpMessagesUntil (settled, 20000);
        // Joined before the assertions, since leaving the test with a joinable thread would
        // terminate the program.
        host.join();
        ASSERT_TRUE (hasSettled) << round;
        ASSERT_GE (lastCallMs.load() - restartMs.load(), intervalMs) << round;
    }
}
