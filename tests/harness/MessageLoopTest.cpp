/*
 * Checks the helpers with which a test runs JUCE's message loop: until a condition holds, until
 * the messages already posted are delivered, or until a timer interval has passed. Each test
 * queues its work first and then pumps, since nothing is delivered in between.
 */
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <vector>

TEST (MessageLoop, deliversAsyncMessagesWhilePumping)
{
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return delivered; }, 2000));
}

TEST (MessageLoop, drainingDeliversEveryMessagePostedBeforeInOrder)
{
    std::vector<int> delivered;

    for (int i = 0; i < 3; ++i)
        juce::MessageManager::callAsync ([&delivered, i] { delivered.push_back (i); });

    juce::ChangeBroadcaster broadcaster;
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;
    broadcaster.addChangeListener (&changes);
    broadcaster.sendChangeMessage();

    EXPECT_TRUE (tovi::test::drainPendingMessages());

    EXPECT_EQ (delivered, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ (changes.count, 1);
    // The listener is declared after the broadcaster and so destroyed before it, hence the
    // explicit removal.
    broadcaster.removeChangeListener (&changes);
}

TEST (MessageLoop, pumpingPastATimerIntervalLetsEveryTimerDueByThenTick)
{
    struct CountingTimer : juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    };

    CountingTimer shorter, same;
    shorter.startTimer (20);
    // The edge case: this interval equals the time pumped. The shorter timer could tick about
    // three times, but one tick is enough, as JUCE does not promise to make up for late ones.
    same.startTimer (60);

    EXPECT_TRUE (tovi::test::pumpMessagesPastTimerInterval (60));

    EXPECT_GE (shorter.ticks, 1);
    EXPECT_GE (same.ticks, 1);
}
