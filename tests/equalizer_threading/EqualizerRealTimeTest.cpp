#include "equalizer/EqualizerFixture.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace equalizer_test;
using tovi::test::AllocationCounter;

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

    void processIn (EqualizerFixture& eq)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, tone.data() + c * buffer.getNumSamples(), buffer.getNumSamples());

        eq.core.processBlock (eq.numChannels, VantLib::AudioView (buffer));
    }

    juce::AudioBuffer<float> buffer;
    std::vector<float> tone;
};

void setAllBells (EqualizerFixture& eq)
{
    for (int b = 0; b < 8; ++b)
        eq.setBand (b, 10, 100.0 * (b + 1), 3.0, 1.0);
}

/** Runs blocks on this (armed) thread under the callback lock, as a host does, while another
    thread calls the setter once for each block processed. */
void processWhile (EqualizerFixture& eq, int numBlocks, const std::function<void (int)>& onEachBlock)
{
    std::atomic<int> blocksDone{0};
    std::atomic<bool> done{false};
    std::thread setter (
        [&]
        {
            for (int seen = 0; ! done.load();)
            {
                if (const int blocks = blocksDone.load(); blocks != seen)
                    onEachBlock (seen = blocks);
                else
                    std::this_thread::yield();
            }
        });

    ToneBlock block (eq);
    AllocationCounter counter;

    for (int i = 0; i < numBlocks; ++i)
    {
        {
            const juce::ScopedLock sl (eq.owner.callbackLock);
            block.processIn (eq);
        }

        ++blocksDone;
    }

    const auto heapCalls = counter.getTotal();
    done = true;
    setter.join();
    EXPECT_EQ (heapCalls, 0);
}
} // namespace

TEST (EqualizerRealTime, tenSecondsOfLayoutFiveMakeNoHeapCall)
{
    EqualizerFixture eq;
    eq.setLayoutFive();
    ToneBlock block (eq);
    block.processIn (eq);

    AllocationCounter counter;

    for (int i = 0; i < 48000 * 10 / 512; ++i)
        block.processIn (eq);

    EXPECT_EQ (counter.getTotal(), 0);
}

TEST (EqualizerRealTime, glidesOfEveryBandEveryBlockFromAnotherThreadMakeNoHeapCall)
{
    EqualizerFixture eq;
    setAllBells (eq);
    ToneBlock (eq).processIn (eq);

    processWhile (eq, 400,
                  [&] (int i)
                  {
                      for (int b = 0; b < 8; ++b)
                      {
                          eq.band (b).setFrequency (200.0 + 10.0 * ((i + b) % 50));
                          eq.band (b).setGain ((i % 13) - 6.0);
                      }
                  });
}

TEST (EqualizerRealTime, glidesOfEveryBandEveryBlockFromTheAudioThreadMakeNoHeapCall)
{
    EqualizerFixture eq;
    setAllBells (eq);
    ToneBlock block (eq);
    block.processIn (eq);

    AllocationCounter counter;

    for (int i = 0; i < 400; ++i)
    {
        for (int b = 0; b < 8; ++b)
        {
            eq.band (b).setFrequency (200.0 + 10.0 * ((i + b) % 50));
            eq.band (b).setQ (0.5 + 0.1 * (i % 7));
        }

        block.processIn (eq);
    }

    EXPECT_EQ (counter.getTotal(), 0);
}

TEST (EqualizerRealTime, bypassTogglingMakesNoHeapCallOnTheAudioThread)
{
    EqualizerFixture eq;
    setAllBells (eq);
    ToneBlock (eq).processIn (eq);

    // A toggle every eighth block, of each band in turn.
    processWhile (eq, 600,
                  [&] (int i)
                  {
                      if (i % 8 == 0)
                          eq.band ((i / 8) % 8).setBypass ((i / 64) % 2 == 0);
                  });
}

TEST (EqualizerRealTime, typeAndOrderChangesOnTheAudioThreadMakeNoHeapCallOnceEachTypeWasUsed)
{
    // A low rate keeps the warm-up and the fade to a few blocks.
    EqualizerFixture eq (8000.0, 256);
    auto& band = eq.band (0);
    eq.setBand (0, 10, 500.0, 6.0);

    const struct
    {
        int type, order;
    } cycle[] = {{6, 1}, {10, 1}, {14, 2}, {14, 4}, {17, 3}};

    ToneBlock block (eq);
    const auto change = [&] (int i)
    {
        band.setOrder (cycle[i % 5].order);
        band.setType (cycle[i % 5].type);

        // Until the new kernel has taken over and the fade is done.
        for (int k = 0; k < 12; ++k)
            block.processIn (eq);
    };

    for (int i = 0; i < 10; ++i)
        change (i);

    ASSERT_TRUE (waitForDeletions (band));
    AllocationCounter counter;

    for (int i = 0; i < 100; ++i)
    {
        change (i);

        // The kernel two changes back has been retired: let it reach its pools.
        const AllocationCounter::ScopedPause pause;
        ASSERT_TRUE (waitForDeletions (band));
    }

    EXPECT_EQ (counter.getTotal(), 0);
}
