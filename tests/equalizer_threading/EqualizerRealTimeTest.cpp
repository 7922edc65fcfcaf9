/*
 * Processes blocks under RealtimeGuard and checks that neither processing nor setters called on
 * the guarded thread allocate or block. The usual path is to set up bands, process one block
 * unguarded, arm the guard, process further blocks with the callback lock taken through
 * lockAsTheHost, and pause the guard before evaluating the result. Changes come from the guarded
 * thread itself or, through processWhile, from a second one. New kernels are made on another
 * thread, so tests that follow one to the output wait with the guard paused and process blocks
 * until hasSettled reports that nothing is in transit.
 */
#include "equalizer/EqualizerFixture.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

using namespace equalizer_test;
using tovi::test::isRealtimeSafe;
using tovi::test::RealtimeGuard;

namespace
{
/** A tone in every channel, refilled before each block. */
struct ToneBlock
{
    explicit ToneBlock (const EqualizerFixture& eq)
        : buffer (eq.numChannels, eq.blockSize)
    {
        for (int c = 0; c < eq.numChannels; ++c)
            for (int i = 0; i < eq.blockSize; ++i)
                tone.push_back (0.3f * (float) std::sin (0.05 * i + c));
    }

    // Processing is in place, so the tone is copied in again each time. The method takes no lock
    // itself; guarded callers take the callback lock first.
    void processIn (EqualizerFixture& eq)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, tone.data() + c * buffer.getNumSamples(), buffer.getNumSamples());

        eq.core.processBlock (eq.numChannels, VantLib::AudioView (buffer));
    }

    juce::AudioBuffer<float> buffer;
    std::vector<float> tone;
};

/** The callback lock, taken as the host takes it around every block: a guard armed on this
    thread does not count it. */
juce::ScopedLock lockAsTheHost (EqualizerFixture& eq)
{
    // The pause ends when the function returns, while the returned lock stays held until the
    // caller's scope ends. Only taking the lock is exempt, not the processing done under it.
    const RealtimeGuard::ScopedPause hostSide;
    return juce::ScopedLock (eq.owner.callbackLock);
}

void setAllBells (EqualizerFixture& eq)
{
    for (int b = 0; b < 8; ++b)
        eq.setBand (b, 10, 100.0 * (b + 1), 3.0, 1.0);
}

/** No kernel waiting, warming up or fading in. Audio thread. */
bool hasSettled (Band& band)
{
    // A new kernel passes through the incoming queue, the pending place and the transition
    // countdown. All three have to be clear, because one can be empty while the kernel is still in
    // another.
    auto& processor = band.getKernelProcessor();
    return processor.getNumIncomingKernels() == 0 && processor.getPendingKernel() == nullptr &&
           processor.getTransitionCountdown() == 0;
}

/** Runs blocks on an armed audio thread under the callback lock, as a host does, while another
    thread calls the setter once for each block processed. */
void processWhile (EqualizerFixture& eq, int numBlocks, const std::function<void (int)>& onEachBlock)
{
    std::atomic<int> blocksDone{0};
    std::atomic<bool> done{false};
    std::thread setter (
        [&]
        {
            // Passes on the newest count, so the first call gets at least 1. If several blocks
            // finish during one call, the counts between are skipped.
            for (int seen = 0; ! done.load();)
            {
                if (const int blocks = blocksDone.load(); blocks != seen)
                    onEachBlock (seen = blocks);
                else
                    std::this_thread::yield();
            }
        });

    // Made before the guard is armed, because its buffers come from the heap.
    ToneBlock block (eq);
    ::testing::AssertionResult realtimeSafe = ::testing::AssertionSuccess();

    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;

            for (int i = 0; i < numBlocks; ++i)
            {
                {
                    const auto hostLock = lockAsTheHost (eq);
                    block.processIn (eq);
                }

                ++blocksDone;
            }

            // Building an assertion result may allocate, so the guard is paused first. The result
            // is handed out and checked only after the setter thread has been joined.
            const RealtimeGuard::ScopedPause pause;
            realtimeSafe = isRealtimeSafe (guard);
        });

    // Must come before join: the setter leaves its loop only when done is set.
    done = true;
    setter.join();
    EXPECT_TRUE (realtimeSafe);
}
} // namespace

TEST (EqualizerRealTime, tenSecondsOfLayoutFiveNeitherAllocateNorBlock)
{
    EqualizerFixture eq;
    eq.setLayoutFive();
    ToneBlock block (eq);
    block.processIn (eq);

    RealtimeGuard guard;

    // The division truncates to 937 blocks, or 479744 samples, just under ten seconds.
    for (int i = 0; i < 48000 * 10 / 512; ++i)
    {
        const auto hostLock = lockAsTheHost (eq);
        block.processIn (eq);
    }

    const RealtimeGuard::ScopedPause pause;
    EXPECT_TRUE (isRealtimeSafe (guard));
}

TEST (EqualizerRealTime, glidesOfEveryBandEveryBlockFromAnotherThreadNeitherAllocateNorBlockTheAudioThread)
{
    EqualizerFixture eq;
    setAllBells (eq);
    ToneBlock (eq).processIn (eq);

    processWhile (eq, 400,
                  [&] (int i)
                  {
                      // Neighbouring counts give different targets: the frequencies step by 10 Hz
                      // from 200 to 690, offset by one step per band, and the gain runs from -6 to
                      // 6.
                      for (int b = 0; b < 8; ++b)
                      {
                          eq.band (b).setFrequency (200.0 + 10.0 * ((i + b) % 50));
                          eq.band (b).setGain ((i % 13) - 6.0);
                      }
                  });
}

TEST (EqualizerRealTime, glidesOfEveryBandEveryBlockFromTheAudioThreadNeitherAllocateNorBlock)
{
    EqualizerFixture eq;
    setAllBells (eq);
    ToneBlock block (eq);
    block.processIn (eq);

    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;

            for (int i = 0; i < 400; ++i)
            {
                // Setters and processing share one hold of the lock, as when a host automates
                // parameters inside its callback.
                const auto hostLock = lockAsTheHost (eq);

                for (int b = 0; b < 8; ++b)
                {
                    eq.band (b).setFrequency (200.0 + 10.0 * ((i + b) % 50));
                    eq.band (b).setQ (0.5 + 0.1 * (i % 7));
                }

                block.processIn (eq);
            }

            const RealtimeGuard::ScopedPause pause;
            EXPECT_TRUE (isRealtimeSafe (guard));
        });
}

TEST (EqualizerRealTime, bypassTogglingFromAnotherThreadNeitherAllocatesNorBlocksTheAudioThread)
{
    EqualizerFixture eq;
    setAllBells (eq);
    ToneBlock (eq).processIn (eq);

    // A toggle every eighth block, of each band in turn.
    processWhile (eq, 600,
                  [&] (int i)
                  {
                      // Bands take turns, and the direction flips every 64 blocks: count 8
                      // bypasses band 1 and count 56 band 7, then 64 clears the bypass of band 0
                      // and 72 that of band 1.
                      if (i % 8 == 0)
                          eq.band ((i / 8) % 8).setBypass ((i / 64) % 2 == 0);
                  });
}

TEST (EqualizerRealTime, typeAndOrderChangesOnTheAudioThreadLeaveTheDesignsToThreadStarter)
{
    // A low rate keeps the warm-up and the fade to a few blocks.
    EqualizerFixture eq (8000.0, 256);
    auto& band = eq.band (0);
    eq.setBand (0, 10, 500.0, 6.0);

    // The step from type 14 with order 2 to type 14 with order 4 changes the order alone, so a
    // check of the type would not notice it.
    const struct
    {
        int type, order;
    } cycle[] = {{6, 1}, {10, 1}, {14, 2}, {14, 4}, {17, 3}};

    ToneBlock block (eq);
    block.processIn (eq);

    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;

            // From the first change on: no type has to be used once before.
            for (int i = 0; i < 100; ++i)
            {
                const auto& change = cycle[i % 5];
                const auto hasTakenOver = [&]
                {
                    const auto* current = band.getKernelProcessor().getCurrentKernel();
                    const auto* design = current != nullptr ? current->getDesign() : nullptr;

                    if (! hasSettled (band) || design == nullptr || design->equalizerType != change.type)
                        return false;

                    // A negative index means that the design has no order parameter; its type is
                    // then all there is to compare.
                    const int orderIndex = design->paramIndex[Dsp::idOrder];
                    return orderIndex < 0 || (int) design->params[orderIndex] == change.order;
                };

                {
                    const auto hostLock = lockAsTheHost (eq);
                    band.setOrder (change.order);
                    band.setType (change.type);
                }

                // "ThreadStarter" makes the designs and queues the kernel (a value that found the band
                // busy waits for the next block); the blocks warm it up and fade it in.
                bool tookOver = false;

                // Each pass waits for the background work, checks, and only then processes a
                // block. 100 blocks of 256 samples at 8 kHz are 3.2 s of audio, a limit that makes
                // a kernel that never takes over fail the test instead of hanging it.
                for (int k = 0; k < 100 && ! tookOver; ++k)
                {
                    {
                        // Waiting may block, so it is exempt. The pause ends with this scope, and
                        // the check and the next block are guarded again.
                        const RealtimeGuard::ScopedPause pause;
                        ASSERT_TRUE (waitForUpdate (band)) << "change " << i;
                    }

                    tookOver = hasTakenOver();

                    if (! tookOver)
                    {
                        const auto hostLock = lockAsTheHost (eq);
                        block.processIn (eq);
                    }
                }

                const RealtimeGuard::ScopedPause pause;
                ASSERT_TRUE (tookOver) << "change " << i;
            }

            const RealtimeGuard::ScopedPause pause;
            EXPECT_TRUE (isRealtimeSafe (guard));
        });
}

TEST (EqualizerRealTime, aBandWhoseOutputIsNotFiniteIsUndoneAndRestartedWithoutBlocking)
{
    EqualizerFixture eq;
    eq.setBand (0, 10, 1000.0, 12.0, 0.7);
    ToneBlock block (eq);
    block.processIn (eq);
    // Index 100 lies in channel 0. The value goes into the tone, not the buffer, because processIn
    // overwrites the buffer from the tone before each block.
    block.tone[100] = std::numeric_limits<float>::infinity();

    RealtimeGuard guard;

    {
        const auto hostLock = lockAsTheHost (eq);
        block.processIn (eq);
    }

    const RealtimeGuard::ScopedPause pause;
    EXPECT_TRUE (eq.band (0).isOutputInvalid());
    EXPECT_TRUE (isRealtimeSafe (guard));
}

TEST (EqualizerRealTime, aKernelParkedBesideAFullQueueReachesTheAudioThreadThroughThreadStarter)
{
    EqualizerFixture eq (8000.0, 256);
    auto& band = eq.band (0);
    eq.setBand (0, 10, 500.0, 6.0);
    ToneBlock block (eq);
    block.processIn (eq);

    // While the host holds the callback lock, the editor (on the message thread) makes 100
    // kernels: 99 fill the queue (a type 6 kernel last), the 100th (type 7) is parked beside it.
    {
        std::atomic<bool> held{false}, release{false};
        std::thread host (
            [&]
            {
                const juce::ScopedLock hostLock (eq.owner.callbackLock);
                held = true;

                while (! release.load())
                    std::this_thread::yield();
            });

        while (! held.load())
            std::this_thread::yield();

        // Each type differs from the one before it, the first from type 10, so every call is a
        // real change. i = 98 gives the last queued type 6, and i = 99 the parked type 7.
        for (int i = 0; i < 100; ++i)
            band.setType (i % 2 == 0 ? 6 : 7);

        release = true;
        host.join();
    }

    auto& processor = band.getKernelProcessor();
    // The queue holds one kernel fewer than its capacity, and the parked one is not counted.
    ASSERT_EQ (processor.getNumIncomingKernels(), Core::kernelQueueCapacity - 1);

    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;
            const auto parkedKernelIsCurrent = [&]
            {
                const auto* current = processor.getCurrentKernel();
                // Type 7 alone proves nothing, as queued kernels have it too. The last queued one
                // is type 6, so a settled type 7 can only be the parked kernel.
                return hasSettled (band) && current != nullptr && current->getDesign() != nullptr &&
                       current->getDesign()->equalizerType == 7;
            };

            for (int k = 0; k < 2000 && ! parkedKernelIsCurrent(); ++k)
            {
                {
                    const auto hostLock = lockAsTheHost (eq);
                    block.processIn (eq);
                }

                // The host's pace: "ThreadStarter" moves the parked kernel in between blocks.
                const RealtimeGuard::ScopedPause pause;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }

            const RealtimeGuard::ScopedPause pause;
            EXPECT_TRUE (parkedKernelIsCurrent());
            EXPECT_TRUE (isRealtimeSafe (guard));
        });
}

TEST (EqualizerRealTime, typeChangesOfEveryBandInOneBlockAreAllRealisedByTheCoresOneThread)
{
    EqualizerFixture eq (8000.0, 256);
    setAllBells (eq);
    ToneBlock block (eq);
    block.processIn (eq);

    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;

            {
                const auto hostLock = lockAsTheHost (eq);

                for (int b = 0; b < 8; ++b)
                    eq.band (b).setType (b % 2 == 0 ? 6 : 7);

                block.processIn (eq);
            }

            const RealtimeGuard::ScopedPause pause;
            EXPECT_TRUE (isRealtimeSafe (guard));
        });

    for (int b = 0; b < 8; ++b)
    {
        ASSERT_TRUE (waitForUpdate (eq.band (b))) << "band " << b;
        const juce::ScopedLock sl (eq.band (b).getLock());
        ASSERT_NE (eq.band (b).getDisplayDesign(), nullptr);
        EXPECT_EQ (eq.band (b).getDisplayDesign()->equalizerType, b % 2 == 0 ? 6 : 7) << "band " << b;
    }
}

TEST (EqualizerRealTime, aBandResetOnTheAudioThreadNeitherAllocatesNorBlocksAndTurnsTheBandOff)
{
    EqualizerFixture eq (8000.0, 256);
    eq.setLayoutFive();
    ToneBlock block (eq);
    block.processIn (eq);

    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;

            {
                const auto hostLock = lockAsTheHost (eq);

                for (int b = 0; b < 8; ++b)
                    eq.band (b).resetToDefaults();

                block.processIn (eq);
            }

            // Each pass waits for one band with the guard paused, then gives the equalizer a
            // guarded block in which to act on the result.
            for (int b = 0; b < 5; ++b)
            {
                {
                    const RealtimeGuard::ScopedPause pause;
                    ASSERT_TRUE (waitForUpdate (eq.band (b))) << "band " << b;
                }

                const auto hostLock = lockAsTheHost (eq);
                block.processIn (eq);
            }

            const RealtimeGuard::ScopedPause pause;
            EXPECT_TRUE (isRealtimeSafe (guard));
        });

    for (int b = 0; b < 8; ++b)
    {
        const auto p = eq.band (b).getParameters();
        EXPECT_EQ (p.type, 0) << "band " << b;
        EXPECT_EQ (p.frequency, 692.8203230275511) << "band " << b;
        // A band of type 0 has no design to show, so a null pointer here confirms that the band is
        // off.
        EXPECT_EQ (eq.band (b).getDisplayDesign(), nullptr) << "band " << b;
    }
}

TEST (EqualizerRealTime, aResetThatFindsTheBandBusyWaitsForTheNextBlockAndLaterValuesStillWin)
{
    EqualizerFixture eq (8000.0, 256);
    auto& band = eq.band (0);
    eq.setBand (0, 10, 500.0, 6.0);
    band.setMsMode (2);
    ToneBlock block (eq);
    block.processIn (eq);

    std::atomic<bool> locked{false}, release{false};
    std::thread editor (
        [&]
        {
            // Another thread has to hold this lock: a JUCE critical section is re-entrant, so a
            // hold by the audio thread itself would not make the band busy.
            const juce::ScopedLock sl (band.getLock());
            locked = true;

            while (! release.load())
                std::this_thread::yield();
        });

    while (! locked.load())
        std::this_thread::yield();

    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;

            {
                const auto hostLock = lockAsTheHost (eq);
                band.setQ (3.0);        // before the reset: dropped by it
                band.resetToDefaults(); // waits for the band
                band.setGain (-4.0);    // after the reset: kept
                block.processIn (eq);
            }

            {
                const RealtimeGuard::ScopedPause pause;
                EXPECT_EQ (band.getMsMode(), 0) << "the channel mode needs no lock";
                release = true;
                // Joined here so that the lock is free before getParameters is called and before
                // the next block, which can then apply the waiting reset.
                editor.join();
                EXPECT_EQ (band.getParameters().type, 10)
                    << "the busy band keeps its record until the next block";
            }

            {
                const auto hostLock = lockAsTheHost (eq);
                block.processIn (eq);
            }

            const RealtimeGuard::ScopedPause pause;
            EXPECT_TRUE (isRealtimeSafe (guard));
        });

    ASSERT_TRUE (waitForUpdate (band));

    const auto p = band.getParameters();
    EXPECT_EQ (p.type, 0);
    EXPECT_EQ (p.gain, -4.0);
    // 0.7f widened to double is not equal to the double 0.7, so the cast is needed for an exact
    // match. A value of 3 would mean that the earlier setQ had survived the reset.
    EXPECT_EQ (p.q, (double) 0.7f);
}
