// The nested timers on the clock: JUCE's timer thread takes the time since its own last wake off a
// countdown started meanwhile, up to 100 ms after a pause without timers, and the nested timers
// wait out such an early tick, yet end in the order they were started.

#include "shared/NestedTimer.h"
#include "shared/NestedTimerAutoStop.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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

/** Waits of the two kinds the owners use for delayed actions, alternately: a one-shot, and a
    timer its own callback stops (the file search's found and clear actions). Each records when
    it ended and its place among the ends. */
struct DelayedActions
{
    explicit DelayedActions (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (i % 2 == 0)
            {
                auto& timer = *oneShots.emplace_back (std::make_unique<VantLib::NestedTimerAutoStop>());
                timer.callback = [this, i] { ended (i); };
                starts.push_back ([&timer] { timer.startTimer (actionDelayMs); });
            }
            else
            {
                auto& timer = *selfStopping.emplace_back (std::make_unique<VantLib::NestedTimer>());
                timer.callback = [this, i, &timer]
                {
                    timer.stopTimer();
                    ended (i);
                };
                starts.push_back ([&timer] { timer.startTimer (actionDelayMs); });
            }
        }

        startedMs.resize ((size_t) count);
        endedMs.resize ((size_t) count);
    }

    void start (int i)
    {
        startedMs[(size_t) i] = nowMs();
        starts[(size_t) i]();
    }

    void ended (int i)
    {
        endedMs[(size_t) i] = nowMs();
        order.push_back (i);
    }

    static constexpr int actionDelayMs = 100;

    std::vector<std::unique_ptr<VantLib::NestedTimerAutoStop>> oneShots;
    std::vector<std::unique_ptr<VantLib::NestedTimer>> selfStopping;
    std::vector<std::function<void()>> starts;
    std::vector<double> startedMs, endedMs;
    std::vector<int> order;
};

void spinFor (double milliseconds)
{
    const auto until = nowMs() + milliseconds;

    while (nowMs() < until)
    {
    }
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

TEST (NestedTimerTiming, waitsStartedInOrderForTheSameTimeEndInThatOrder)
{
    // The starts come up to 2 ms apart, each waking JUCE's timer thread, which takes the time since
    // its last wake off the countdowns it has then: each wait ticks early by its own amount and
    // waits again for its rest, rounded up to a whole millisecond.
    constexpr int count = 20;
    juce::Random random (1);
    std::vector<int> startOrder ((size_t) count);

    for (int i = 0; i < count; ++i)
        startOrder[(size_t) i] = i;

    for (int round = 0; round < 10; ++round)
    {
        DelayedActions actions (count);
        pumpMessagesFor (pauseMs);

        for (int i = 0; i < count; ++i)
        {
            actions.start (i);
            spinFor (2.0 * random.nextDouble());
        }

        ASSERT_TRUE (
            pumpMessagesUntil ([&actions] { return actions.order.size() == (size_t) count; }, 60000));
        EXPECT_EQ (actions.order, startOrder) << "round " << round;

        for (size_t i = 0; i < (size_t) count; ++i)
            EXPECT_GE (actions.endedMs[i] - actions.startedMs[i], DelayedActions::actionDelayMs)
                << "round " << round << ", wait " << i;
    }
}
