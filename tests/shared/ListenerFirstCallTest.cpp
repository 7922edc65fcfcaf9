#include "shared/ScopedChangeListener.h"
#include "shared/ScopedValueListener.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** Registers a callback with an immediate first call, through one of the two listener kinds. */
struct Registration
{
    const char* kind;
    std::function<void (std::function<void()>)> registerWithFirstCall;
};

/** Runs the registration on a worker thread, holding the message manager's lock there when asked
    (as JUCE's VST3 wrapper does while it builds the editor), while this (message) thread serves
    the lock. Returns how often the callback ran before the worker ended. */
int callsOfRegistrationOnAWorker (const Registration& registration, bool holdingTheLock)
{
    std::atomic<int> calls{0};
    std::atomic<bool> finished{false};

    std::thread worker (
        [&]
        {
            if (holdingTheLock)
            {
                const juce::MessageManagerLock lock;
                registration.registerWithFirstCall ([&] { ++calls; });
            }
            else
            {
                registration.registerWithFirstCall ([&] { ++calls; });
            }

            finished = true;
        });

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return finished.load(); }, 10000)) << registration.kind;
    worker.join();
    return calls.load();
}
} // namespace

TEST (ListenerFirstCall, runsOnAThreadHoldingTheMessageManagerLockAndNotOnAWorkerWithoutIt)
{
    juce::ChangeBroadcaster broadcaster;
    juce::Value value;
    VantLib::ScopedChangeListener changeListener;
    VantLib::ScopedValueListener valueListener;

    const Registration registrations[] = {
        {"change listener", [&] (std::function<void()> callback)
         { changeListener.addAndInvoke (broadcaster, std::move (callback)); }},
        {"value listener",
         [&] (std::function<void()> callback) { valueListener.addListener (&value, std::move (callback)); }},
    };

    for (const auto& registration : registrations)
    {
        EXPECT_EQ (callsOfRegistrationOnAWorker (registration, true), 1) << registration.kind;
        EXPECT_EQ (callsOfRegistrationOnAWorker (registration, false), 0) << registration.kind;
    }

    changeListener.removeAllBroadcasters();
    valueListener.removeAll();
}
