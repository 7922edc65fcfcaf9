/*
 * Tests a memory manager that hands out zero-filled blocks aligned to 16 bytes and keeps a named
 * record of each one it holds. The tests drive it through allocate and release, then read the
 * record back through getAllocations, getCount and getTotalBytes. No manager is shared between
 * tests, so no block or count carries over from one to the next.
 */
#include "convolution/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>

using TOVICONVOLUTION4::MemoryManager;

TEST (MemoryManager, roundsRequestsUpToSixteenBytesAndTakesSixteenMore)
{
    struct Case
    {
        size_t requested, usable, total;
    };

    // The usable size is the request rounded up to a multiple of 16, and the total adds 16 more. A
    // request of 17 gives 32 and 48, while an exact 16 stays 16 and gives 32.
    const Case cases[] = {{1, 16, 32},  {15, 16, 32}, {16, 16, 32},
                          {17, 32, 48}, {32, 32, 48}, {1000, 1008, 1024}};

    for (const auto& c : cases)
    {
        // A fresh manager per case holds one record, so front() is the block just requested.
        MemoryManager memory;
        memory.allocate (c.requested, "block");
        const auto allocation = memory.getAllocations().front();
        EXPECT_EQ (allocation.usableBytes, c.usable) << c.requested;
        EXPECT_EQ (allocation.totalBytes, c.total) << c.requested;
    }
}

TEST (MemoryManager, blocksAreAlignedAndZeroFilled)
{
    MemoryManager memory;

    // Dirty the heap first so that zeros are not an accident of fresh pages.
    for (int i = 0; i < 20; ++i)
    {
        auto* p = static_cast<unsigned char*> (memory.allocate ((size_t) (13 * i + 1), "dirty"));
        std::fill (p, p + 13 * i + 1, 0xAB);
        // Released before the next round, so that the heap can hand the 0xAB bytes out again.
        memory.release (p);
    }

    for (size_t size : {1, 3, 16, 100, 4096, 100000})
    {
        auto* p = static_cast<unsigned char*> (memory.allocate (size, "block"));
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 16, 0u) << size;
        // Blocks of earlier sizes are still held, but the newest record comes first. The zero
        // check covers the rounded size, so a request of 1 has 16 bytes tested.
        const auto usable = memory.getAllocations().front().usableBytes;
        EXPECT_TRUE (std::all_of (p, p + usable, [] (unsigned char b) { return b == 0; })) << size;
    }
}

TEST (MemoryManager, recordsNamesNewestFirst)
{
    MemoryManager memory;
    memory.allocate (8, "first");
    memory.allocateArray<float> (10, "second");

    const auto allocations = memory.getAllocations();
    ASSERT_EQ (allocations.size(), 2u);
    EXPECT_EQ (allocations[0].name, "second");
    // Ten floats are 40 bytes, rounded up to 48.
    EXPECT_EQ (allocations[0].usableBytes, 48u);
    EXPECT_EQ (allocations[1].name, "first");
}

TEST (MemoryManager, countReturnsToZeroAfterReleasesInAnyOrder)
{
    std::mt19937 random (5);

    for (int round = 0; round < 10; ++round)
    {
        MemoryManager memory;
        std::vector<void*> blocks;

        for (int i = 0; i < 50; ++i)
            blocks.push_back (memory.allocate ((size_t) (i * 7 + 1), "block " + std::to_string (i)));

        EXPECT_EQ (memory.getCount(), 50);
        std::shuffle (blocks.begin(), blocks.end(), random);

        for (size_t i = 0; i < blocks.size(); ++i)
        {
            memory.release (blocks[i]);
            // After the first release i is 0 and 49 of the 50 blocks remain; the last release
            // leaves 0.
            EXPECT_EQ (memory.getCount(), (int) (blocks.size() - i - 1));
        }
    }
}

TEST (MemoryManager, releasingUnknownOrNullPointersChangesNothing)
{
    MemoryManager memory;
    auto* block = static_cast<char*> (memory.allocate (64, "block"));
    int local = 0;

    // A block is known by the exact address handed out. A foreign address, null and an address
    // inside the block must all leave the count at 1.
    memory.release (&local);
    memory.release (nullptr);
    memory.release (block + 16);
    EXPECT_EQ (memory.getCount(), 1);

    memory.release (block);
    // The record is already gone, so the second release must neither free the memory again nor
    // lower the count below 0.
    memory.release (block);
    EXPECT_EQ (memory.getCount(), 0);
}

TEST (MemoryManager, destructionFreesEverythingStillHeld)
{
    // AddressSanitizer's leak check fails the test if anything stays behind.
    auto memory = std::make_unique<MemoryManager>();

    for (int i = 0; i < 10; ++i)
        memory->allocate (1024, "block");

    memory.reset();
}

TEST (MemoryManager, oversizedRequestsThrowBadAllocAndRecordNothing)
{
    MemoryManager memory;
    const auto huge = std::numeric_limits<size_t>::max();

    EXPECT_THROW (memory.allocate (huge, "overflow when rounding"), std::bad_alloc);
    EXPECT_THROW (memory.allocate (huge - 8, "overflow when adding the alignment"), std::bad_alloc);
    // The element count fits in size_t, but at four bytes per float the byte count does not.
    EXPECT_THROW (memory.allocateArray<float> (huge / 2, "overflow when multiplying"), std::bad_alloc);
    EXPECT_EQ (memory.getCount(), 0);
}

TEST (MemoryManager, totalBytesAreTheSumOfWhatEveryHeldBlockTookFromTheSystem)
{
    MemoryManager memory;
    EXPECT_EQ (memory.getTotalBytes(), 0u);

    auto* a = memory.allocate (1, "a");
    memory.allocate (100, "b");
    // One byte takes 32 and 100 bytes take 128, so 160 are held until the first block goes back.
    EXPECT_EQ (memory.getTotalBytes(), (16u + 16u) + (112u + 16u));

    memory.release (a);
    EXPECT_EQ (memory.getTotalBytes(), 112u + 16u);
}
