#include "core/DelayTimer.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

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
    delay.tickNow();

    EXPECT_EQ (delay.ends, 0);
    EXPECT_TRUE (delay.isDelayRunning());

    const auto restartMs = juce::Time::getMillisecondCounterHiRes();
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
