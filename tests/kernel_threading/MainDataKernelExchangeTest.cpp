/*
 * Drives the whole model through a test processor and counts how many kernels it requests and
 * builds. Parameter changes reach the model as messages, so the tests pump or drain the message
 * queue before they look at the counters. Builds may end on another thread, so their counts are
 * polled, while the request period advances with the audio that is processed. The later tests
 * cover teardown and stopping during a build, several threads at once, and allocations on the
 * audio path.
 */
#include "kernel/ConvolutionPluginV2_MainData.h"

#include "exchange_threading/KernelExchangeFixture.h"
#include "kernel/ConvolutionTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using tovi::test::ConvolutionTestProcessor;

namespace
{
constexpr double exchangeSampleRate = 48000.0;
constexpr int exchangeBlockSize = 512;

/** A processor with a stereo impulse loaded and its change messages delivered, not prepared. */
void loadImpulse (ConvolutionTestProcessor& processor, int numSamples = 2000)
{
    const auto file = processor.userFile ("Hall.wav");
    // Channel 0 has its spike at sample 100 and channel 1 at 101, so numSamples must be above 101
    // to keep both. A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_TRUE (tovi::test::writeFloatWave (file, 2, numSamples, exchangeSampleRate,
                                             [] (int c, int i) { return i == 100 + c ? 0.5f : 0.0f; }));
    processor.mainData.loadImpulseFiles ({file.getFullPathName()});
    ASSERT_TRUE (tovi::test::drainPendingMessages());
}

/** One block of noise through the model; returns whether every output sample is finite. */
bool processBlock (ConvolutionTestProcessor& processor, juce::AudioBuffer<float>& in,
                   juce::AudioBuffer<float>& out)
{
    // One generator serves all calls and its sequence runs on from test to test. It has no lock,
    // so only one thread at a time may call this function.
    static juce::Random random (7);

    for (int c = 0; c < in.getNumChannels(); ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            in.setSample (c, i, random.nextFloat() - 0.5f);

    processor.processWet (out, in);

    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            if (! std::isfinite (out.getSample (c, i)))
                return false;

    return true;
}
} // namespace

TEST (MainDataKernelExchange, changesWhileNotPreparedBuildNothingAndPreparingBuildsOneAtOnce)
{
    ConvolutionTestProcessor processor;
    loadImpulse (processor);
    processor.mainData.getParameters().setDouble ("DampingLow", -3.0);
    ASSERT_TRUE (tovi::test::drainPendingMessages());

    EXPECT_EQ (processor.mainData.requests.load(), 0);
    EXPECT_EQ (processor.mainData.builds.load(), 0);
    // Shows that the change did arrive, so the zero counts above do not come from an undelivered
    // message.
    EXPECT_TRUE (processor.isActivePresetModified());

    processor.prepareLikeHost (exchangeSampleRate, exchangeBlockSize);

    // The impulse and the damping change share one build. The current kernel is read without
    // waiting, so preparing has to return with the kernel already in place.
    EXPECT_EQ (processor.mainData.builds.load(), 1);
    const auto* current = processor.mainData.getTransitionProcessor().getCurrentKernel();
    ASSERT_NE (current, nullptr);
    EXPECT_TRUE (current->isValid());
    // At 48000 Hz these are a fade of 1 s, a pre-roll of 0.25 s and a start delay of 20 s.
    EXPECT_EQ (processor.mainData.getTransitionProcessor().getTransitionLength(), 48000);
    EXPECT_EQ (processor.mainData.getTransitionProcessor().getPreRollLength(), 12000);
    EXPECT_EQ (processor.mainData.getTransitionProcessor().getStartDelay(), 960000);
}

TEST (MainDataKernelExchange, tenChangesWithinHalfASecondGiveExactlyTwoKernels)
{
    ConvolutionTestProcessor processor;
    loadImpulse (processor);
    processor.prepareLikeHost (exchangeSampleRate, exchangeBlockSize);
    ASSERT_EQ (processor.mainData.builds.load(), 1);

    juce::AudioBuffer<float> in (2, exchangeBlockSize), out (2, exchangeBlockSize);

    // One change every four blocks: ten changes within 40 blocks (0.43 s).
    for (int change = 0; change < 10; ++change)
    {
        // Cleared before each change, so that the wait below ends on this change's message and not
        // on an earlier one.
        processor.setActivePresetModified (false);
        processor.mainData.getParameters().setDouble ("DampingLow", -1.0 - change);
        ASSERT_TRUE (
            tovi::test::pumpMessagesUntil ([&] { return processor.isActivePresetModified(); }, 5000));

        for (int block = 0; block < 4; ++block)
            ASSERT_TRUE (processBlock (processor, in, out));
    }

    // The request period of one second ends; the follow-up kernel takes the later changes.
    for (int block = 0; block < 100; ++block)
        ASSERT_TRUE (processBlock (processor, in, out));

    // The build may still be running on its thread, hence the wait. It accepts 3 or more, and the
    // exact count is checked once everything is quiet.
    EXPECT_TRUE (tovi::test::waitUntil ([&] { return processor.mainData.builds.load() >= 3; }));

    // Two more request periods of audio and every message delivered: no period is running and
    // nothing asked for a fourth kernel, so no further build can come.
    for (int block = 0; block < 200; ++block)
        ASSERT_TRUE (processBlock (processor, in, out));

    ASSERT_TRUE (tovi::test::drainPendingMessages());
    // -1 means that no request period is running; 0 or more would leave a follow-up request
    // possible.
    EXPECT_EQ (processor.mainData.getTransitionProcessor().getRequestCountdown(), -1);
    // One request from preparing, one from the first change and one follow-up that gathers the
    // other nine changes.
    EXPECT_EQ (processor.mainData.requests.load(), 3);
    EXPECT_EQ (processor.mainData.builds.load(), 3);
    EXPECT_TRUE (processor.mainData.isKernelValid());
}

TEST (MainDataKernelExchange, theModelCanGoWhileKernelsAreBuilding)
{
    for (int round = 0; round < 3; ++round)
    {
        ConvolutionTestProcessor processor;
        // An impulse of 144000 samples (3 s) makes the builds longer, so the model is more likely
        // to go while one is running.
        loadImpulse (processor, 48000 * 3);
        processor.prepareLikeHost (exchangeSampleRate, exchangeBlockSize);

        processor.mainData.getParameters().setDouble ("Pitch", 1.0 + round);
        // The first build came from preparing, so a count above 1 belongs to the pitch change. The
        // round then ends and destroys the processor; the test passes if that neither hangs nor
        // crashes.
        ASSERT_TRUE (
            tovi::test::pumpMessagesUntil ([&] { return processor.mainData.builds.load() > 1; }, 10000));
    }
}

TEST (MainDataKernelExchange, stoppingTheBuildsEndsABuildInFlightAndLaterChangesAskForNoKernel)
{
    // Declared before the processor and so destroyed after it, which keeps the gate alive for any
    // build that waits on it.
    juce::WaitableEvent gate; // never opened: the build stays in flight until it is stopped
    ConvolutionTestProcessor processor;
    loadImpulse (processor);
    processor.prepareLikeHost (exchangeSampleRate, exchangeBlockSize);
    auto& mainData = processor.mainData;

    // Set after preparing, because a gate that never opens would hold up the first build too.
    mainData.buildGate = &gate;
    mainData.getParameters().setDouble ("DampingLow", -3.0);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return mainData.gatedWaits.load() > 0; }, 10000));
    ASSERT_EQ (mainData.buildsInProgress.load(), 1);

    mainData.stopKernelBuilds();
    // Checked without a wait: stopKernelBuilds may return only when the build in flight has ended.
    EXPECT_EQ (mainData.buildsInProgress.load(), 0);

    // The counts are taken after the stop, so the comparison below sees just what the later change
    // causes.
    const int requests = mainData.requests.load();
    const int builds = mainData.builds.load();
    mainData.getParameters().setDouble ("DampingLow", -6.0);
    ASSERT_TRUE (tovi::test::drainPendingMessages());

    EXPECT_EQ (mainData.requests.load(), requests);
    EXPECT_EQ (mainData.builds.load(), builds);
    mainData.buildGate = nullptr;
}

TEST (MainDataKernelExchange, audioChangesAndStateLoadsOnTheirOwnThreadsRunTogether)
{
    ConvolutionTestProcessor processor;
    loadImpulse (processor);
    const auto state = processor.mainData.writeState();
    processor.prepareLikeHost (exchangeSampleRate, exchangeBlockSize);

    // Both are shared between threads. The audio thread reports bad samples through allFinite,
    // which the test checks after joining it.
    std::atomic<bool> stop{false}, allFinite{true};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> in (2, exchangeBlockSize), out (2, exchangeBlockSize);

            while (! stop.load())
            {
                if (! processBlock (processor, in, out))
                    allFinite = false;

                // A block lasts about 10.7 ms in real time, so with this short pause the request
                // periods can pass much faster than on a host.
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    std::thread host (
        [&]
        {
            for (int i = 0; i < 3; ++i)
            {
                processor.mainData.readState (state, true, 2, 2, 2, 2);
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }
        });

    // The test's own thread makes the changes and delivers the messages, 20 times 10 ms, while the
    // other two threads run.
    for (int change = 0; change < 20; ++change)
    {
        processor.mainData.getParameters().setDouble ("DecayPerSecond", -0.5 * change);
        tovi::test::pumpMessagesFor (10);
    }

    host.join();
    // The host thread has ended, so the messages from its loads are in the queue by now. EXPECT is
    // used because an ASSERT would return with the audio thread still joinable, and destroying
    // such a std::thread terminates the program.
    EXPECT_TRUE (tovi::test::drainPendingMessages());
    stop = true;
    audio.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_TRUE (processor.mainData.getLastError().isEmpty()) << processor.mainData.getLastError();
}

TEST (MainDataKernelExchange, theAudioPathAllocatesNothingThroughAChangeAndItsFollowUpRequest)
{
    ConvolutionTestProcessor processor;
    loadImpulse (processor);
    processor.prepareLikeHost (exchangeSampleRate, exchangeBlockSize);

    // Two changes: the first builds at once, the second is left to the follow-up request that
    // the audio thread makes when the request period of one second ends.
    for (double dampingLow : {-3.0, -6.0})
    {
        processor.setActivePresetModified (false);
        processor.mainData.getParameters().setDouble ("DampingLow", dampingLow);
        ASSERT_TRUE (
            tovi::test::pumpMessagesUntil ([&] { return processor.isActivePresetModified(); }, 5000));
    }

    // The first change's kernel is built on its own thread.
    ASSERT_TRUE (tovi::test::waitUntil ([&] { return processor.mainData.builds.load() == 2; }));
    juce::AudioBuffer<float> in (2, exchangeBlockSize), out (2, exchangeBlockSize);
    in.clear();
    in.setSample (0, 0, 1.0f);

    {
        // The guard starts after the buffers are allocated, so that it watches the processing and
        // not the test's preparation.
        tovi::test::RealtimeGuard guard;

        // 1.5 s of audio: past the end of the request period.
        for (int block = 0; block < 140; ++block)
            processor.processWet (out, in);

        // Forming and reporting the test result may itself allocate, so the guard is paused for
        // it.
        const tovi::test::RealtimeGuard::ScopedPause pause;
        EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    }

    // The third build can only come from the follow-up request, which shows that the guarded audio
    // really went through it.
    EXPECT_TRUE (tovi::test::waitUntil ([&] { return processor.mainData.builds.load() == 3; }));
}
