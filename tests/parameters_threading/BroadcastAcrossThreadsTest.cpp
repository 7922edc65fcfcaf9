/*
 * Sets parameters from a thread other than the message thread and checks what listeners and
 * readers then see. In the first two tests a watcher registers with the parameter, a worker thread
 * sets values and is joined, and only then does the test pump messages so that the pending change
 * is delivered. The last test has no listener: it reads a decibel level while another thread keeps
 * changing it.
 */
#include "parameters/ParameterClasses.h"

#include "parameters/DeferredChangeBroadcast.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
/** Counts callbacks and notes what each saw. */
struct ValueWatcher : public juce::ChangeListener
{
    explicit ValueWatcher (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        tovi::test::broadcasterOf (parameter).addChangeListener (this);
    }

    // Reaches through the stored reference, so the parameter must outlive the watcher. The tests
    // declare the parameter first, which destroys it last.
    ~ValueWatcher() override { tovi::test::broadcasterOf (parameter).removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        ++count;
        seenValue = parameter.getValue();
        // Once false it stays false, so a later callback on the right thread cannot hide an
        // earlier one on the wrong thread.
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }

    juce::AudioProcessorParameter& parameter;
    int count = 0;
    // Outside the normalised range of 0 to 1, so it cannot pass for a value seen in a callback.
    float seenValue = -1.0f;
    bool onMessageThread = true;
};

/** Lets the broadcast timer tick, then delivers what it sent. */
void deliverBroadcasts()
{
    ASSERT_TRUE (
        tovi::test::pumpMessagesPastTimerInterval (VantLib::DeferredChangeBroadcast::deliveryIntervalMs));
    ASSERT_TRUE (tovi::test::drainPendingMessages());
}

// The join finishes the work and makes its writes visible to the caller, so the checks that follow
// need no lock.
void onAnotherThread (const std::function<void()>& work)
{
    std::thread (work).join();
}
} // namespace

TEST (BroadcastAcrossThreads, twoValuesSetQuicklyElsewhereGiveOneCallbackOnTheMessageThreadWithTheLaterValue)
{
    for (const auto& kind : tovi::test::makeParameterOfEveryClass())
    {
        SCOPED_TRACE (kind.className);
        const auto parameter = kind.create();
        ValueWatcher watcher (*parameter);

        onAnotherThread (
            [&]
            {
                parameter->setValue (0.1f);
                parameter->setValue (0.9f);
            });

        // No messages have been pumped since the watcher was added, so a count above 0 would mean
        // a callback ran directly inside setValue.
        EXPECT_EQ (watcher.count, 0);
        deliverBroadcasts();

        EXPECT_EQ (watcher.count, 1);
        EXPECT_EQ (watcher.seenValue, parameter->getValue());
        // Leaves room for classes with few steps: five choices lie 0.25 apart, so 0.9 snaps to
        // 1.0, which is 0.1 away. The earlier value 0.1 stays far outside the tolerance.
        EXPECT_NEAR (watcher.seenValue, 0.9f, 0.13f);
        EXPECT_TRUE (watcher.onMessageThread);

        // Nothing more follows, and an unchanged value from elsewhere sends nothing.
        onAnotherThread ([&] { parameter->setValue (parameter->getValue()); });
        deliverBroadcasts();
        EXPECT_EQ (watcher.count, 1);
    }
}

TEST (BroadcastAcrossThreads, settingValuesOffTheMessageThreadNeverAllocates)
{
    for (const auto& kind : tovi::test::makeParameterOfEveryClass())
    {
        SCOPED_TRACE (kind.className);
        const auto parameter = kind.create();
        ValueWatcher watcher (*parameter);
        tovi::test::AllocationCounter counter;
        const tovi::test::AllocationCounter::ScopedPause notThisThread;

        onAnotherThread (
            [&]
            {
                // Armed inside the worker, because creating a std::thread may allocate and must
                // not count against setValue.
                const tovi::test::AllocationCounter::ScopedArm arm (counter);

                // Besides ordinary values there are a repeat, one value on each side of the 0 to 1
                // range and a NaN, so the unusual paths must do without allocation too.
                for (const float value : {0.0f, 0.3f, 0.3f, 1.0f, 0.7f, 2.0f, -1.0f, std::nanf (""), 0.55f})
                    parameter->setValue (value);
            });

        EXPECT_EQ (counter.getTotal(), 0);
        deliverBroadcasts();
        EXPECT_EQ (watcher.count, 1);
    }
}

TEST (BroadcastAcrossThreads, aDecibelReaderNeverSeesAHalfChangedLevel)
{
    VantLib::AudioProcessorParameterDB gain ("Wet Gain", -120.0, 24.0, 0.0);
    // Replaces the initial 0 dB before the writer starts; otherwise the first reads could find
    // that level and count it as torn.
    gain.setValue (0.0f);
    std::atomic<bool> writing{true};

    std::thread writer (
        [&]
        {
            for (int i = 0; i < 200000; ++i)
                gain.setValue ((i & 1) != 0 ? 0.0f : 1.0f);

            writing = false;
        });

    // Only silence and +24 dB are ever set: a level of 0 dB read as sound would be a burst.
    int torn = 0;

    while (writing)
    {
        // Read once into a local, as both comparisons below must judge the same level while the
        // writer goes on.
        const auto level = gain.getDecibels();
        torn += (std::isinf (level) || level == 24.0f) ? 0 : 1;
    }

    writer.join();
    EXPECT_EQ (torn, 0);
}
