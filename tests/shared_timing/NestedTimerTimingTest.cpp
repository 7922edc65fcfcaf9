// The nested timers on the clock: JUCE's timer thread takes the time since its own last wake off a
// countdown started meanwhile, up to 100 ms after a pause without timers, and the nested timers
// wait out such an early tick.

#include "shared/NestedTimer.h"
#include "shared/NestedTimerAutoStop.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tovi::test;

namespace
{
constexpr int intervalMs = 200;

// Long enough for JUCE's timer thread to have waited a while before each start.
constexpr int pauseMs = 150;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

TEST (NestedTimerTiming, aOneShotEndsNoSoonerThanItsIntervalAfterEachStart)
{
    VantLib::NestedTimerAutoStop timer;
    double endedMs = 0.0;
    timer.callback = [&endedMs] { endedMs = nowMs(); };

    for (int round = 0; round < 5; ++round)
    {
        pumpMessagesFor (pauseMs);
        endedMs = 0.0;
        const auto start = nowMs();
        timer.startTimer (intervalMs);

        ASSERT_TRUE (pumpMessagesUntil ([&endedMs] { return endedMs > 0.0; }, 60000));
        EXPECT_GE (endedMs - start, intervalMs) << round;
    }
}

TEST (NestedTimerTiming, theNthTickComesNoSoonerThanNIntervalsAfterTheStart)
{
    VantLib::NestedTimer timer;
    std::vector<double> ticks;
    timer.callback = [&ticks] { ticks.push_back (nowMs()); };

    for (int round = 0; round < 3; ++round)
    {
        pumpMessagesFor (pauseMs);
        ticks.clear();
        const auto start = nowMs();
        timer.startTimer (intervalMs);
        ASSERT_TRUE (pumpMessagesUntil ([&ticks] { return ticks.size() >= 3; }, 60000));
        timer.stopTimer();

        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_GE (ticks[i] - start, (double) (i + 1) * intervalMs) << round << ", tick " << i;
    }
}
