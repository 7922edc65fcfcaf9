/*
 * Stresses the FIFO and the object pool from several threads at once and checks what must hold
 * whatever the interleaving. For the FIFO that is the order within each writer and the absence of
 * lost or repeated items; for the pool it is a range for the number of stored blocks.
 */
#include "core/CircularFIFO.h"
#include "core/InheritablePool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct Item
{
    int writer;
    int sequence;
};

struct PooledObject : public virtual VantLib::InheritablePool<PooledObject, 5, VantLib::BasicPool>
{
    virtual ~PooledObject() = default;
    int value = 0;
};
} // namespace

TEST (CircularFIFOThreading, everyItemOfSeveralWritersArrivesOnceAndInWriterOrder)
{
    constexpr int numWriters = 3, itemsPerWriter = 5000;
    // Three threads push, so that side needs a real lock; this thread alone pops, so a dummy lock
    // is enough there. The small size makes the writers run into a full FIFO.
    VantLib::CircularFIFO<Item*, juce::CriticalSection, juce::DummyCriticalSection> fifo (16);

    std::vector<std::vector<Item>> items (numWriters);

    // Filled completely before a thread starts, because the FIFO carries pointers and a growing
    // vector would move its items.
    for (int w = 0; w < numWriters; ++w)
        for (int i = 0; i < itemsPerWriter; ++i)
            items[(size_t) w].push_back ({w, i});

    std::vector<std::thread> writers;

    for (int w = 0; w < numWriters; ++w)
        writers.emplace_back (
            [&, w]
            {
                for (auto& item : items[(size_t) w])
                    while (! fifo.push (&item))
                        std::this_thread::yield();
            });

    std::vector<int> nextExpected (numWriters, 0);
    int received = 0;

    while (received < numWriters * itemsPerWriter)
    {
        Item* item = nullptr;

        if (! fifo.pop (item))
        {
            std::this_thread::yield();
            continue;
        }

        ASSERT_NE (item, nullptr);
        // Items of different writers may mix freely, so each writer has its own expected number. A
        // lost, repeated or overtaken item breaks the sequence.
        EXPECT_EQ (item->sequence, nextExpected[(size_t) item->writer]++);
        ++received;
    }

    for (auto& t : writers)
        t.join();

    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (CircularFIFOThreading, poolServesConcurrentCreatorsAndNeverHoldsMoreThanItsCapacity)
{
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [t]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    auto* a = new PooledObject();
                    auto* b = new PooledObject();
                    a->value = t;
                    b->value = i;
                    delete a;
                    delete b;
                }
            });

    for (auto& t : threads)
        t.join();

    EXPECT_LE (PooledObject::getPool().getNumStored(), 5);
    // Whichever thread runs the last new of all still has two blocks to delete, and nothing takes
    // blocks out after that, so at least 2 remain.
    EXPECT_GE (PooledObject::getPool().getNumStored(), 2);
}
