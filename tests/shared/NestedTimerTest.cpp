#include "shared/NestedTimer.h"
#include "shared/NestedTimerAutoStop.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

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

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return ! autoStop.isTimerRunning(); }, 2000));
    EXPECT_TRUE (timer.isTimerRunning());
}

TEST (NestedTimer, destroyingARunningTimerStopsIt)
{
    int ticks = 0;

    {
        VantLib::NestedTimer timer;
        timer.callback = [&] { ++ticks; };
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

    ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (100));
    EXPECT_EQ (calls, 1);
}

TEST (NestedTimerAutoStop, restartInsideTheCallbackIsUndone)
{
    VantLib::NestedTimerAutoStop timer;
    int calls = 0;
    timer.callback = [&]
    {
        ++calls;
        timer.startTimer (5);
    };

    timer.startTimer (5);

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return calls == 1; }, 2000));
    EXPECT_FALSE (timer.isTimerRunning());

    ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (5));
    EXPECT_EQ (calls, 1);

    timer.startTimer (5);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return calls == 2; }, 2000));
}
