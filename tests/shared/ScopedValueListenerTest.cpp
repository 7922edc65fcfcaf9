/*
 * Checks callbacks attached to juce::Value objects: for which value they run, on which thread, and
 * when they stop. A Value reports a change asynchronously, so the tests set it and then pump the
 * message loop until the counter moves.
 */
#include "shared/ScopedValueListener.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

using VantLib::ScopedValueListener;

TEST (ScopedValueListener, runsWhenAnotherValueSharingTheSourceChanges)
{
    juce::Value registered, sharing, unrelated;
    sharing.referTo (registered);
    int calls = 0, unrelatedCalls = 0;
    ScopedValueListener listener;

    listener.addListenerLocked (&registered, [&] { ++calls; });
    listener.addListenerLocked (&unrelated, [&] { ++unrelatedCalls; });

    sharing.setValue (5);

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return calls == 1; }, 2000));
    EXPECT_EQ (unrelatedCalls, 0);
}

TEST (ScopedValueListener, addListenerRunsAtOnceOnlyOnTheMessageThread)
{
    juce::Value onMessageThread, onWorker;
    int messageThreadCalls = 0;
    std::atomic<int> workerCalls{0};
    ScopedValueListener listener;

    listener.addListener (&onMessageThread, [&] { ++messageThreadCalls; });
    std::thread ([&] { listener.addListener (&onWorker, [&] { ++workerCalls; }); }).join();

    EXPECT_EQ (messageThreadCalls, 1);
    EXPECT_EQ (workerCalls, 0);

    // Registering on the worker ran nothing, so it takes this change to show that the callback was
    // registered at all.
    onWorker.setValue ("changed");
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return workerCalls == 1; }, 2000));
}

TEST (ScopedValueListener, runsNothingAfterRemoveAllOrWhenEmpty)
{
    juce::Value value;
    int calls = 0;
    ScopedValueListener listener;

    EXPECT_NO_THROW (listener.addListener (&value, {}));
    // This must not run the callback at once either, or calls would be 1 before the value had
    // changed.
    listener.addListener (nullptr, [&] { ++calls; });
    listener.addListenerLocked (&value,
                                [&]
                                {
                                    ++calls;
                                    listener.removeAll();
                                });

    value.setValue (1);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return calls == 1; }, 2000));

    value.setValue (2);
    // Nothing is expected to arrive, so there is no condition to wait for and the queue is emptied
    // instead.
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_EQ (calls, 1);
}
