/*
 * Checks that a one-shot delay ends once, not before its time, and in due order with other delays.
 * The subclasses record what delayEnded() does, and their tickNow() runs the timer callback by
 * hand, so a test can stage an early or out-of-order tick. Where a real tick is needed the test
 * pumps the message loop instead, because JUCE delivers timer callbacks through it.
 */
#include "core/DelayTimer.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tovi::test;

namespace
{
struct RecordingDelay : public VantLib::DelayTimer
{
    void delayEnded() override
    {
        ++ends;
        endedMs = juce::Time::getMillisecondCounterHiRes();
    }

    // What JUCE's timer thread does when it ends a countdown early.
    void tickNow() { static_cast<juce::Timer&> (*this).timerCallback(); }

    int ends = 0;
    double endedMs = 0.0;
};
} // namespace

TEST (DelayTimer, anEarlyTickWaitsForTheRestAndTheDelayCountsFromTheLastStart)
{
    RecordingDelay delay;
    delay.startDelay (60000);
    // This tick comes almost 60 s too early, so it must leave the delay running rather than end
    // it.
    delay.tickNow();

    EXPECT_EQ (delay.ends, 0);
    EXPECT_TRUE (delay.isDelayRunning());

    // Read before the restart: taken after it, the measured gap could come out just under 100 ms
    // for a correct delay.
    const auto restartMs = juce::Time::getMillisecondCounterHiRes();
    // The restart replaces the 60000 ms still pending. If the first start still counted, the wait
    // of 5000 ms below would run out.
    delay.startDelay (100);
    delay.tickNow();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return delay.ends > 0; }, 5000));
    EXPECT_GE (delay.endedMs - restartMs, 100.0);
    EXPECT_FALSE (delay.isDelayRunning());

    // One-shot: a tick after the end ends nothing more.
    ASSERT_TRUE (pumpMessagesPastTimerInterval (150));
    EXPECT_EQ (delay.ends, 1);
}

TEST (DelayTimer, aStoppedDelayNeverEnds)
{
    RecordingDelay delay;
    delay.startDelay (20);
    delay.stopDelay();

    EXPECT_FALSE (delay.isDelayRunning());
    ASSERT_TRUE (pumpMessagesPastTimerInterval (60));
    EXPECT_EQ (delay.ends, 0);
}

namespace
{
struct OrderedDelay : public VantLib::DelayTimer
{
    OrderedDelay (std::vector<int>& endsToRecord, int idToRecord)
        : ends (endsToRecord)
        , id (idToRecord)
    {
    }

    void delayEnded() override { ends.push_back (id); }

    void tickNow() { static_cast<juce::Timer&> (*this).timerCallback(); }

    // Both delays of a test share this list, so the order of the ids in it is the order in which
    // they ended.
    std::vector<int>& ends;
    int id;
};

// Until both delays of 1 ms are due; no message is handled meanwhile, so only tickNow() ticks.
void waitOutOneMillisecond()
{
    // Counted from after both starts, so 2 ms covers the 1 ms of each with a margin.
    const auto until = juce::Time::getMillisecondCounterHiRes() + 2.0;

    while (juce::Time::getMillisecondCounterHiRes() < until)
        juce::Thread::yield();
}
} // namespace

TEST (DelayTimer, aDueDelayWaitsForOneDueBeforeItAndEndsRightAfterIt)
{
    // JUCE may tick the later one first: a tick early for the first, one on time for the second.
    std::vector<int> ends;
    OrderedDelay first (ends, 1), second (ends, 2);
    first.startDelay (1);
    second.startDelay (1);
    waitOutOneMillisecond();

    // The second is due by now, but the first was due before it and is still pending, so this tick
    // must end nothing.
    second.tickNow();
    EXPECT_TRUE (ends.empty());
    EXPECT_TRUE (second.isDelayRunning());

    first.tickNow();
    second.tickNow();
    EXPECT_EQ (ends, (std::vector<int>{1, 2}));
    EXPECT_FALSE (first.isDelayRunning());
    EXPECT_FALSE (second.isDelayRunning());
}

TEST (DelayTimer, onlyAPendingDelayOnTheSameClockHoldsADueOneBack)
{
    struct Case
    {
        const char* name;
        bool stopFirst, firstHasOwnClock, secondHasOwnClock;
    };

    const Case cases[] = {
        {"the first stopped", true, false, false},
        {"the first on a clock of its own", false, true, false},
        {"the second on a clock of its own", false, false, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<int> ends;
        OrderedDelay first (ends, 1), second (ends, 2);
        double ownNowMs = 0.0;

        // Set before startDelay(), so that the start is measured on the same clock as the later
        // ticks.
        if (c.firstHasOwnClock)
            first.setClock ([&ownNowMs] { return ownNowMs; });

        if (c.secondHasOwnClock)
            second.setClock ([&ownNowMs] { return ownNowMs; });

        first.startDelay (1);
        second.startDelay (1);
        // The own clock stands still until moved by hand. Going from 0.0 to 1.0 makes a delay of 1
        // ms on it exactly due.
        ownNowMs = 1.0;
        waitOutOneMillisecond();

        if (c.stopFirst)
            first.stopDelay();

        second.tickNow();
        EXPECT_EQ (ends, (std::vector<int>{2}));

        // The other way round too: the second never held the first back.
        if (! c.stopFirst)
        {
            first.tickNow();
            EXPECT_EQ (ends, (std::vector<int>{2, 1}));
        }
    }
}
