/*
 * Checks a ring of pointers in two forms: one that leaves its items alone and one that deletes
 * what is still inside when it is cleared or destroyed. Items pass to the owning ring on a
 * successful push and back to the caller on a pop. Both forms keep one slot unused, so a ring of
 * capacity n holds n - 1 items. Deletions are counted per item in a map that outlives the ring.
 */
#include "core/CircularFIFO.h"
#include "core/CircularFIFOOwned.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** Records how often each item was destroyed. */
struct Tracked
{
    explicit Tracked (std::map<int, int>& log, int idToUse)
        : deletions (log)
        , id (idToUse)
    {
    }

    // A missing map entry starts at 0, so the first deletion records 1 and a second would show as
    // 2. An id absent from the map was not deleted.
    ~Tracked() { ++deletions[id]; }

    std::map<int, int>& deletions;
    int id;
};

using PlainFifo = VantLib::CircularFIFO<Tracked*, juce::CriticalSection, juce::DummyCriticalSection>;
using OwnedFifo = VantLib::CircularFIFOOwned<Tracked*, juce::CriticalSection, juce::DummyCriticalSection>;
using IntFifo = VantLib::CircularFIFO<int*, juce::DummyCriticalSection, juce::DummyCriticalSection>;
} // namespace

TEST (CircularFIFO, ringOfCapacity100TakesNinetyNineItems)
{
    IntFifo fifo (100);
    int value = 0;

    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE (fifo.push (&value)) << i;

    EXPECT_FALSE (fifo.push (&value));
    EXPECT_EQ (fifo.getNumReady(), 99);
    // The unused slot counts as free space, so a value of 1 means full: the push above was refused
    // all the same.
    EXPECT_EQ (fifo.getFreeSpace(), 1);
}

TEST (CircularFIFO, itemsComeOutInOrderAcrossTheWrap)
{
    IntFifo fifo (5);
    int values[32] = {};
    int nextIn = 0, nextOut = 0;

    // Uneven bursts move both indices round the ring several times.
    for (int round = 0; round < 10; ++round)
    {
        // The index moves on only after an accepted push, so a refused item is offered again in
        // the next round. In round 7 the ring already holds 3 of its 4 possible items, and one of
        // four pushes succeeds.
        for (int i = 0; i < 1 + round % 4 && nextIn < 32; ++i)
            if (fifo.push (&values[nextIn]))
                ++nextIn;

        int* item = nullptr;

        for (int i = 0; i < 1 + round % 3; ++i)
        {
            if (! fifo.pop (item))
                break;

            EXPECT_EQ (item, &values[nextOut]);
            ++nextOut;
        }

        EXPECT_EQ (fifo.getNumReady(), nextIn - nextOut);
        EXPECT_EQ (fifo.getNumReady() + fifo.getFreeSpace(), fifo.getCapacity());
    }

    // Guards the test itself: passing 5 items proves that reading went beyond the end of the ring.
    // The bursts above take out 19.
    EXPECT_GT (nextOut, 5);
}

TEST (CircularFIFO, popOnAnEmptyRingGivesNull)
{
    IntFifo fifo (4);
    int value = 0;
    // Starts non-null so that the failed pop has to write the null itself.
    int* item = &value;

    EXPECT_FALSE (fifo.pop (item));
    EXPECT_EQ (item, nullptr);
}

TEST (CircularFIFO, plainRingNeverDeletesItsItems)
{
    std::map<int, int> deletions;
    Tracked a (deletions, 1), b (deletions, 2), c (deletions, 3);

    {
        PlainFifo fifo (4);
        fifo.push (&a);
        fifo.push (&b);
        fifo.clear();

        EXPECT_EQ (fifo.getNumReady(), 0);
        EXPECT_TRUE (deletions.empty());

        // Leaves one item inside, so the destructor is tested as well as clear. The items live on
        // the stack, where a delete would be invalid.
        fifo.push (&c);
    }

    EXPECT_TRUE (deletions.empty());
}

TEST (CircularFIFO, ownedRingDeletesLeftoversExactlyOnce)
{
    std::map<int, int> deletions;

    {
        OwnedFifo fifo (10);

        for (int id = 0; id < 5; ++id)
            fifo.push (new Tracked (deletions, id));

        // Item 0 leaves first and is deleted by the test; items 1 to 4 remain for the ring's
        // destructor.
        Tracked* taken = nullptr;
        ASSERT_TRUE (fifo.pop (taken));
        delete taken; // the consumer owns what it took

        EXPECT_EQ (deletions, (std::map<int, int>{{0, 1}}));
    }

    EXPECT_EQ (deletions, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

TEST (CircularFIFO, clearingAnOwnedRingDeletesItsItems)
{
    std::map<int, int> deletions;
    OwnedFifo fifo (10);

    fifo.push (new Tracked (deletions, 7));
    fifo.push (new Tracked (deletions, 8));
    fifo.clear();

    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_EQ (deletions, (std::map<int, int>{{7, 1}, {8, 1}}));
}

TEST (CircularFIFO, refusedItemStaysWithTheCaller)
{
    std::map<int, int> deletions;
    Tracked kept (deletions, 99);

    {
        // Capacity 2 leaves room for one item, so the second push is refused. The refused one is a
        // stack object, and its id must be missing from the log after the ring has gone.
        OwnedFifo fifo (2);
        ASSERT_TRUE (fifo.push (new Tracked (deletions, 1)));
        EXPECT_FALSE (fifo.push (&kept));
    }

    EXPECT_EQ (deletions, (std::map<int, int>{{1, 1}}));
}
