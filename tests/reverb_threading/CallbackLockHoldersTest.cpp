// The shipped processor while a host plays through it: whoever holds the host's callback lock
// besides the audio thread (the host preparing again, saving or loading, the processor's own
// threads) must only hand things over under it, never allocate, wait, join or touch a file, and
// the audio thread itself stays clean. Loads in a stopped host apply at once, and a destroyed
// instance never runs the jobs it still had queued.

#include "reverb/PlayingHost.h"
#include "support/MessageLoop.h"
#include "support/ReadGate.h"
#include "support/RealtimeGuard.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using juce::AudioChannelSet;
using tovi::test::isRealtimeSafe;
using tovi::test::PlayingHost;
using tovi::test::RealtimeGuard;
using tovi::test::ReverbUnderTest;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int waitMs = 60000;

/** The processor with its content library and the default church impulse, prepared. */
struct Instance
{
    Instance()
    {
        installation.installLibrary();
        processor = std::make_unique<ReverbUnderTest> (installation.folders);
        processor->prepareLikeHost (sampleRate, blockSize);
    }

    tovi::test::Installation installation;
    std::unique_ptr<ReverbUnderTest> processor;
};

/** As a host changes its rate or block size: JUCE's figures between blocks (they are not
    guarded), then the preparation while it plays on. */
void prepareWhilePlaying (ReverbUnderTest& processor, PlayingHost& host, double rate, int maxBlockSize)
{
    host.pause();
    processor.setRateAndBufferSizeDetails (rate, maxBlockSize);
    host.resume();
    processor.prepareToPlay (rate, maxBlockSize);
}

bool setInputLayout (ReverbUnderTest& processor, const AudioChannelSet& input)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = input;
    return processor.setBusesLayout (layout);
}

/** The host-side calls of one way of preparing again. */
struct Preparation
{
    const char* name;
    std::function<void (ReverbUnderTest&, PlayingHost&)> hostSide;
};

std::ostream& operator<< (std::ostream& stream, const Preparation& preparation)
{
    return stream << preparation.name;
}

const Preparation preparations[] = {
    {"sampleRateChange",
     [] (ReverbUnderTest& processor, PlayingHost& host)
     {
         prepareWhilePlaying (processor, host, 96000.0, blockSize);
         ASSERT_TRUE (host.play (10));
         prepareWhilePlaying (processor, host, sampleRate, blockSize);
     }},
    {"blockSizeChange",
     [] (ReverbUnderTest& processor, PlayingHost& host)
     {
         prepareWhilePlaying (processor, host, sampleRate, blockSize / 4);
         ASSERT_TRUE (host.play (10));
         prepareWhilePlaying (processor, host, sampleRate, blockSize);
     }},
    {"channelLayoutChange",
     [] (ReverbUnderTest& processor, PlayingHost& host)
     {
         // The host changes the layout between blocks; the message thread prepares for it.
         for (const auto& layout : {AudioChannelSet::mono(), AudioChannelSet::stereo()})
         {
             host.pause();
             ASSERT_TRUE (setInputLayout (processor, layout));
             host.resume();
             ASSERT_TRUE (tovi::test::pumpMessagesUntil (
                 [&]
                 { return processor.isPrepared() && processor.getPreparedInputChannels() == layout.size(); },
                 waitMs));
         }
     }},
    {"nonRealtimeSwitch",
     [] (ReverbUnderTest& processor, PlayingHost& host)
     {
         processor.setNonRealtime (true);
         ASSERT_TRUE (host.play (10));
         processor.setNonRealtime (false);
     }},
    {"channelLimit",
     [] (ReverbUnderTest& processor, PlayingHost& host)
     {
         processor.setActiveAudioChannels (1);
         ASSERT_TRUE (host.play (10));
         processor.setActiveAudioChannels (-1);
     }},
};
} // namespace

class PreparingAgainWhileTheHostPlays : public ::testing::TestWithParam<Preparation>
{
};

TEST_P (PreparingAgainWhileTheHostPlays, holdsTheCallbackLockOnlyToHandOver)
{
    Instance instance;
    auto& processor = *instance.processor;
    PlayingHost host (processor, blockSize, sampleRate);
    ASSERT_TRUE (host.play (10));

    {
        RealtimeGuard holders (RealtimeGuard::holdersOf (processor.getCallbackLock()));
        // A failed step may leave the host paused: the wait for its blocks would only run out.
        ASSERT_NO_FATAL_FAILURE (GetParam().hostSide (processor, host));
        ASSERT_TRUE (host.play (20));
        host.stop();
        EXPECT_TRUE (isRealtimeSafe (holders));
    }

    EXPECT_TRUE (isRealtimeSafe (host.getGuard()));
    EXPECT_TRUE (host.wasFinite());
    EXPECT_TRUE (processor.isPrepared());
}

INSTANTIATE_TEST_SUITE_P (HostCalls, PreparingAgainWhileTheHostPlays, ::testing::ValuesIn (preparations),
                          [] (const auto& item) { return std::string (item.param.name); });

//==============================================================================
TEST (SavingAndLoadingOnAHostThread, sixtyRoundsHoldTheCallbackLockOnlyToHandOver)
{
    Instance instance;
    auto& processor = *instance.processor;
    juce::MemoryBlock church, other;
    processor.getStateInformation (church);

    // The other state, as a preset gives it: another impulse and other bands.
    const auto hall = instance.installation.getLibraryFolder().getChildFile ("Hall true stereo.tovi3");
    tovi::test::writeImpulseFile (hall, 4, 9600,
                                  [] (int channel, int i) { return i == 100 + 7 * channel ? 0.5f : 0.0f; });
    processor.getMainData().loadImpulseFiles ({hall.getFullPathName()});

    for (int band = 0; band < 5; ++band)
        processor.getParameters()[10 + 16 * band + 1]->setValueNotifyingHost (0.2f + 0.1f * (float) band);

    ASSERT_TRUE (tovi::test::drainPendingMessages());
    processor.getStateInformation (other);
    processor.setStateInformation (church.getData(), (int) church.getSize());

    PlayingHost host (processor, blockSize, sampleRate);
    ASSERT_TRUE (host.play (10));
    std::atomic<int> rounds{0};

    {
        RealtimeGuard holders (RealtimeGuard::holdersOf (processor.getCallbackLock()));

        std::thread hostThread (
            [&]
            {
                for (int round = 0; round < 60; ++round)
                {
                    juce::MemoryBlock saved;
                    processor.getStateInformation (saved);
                    const auto& chunk = round % 2 == 0 ? other : church;
                    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                    ++rounds;
                }
            });

        // Sixty loads take about a minute under ThreadSanitizer alone, more on a busy machine.
        EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return rounds.load() == 60; }, 5 * waitMs));
        hostThread.join();
        ASSERT_TRUE (host.play (20));
        host.stop();
        EXPECT_TRUE (isRealtimeSafe (holders));
    }

    EXPECT_TRUE (isRealtimeSafe (host.getGuard()));
    EXPECT_TRUE (host.wasFinite());

    // The last round loaded the church state again.
    EXPECT_EQ (processor.getMainData().getArrangement().getDistinctFilePaths(),
               juce::StringArray (instance.installation.getDefaultImpulse().getFullPathName()));
}

//==============================================================================
TEST (LoadsWhileTheHostIsStopped, applyAtOnceWithoutWaitingForTheFades)
{
    Instance instance;
    auto& processor = *instance.processor;
    std::vector<int> sleeps;
    processor.setSleepDuringFade ([&] (int milliseconds) { sleeps.push_back (milliseconds); });

    auto& preDelay = tovi::test::parameterWithId (processor, "PREDELAY");
    const float stored = 0.3f;
    preDelay.setValueNotifyingHost (stored);
    juce::MemoryBlock preset;
    processor.getStateInformation (preset);
    const auto file = tovi::test::makeTemporaryFolder ("presets").getChildFile ("Stored.Tovi3Preset");
    ASSERT_TRUE (file.replaceWithData (preset.getData(), preset.getSize()));
    preDelay.setValueNotifyingHost (0.0f);

    // The host played and stopped. The poll under way may have looked before the last block and
    // the next one may see that block: the third has seen none.
    processor.render (tovi::test::makeBurst (2, 4 * blockSize, blockSize, 3), {blockSize});
    const auto polls = processor.getControlThreadPolls();
    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return processor.getControlThreadPolls() >= polls + 3; }, waitMs));
    ASSERT_FALSE (processor.isHostCalling());

    processor.loadStateFile (file, true);
    EXPECT_TRUE (sleeps.empty()) << "no wait for a fade that cannot play";
    EXPECT_EQ (preDelay.getValue(), stored);

    // While the host calls, the same load waits for its fade-out and its fade-in.
    preDelay.setValueNotifyingHost (0.0f);
    PlayingHost host (processor, blockSize, sampleRate);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return processor.isHostCalling(); }, waitMs));
    processor.loadStateFile (file, true);
    host.stop();

    EXPECT_EQ (sleeps, std::vector<int> ({221, 210})) << "0.2 s and two blocks, then 0.2 s and one block";
    EXPECT_EQ (preDelay.getValue(), stored);
}

//==============================================================================
namespace
{
/** Counts its runs and its deletions. */
class CountingJob : public VantLib::VantAudioProcessor::Job
{
public:
    CountingJob (std::atomic<int>& runsToCount, std::atomic<int>& deletionsToCount)
        : runs (runsToCount)
        , deletions (deletionsToCount)
    {
        dueSamples = 0;
    }

    ~CountingJob() override { ++deletions; }

    void execute() override { ++runs; }

    std::atomic<int>& runs;
    std::atomic<int>& deletions;
};
} // namespace

TEST (DestroyingAnInstance, deletesTheJobsItStillHadQueuedWithoutRunningThem)
{
    std::atomic<int> runs{0}, deletions{0};

    {
        Instance instance;
        auto& processor = *instance.processor;

        // The host stopped: nothing runs the jobs until the control thread gives up waiting
        // (1.1 s). A poll that saw a block starts that wait afresh.
        processor.markBlockArrived();
        const auto polls = processor.getControlThreadPolls();
        ASSERT_TRUE (tovi::test::pumpMessagesUntil (
            [&] { return processor.getControlThreadPolls() >= polls + 2; }, waitMs));

        for (int i = 0; i < 3; ++i)
            processor.queueJob (new CountingJob (runs, deletions));
    }

    EXPECT_EQ (runs.load(), 0);
    EXPECT_EQ (deletions.load(), 3);
}

TEST (DestroyingAnInstance, whileABuildIsHeldMidReadReturnsAfterAtMostOneMoreReadChunk)
{
    if (! tovi::test::ReadGate::seesReads())
        GTEST_SKIP() << "ThreadSanitizer owns read: the gate sees nothing";

    // Six whole chunks of the reader: 32768 frames of two float channels each.
    constexpr int numChunks = 6, chunkFrames = 32768;
    constexpr juce::int64 chunkBytes = chunkFrames * 2 * (juce::int64) sizeof (float);
    const auto impulse = tovi::test::makeTemporaryFolder ("long").getChildFile ("Long.wav");
    ASSERT_TRUE (tovi::test::writeFloatWave (impulse, 2, numChunks * chunkFrames, sampleRate,
                                             [] (int channel, int i)
                                             { return i == 10 + channel ? 0.5f : 0.0f; }));

    // The reads of one whole read here, to hold the build in the middle of its third chunk.
    int readsPerChunk = 0;

    {
        tovi::test::ReadGate counter (impulse);
        juce::String error;
        ASSERT_NE (VantLib::AudioFileArrangement::readImpulseFile (impulse, error), nullptr);
        readsPerChunk = counter.getReads() / numChunks;
    }

    ASSERT_GT (readsPerChunk, 1);

    Instance instance;
    tovi::test::ReadGate gate (impulse, 2 * readsPerChunk + readsPerChunk / 2);
    instance.processor->getMainData().loadImpulseFiles ({impulse.getFullPathName()});
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return gate.isHolding(); }, waitMs));

    // The gate lets the build go when its kernel asks it to stop; the build reads on to the end
    // of that chunk (and at most the headers of the file again), then ends.
    std::thread host ([&] { instance.processor.reset(); });
    host.join();

    EXPECT_LE (gate.getBytesAfterRelease(), chunkBytes + 4096);
}
