/*
 * Runs one set of tests over four owning pointer rings that differ in class and locks, checking
 * capacity, order, the empty case and deletion of leftovers. Items carry an id to show their order
 * and a shared live count to show who deletes them. A last test covers the creation queue's
 * default capacity and its take method.
 */
#include "exchange/CreationQueue.h"
#include "exchange/DeletionQueue.h"
#include "exchange/TransitionKernelProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** Counts its live instances. */
struct Counted
{
    explicit Counted (int idToUse)
        : id (idToUse)
    {
        ++alive;
    }

    ~Counted() { --alive; }

    int id;
    static inline int alive = 0;
};

/** A kernel type only to name the transition processor's rings. */
struct RingKernel : VantLib::TransitionKernelProcessor<RingKernel>::Kernel
{
};

template <typename Ring>
struct KernelRing : public ::testing::Test
{
    // The live count is static and shared by all the tests, so each one starts it from zero.
    void SetUp() override { Counted::alive = 0; }
};

// The rings of the kernel exchange, each with the locks it is used with.
using Rings =
    ::testing::Types<VantLib::CreationQueue<Counted, juce::CriticalSection>,
                     VantLib::DeletionQueue<Counted, juce::CriticalSection>,
                     VantLib::CircularFIFOOwned<Counted*, juce::CriticalSection, juce::DummyCriticalSection>,
                     VantLib::CircularFIFOOwned<Counted*, juce::CriticalSection, juce::CriticalSection>>;
TYPED_TEST_SUITE (KernelRing, Rings);

// Ties the tested list to the processor's real ring types: changing an alias there stops this file
// from compiling until the list is looked at again.
static_assert (std::is_same_v<
               VantLib::TransitionKernelProcessor<RingKernel>::IncomingRing,
               VantLib::CircularFIFOOwned<RingKernel*, juce::CriticalSection, juce::DummyCriticalSection>>);
static_assert (
    std::is_same_v<VantLib::TransitionKernelProcessor<RingKernel>::StartupRing,
                   VantLib::CircularFIFOOwned<RingKernel*, juce::CriticalSection, juce::CriticalSection>>);
} // namespace

TYPED_TEST (KernelRing, capacityThreeTakesTwoAndRefusesTheThird)
{
    TypeParam ring (3);
    ASSERT_TRUE (ring.push (new Counted (1)));
    ASSERT_TRUE (ring.push (new Counted (2)));

    // A refused item still belongs to the caller, so this pointer deletes it; the ring deletes the
    // two it accepted.
    auto refused = std::make_unique<Counted> (3);
    EXPECT_FALSE (ring.push (refused.get()));
    EXPECT_EQ (ring.getNumReady(), 2);
}

TYPED_TEST (KernelRing, itemsComeOutInTheOrderTheyWentIn)
{
    TypeParam ring (3);

    // Eight items pass through a ring that holds two, so its slots must be reused and the order
    // has to survive the wrap-around.
    for (int round = 0; round < 4; ++round)
    {
        ring.push (new Counted (2 * round));
        ring.push (new Counted (2 * round + 1));

        for (int expected : {2 * round, 2 * round + 1})
        {
            Counted* item = nullptr;
            ASSERT_TRUE (ring.pop (item));
            ASSERT_NE (item, nullptr);
            EXPECT_EQ (item->id, expected);
            delete item;
        }
    }
}

TYPED_TEST (KernelRing, anEmptyRingGivesNull)
{
    TypeParam ring (3);
    // A non-null start value shows that pop itself writes the null. The pointer is never
    // dereferenced.
    Counted* item = reinterpret_cast<Counted*> (&ring);

    EXPECT_FALSE (ring.pop (item));
    EXPECT_EQ (item, nullptr);
}

TYPED_TEST (KernelRing, kernelsLeftInTheRingAreDeletedWithIt)
{
    {
        TypeParam ring (3);
        ring.push (new Counted (1));
        ring.push (new Counted (2));
        EXPECT_EQ (Counted::alive, 2);
    }

    EXPECT_EQ (Counted::alive, 0);
}

TEST (CreationQueue, takeHandsOutTheStockOldestFirstThenNull)
{
    VantLib::CreationQueue<Counted, juce::CriticalSection> stock;
    // As with capacity three above, one place stays free, so a capacity of ten takes nine items.
    EXPECT_EQ (stock.getCapacity(), 10);

    for (int id = 0; id < 9; ++id)
        ASSERT_TRUE (stock.push (new Counted (id)));

    for (int id = 0; id < 9; ++id)
    {
        // The caller owns what take returns.
        std::unique_ptr<Counted> taken (stock.take());
        ASSERT_NE (taken, nullptr);
        EXPECT_EQ (taken->id, id);
    }

    EXPECT_EQ (stock.take(), nullptr);
}
