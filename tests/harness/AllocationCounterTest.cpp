/*
 * Runs known heap work while an AllocationCounter is alive and compares what it counted.
 * Constructing a counter arms the current thread; ScopedPause leaves out set-up work such as
 * starting a thread, and ScopedArm lets another thread count into the same counter. Buffers that
 * are not to be counted are therefore made before the counter. Where the library may allocate more
 * than the test asks for, the expectations are lower bounds.
 */
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using tovi::test::AllocationCounter;

namespace
{
// Keeps the optimiser from removing an allocation whose result is unused.
void* volatile sink = nullptr;

void allocateWithNew()
{
    // Two allocations, the vector object and its 100 ints, both released on return: hence the 2
    // the tests expect.
    auto p = std::make_unique<std::vector<int>> (100);
    sink = p.get();
}

void allocateWithMalloc()
{
    juce::HeapBlock<float> block (256);
    sink = block.get();
}
} // namespace

TEST (AllocationCounter, seesNewAndDeleteOnTheArmedThread)
{
    AllocationCounter counter;
    allocateWithNew();

    EXPECT_GE (counter.getAllocations(), 2);
    EXPECT_GE (counter.getDeallocations(), 2);
}

TEST (AllocationCounter, seesMallocFamilyCallsSuchAsJuceHeapBlocks)
{
    AllocationCounter counter;
    allocateWithMalloc();

    EXPECT_GE (counter.getAllocations(), 1);
    EXPECT_GE (counter.getDeallocations(), 1);
}

TEST (AllocationCounter, ignoresAllocationsMadeOnOtherThreads)
{
    AllocationCounter counter;
    std::thread other;
    {
        AllocationCounter::ScopedPause pause; // starting a thread allocates on this one
        other = std::thread (
            []
            {
                for (int i = 0; i < 100; ++i)
                    allocateWithNew();
            });
        // Joined inside the pause, so the thread's start and end are both left out and the exact
        // zero below can hold.
        other.join();
    }

    EXPECT_EQ (counter.getTotal(), 0);
}

TEST (AllocationCounter, countsOnAnotherThreadThatArmsItself)
{
    AllocationCounter counter;
    {
        AllocationCounter::ScopedPause pause;
        std::thread audio (
            [&counter]
            {
                AllocationCounter::ScopedArm arm (counter);
                allocateWithNew();
            });
        audio.join();
    }

    EXPECT_GE (counter.getAllocations(), 2);
}

TEST (AllocationCounter, countsNothingForCodeThatDoesNotAllocate)
{
    std::vector<float> buffer (1024, 1.0f);
    AllocationCounter counter;

    float sum = 0.0f;
    for (auto x : buffer)
        sum += x;

    EXPECT_EQ (sum, 1024.0f);
    EXPECT_EQ (counter.getTotal(), 0);
}

TEST (AllocationCounter, stopsCountingWhenDestroyed)
{
    int64_t total = 0;
    {
        AllocationCounter counter;
        allocateWithNew();
        // Copied out because the counter is gone by the time the value is checked.
        total = counter.getTotal();
    }
    AllocationCounter outer;
    EXPECT_GT (total, 0);
    EXPECT_EQ (outer.getTotal(), 0);
}

TEST (AllocationCounter, keepsTheHighestNumberOfBytesHeldAtOnce)
{
    constexpr int64_t mebibyte = 1 << 20, slack = 64 << 10;
    AllocationCounter counter;
    {
        // Live bytes go 3, 4, 3, then 3.5 MiB, so the peak is 4. Adding up all the blocks would
        // give 4.5 MiB, which the upper bound below rejects.
        juce::HeapBlock<char> first ((size_t) (3 * mebibyte));
        sink = first.get();
        {
            std::vector<char> second ((size_t) mebibyte);
            sink = second.data();
        }
        juce::HeapBlock<char> third ((size_t) mebibyte / 2);
        sink = third.get();
        EXPECT_GE (counter.getLiveBytes(), 3 * mebibyte + mebibyte / 2);
    }

    EXPECT_GE (counter.getPeakBytes(), 4 * mebibyte);
    EXPECT_LT (counter.getPeakBytes(), 4 * mebibyte + slack);
    EXPECT_LT (std::abs (counter.getLiveBytes()), slack);

    counter.reset();
    EXPECT_EQ (counter.getPeakBytes(), 0);
    // Allocates 1024 bytes, far below the slack: a peak left over from before the reset would fail
    // the upper bound.
    allocateWithMalloc();
    EXPECT_GE (counter.getPeakBytes(), (int64_t) (256 * sizeof (float)));
    EXPECT_LT (counter.getPeakBytes(), slack);
}
