/*
 * Checks who is called, when and on which thread, when callbacks are hung on change broadcasters
 * through one listener object. A synchronous send runs the callbacks inside the call, so its
 * effect is checked at once; an asynchronous one needs the message loop to be pumped or drained
 * first. Later tests change the list of callbacks while it is being walked, from inside a callback
 * and from other threads. The thread that runs the tests acts as the message thread.
 */
#include "shared/ScopedChangeListener.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using VantLib::ScopedChangeListener;

namespace
{

/** Records which callbacks ran, in order. */
struct CallLog
{
    juce::StringArray calls;

    // The returned function keeps a pointer to this log, so the log must outlive any listener that
    // may still run it; the tests declare it before the listener.
    std::function<void()> recorder (const juce::String& name)
    {
        return [this, name] { calls.add (name); };
    }
};

} // namespace

TEST (ScopedChangeListener, runsEveryCallbackOfTheBroadcasterOnceInRegistrationOrder)
{
    juce::ChangeBroadcaster broadcaster, other;
    CallLog log;
    ScopedChangeListener listener ("test");

    listener.listenTo (&broadcaster, log.recorder ("first"));
    listener.listenTo (&other, log.recorder ("other"));
    // Goes through the overload that takes a reference, which must join the same sequence as the
    // pointer form above.
    listener.listenTo (broadcaster, log.recorder ("second"));

    // Registered with the broadcaster once: a second registration would run every callback twice.
    broadcaster.sendSynchronousChangeMessage();

    EXPECT_EQ (log.calls, juce::StringArray ({"first", "second"}));
}

TEST (ScopedChangeListener, deliversAsynchronousChangeMessagesOnTheMessageThread)
{
    juce::ChangeBroadcaster broadcaster;
    bool onMessageThread = false;
    ScopedChangeListener listener;

    listener.listenTo (&broadcaster, [&]
                       { onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); });

    // join() makes sure the message is posted before the pumping starts. The flag needs no lock
    // because the callback is expected on the thread that pumps.
    std::thread ([&] { broadcaster.sendChangeMessage(); }).join();

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return onMessageThread; }, 2000));
}

TEST (ScopedChangeListener, addAndInvokeOnTheMessageThreadRunsAtOnceAndOnEveryChange)
{
    juce::ChangeBroadcaster broadcaster;
    int calls = 0;
    ScopedChangeListener listener;

    listener.addAndInvoke (&broadcaster, [&] { ++calls; });
    EXPECT_EQ (calls, 1);

    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (calls, 2);
}

TEST (ScopedChangeListener, addAndInvokeFromAWorkerThreadOnlyRegisters)
{
    juce::ChangeBroadcaster broadcaster;
    std::atomic<int> calls{0};
    ScopedChangeListener listener;

    std::thread ([&] { listener.addAndInvoke (broadcaster, [&] { ++calls; }); }).join();
    // The worker has finished by now, so a callback it had run at once would already be counted.
    EXPECT_EQ (calls, 0);

    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (calls, 1);
}

TEST (ScopedChangeListener, runsNothingAfterRemoveAllBroadcastersEvenForAPostedMessage)
{
    juce::ChangeBroadcaster broadcaster;
    int calls = 0;
    ScopedChangeListener listener;
    listener.listenTo (&broadcaster, [&] { ++calls; });

    // The order matters: the message is posted while the callback is still registered, and
    // delivered after it is gone.
    broadcaster.sendChangeMessage();
    listener.removeAllBroadcasters();
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    broadcaster.sendSynchronousChangeMessage();

    EXPECT_EQ (calls, 0);
}

TEST (ScopedChangeListener, detachesFromItsBroadcastersWhenDestroyed)
{
    juce::ChangeBroadcaster broadcaster;
    int calls = 0;

    {
        ScopedChangeListener listener;
        listener.listenTo (&broadcaster, [&] { ++calls; });
    }

    // A listener left registered would be a dangling pointer here (caught by AddressSanitizer).
    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (calls, 0);
}

TEST (ScopedChangeListener, callbackMayRemoveAllBroadcastersWhileBeingDispatched)
{
    juce::ChangeBroadcaster broadcaster, other;
    CallLog log;
    ScopedChangeListener listener;

    auto sharedState = std::make_shared<juce::String> ("still alive");
    listener.listenTo (&broadcaster,
                       [&log, &listener, sharedState]
                       {
                           listener.removeAllBroadcasters();
                           // The running callback and what it captured must survive its own removal.
                           log.calls.add (*sharedState);
                       });
    listener.listenTo (&broadcaster, log.recorder ("removed before it ran"));
    listener.listenTo (&other, log.recorder ("other"));
    // The copy inside the callback is now the last owner of the string, so reading it after
    // removeAllBroadcasters() works only if the closure is kept alive until it returns.
    sharedState.reset();

    EXPECT_NO_THROW (broadcaster.sendSynchronousChangeMessage());
    EXPECT_EQ (log.calls, juce::StringArray ({"still alive"}));

    // The removal covers the other broadcaster as well, although it was started from a callback of
    // the first, so neither message adds to the log.
    broadcaster.sendSynchronousChangeMessage();
    other.sendSynchronousChangeMessage();
    EXPECT_EQ (log.calls.size(), 1);
}

TEST (ScopedChangeListener, entryAddedDuringADispatchRunsFromTheNextMessageOn)
{
    juce::ChangeBroadcaster broadcaster;
    CallLog log;
    ScopedChangeListener listener;
    bool added = false;

    listener.listenTo (&broadcaster,
                       [&]
                       {
                           log.calls.add ("adder");

                           // exchange() returns the old flag, which is false on the first run
                           // only, so exactly one entry is added. The first message logs adder,
                           // the second adder and added; without the flag the second would
                           // register yet another entry.
                           if (! std::exchange (added, true))
                               listener.listenTo (&broadcaster, log.recorder ("added"));
                       });

    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (log.calls, juce::StringArray ({"adder"}));

    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (log.calls, juce::StringArray ({"adder", "adder", "added"}));
}

TEST (ScopedChangeListener, ignoresAnEmptyCallbackOrANullBroadcaster)
{
    juce::ChangeBroadcaster broadcaster;
    int calls = 0;
    ScopedChangeListener listener;

    listener.listenTo (&broadcaster, {});
    EXPECT_NO_THROW (listener.addAndInvoke (&broadcaster, {}));
    listener.listenTo (nullptr, [&] { ++calls; });
    listener.addAndInvoke (nullptr, [&] { ++calls; });
    // Registered last to give the message one valid entry to run. A count of 1 shows that neither
    // call with a null broadcaster ran its callback, at once or later, and that the empty
    // callbacks did not stop the dispatch.
    listener.listenTo (&broadcaster, [&] { ++calls; });

    EXPECT_NO_THROW (broadcaster.sendSynchronousChangeMessage());
    EXPECT_EQ (calls, 1);
}

TEST (ScopedChangeListener, registrationsFromSeveralThreadsAllTakeEffect)
{
    constexpr int numThreads = 8, perThread = 50;

    // One broadcaster per thread: JUCE's own listener lists are not meant for concurrent use,
    // the scoped listener's entry list is.
    std::array<juce::ChangeBroadcaster, numThreads> broadcasters;
    std::array<std::atomic<int>, numThreads> calls{};
    ScopedChangeListener listener;

    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (
            [&, t]
            {
                // t is captured by value because the loop variable changes while the threads run.
                // Each thread registers with its own broadcaster only.
                for (int i = 0; i < perThread; ++i)
                    listener.listenTo (&broadcasters[(size_t) t], [&calls, t] { ++calls[(size_t) t]; });
            });

    // Dispatches meanwhile walk the list the threads are growing.
    for (int i = 0; i < 200; ++i)
        listener.changeListenerCallback (&broadcasters[(size_t) (i % numThreads)]);

    for (auto& thread : threads)
        thread.join();

    for (int t = 0; t < numThreads; ++t)
    {
        // How many entries a dispatch above found depends on timing, so the count starts afresh;
        // one message must then run all 50 entries of this broadcaster.
        calls[(size_t) t] = 0;
        broadcasters[(size_t) t].sendSynchronousChangeMessage();
        EXPECT_EQ (calls[(size_t) t], perThread) << "thread " << t;
    }
}
