/*
 * Checks how classes whose new and delete go through a static pool of three slots reuse their
 * blocks. Deleting an object stores its block, creating one takes the block stored last, and the
 * heap is used when the pool is empty on new or full on delete. The pools outlive the objects, so
 * the sequence of creations and deletes within a test decides the expected counts, and
 * AllocationCounter shows what reached the heap.
 */
#include "core/InheritablePool.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <stdexcept>

using VantLib::BasicPool;
using VantLib::InheritablePool;

namespace
{
/** Every test uses its own pooled class, so that each starts with a fresh process-wide pool. */
template <int Tag>
struct Pooled : public virtual InheritablePool<Pooled<Tag>, 3, BasicPool>
{
    // With fail set, the constructor throws after the block has been obtained, which is the moment
    // the test of the throwing constructor needs.
    explicit Pooled (bool fail = false)
    {
        if (fail)
            throw std::runtime_error ("construction failed");
    }

    virtual ~Pooled() = default;

    int value = 42;
    char payload[40] = {};
};

template <int Tag>
BasicPool& poolOf()
{
    return Pooled<Tag>::getPool();
}
} // namespace

TEST (InheritablePool, poolHasItsSlotsFromLoadAndTheFirstTakeGivesNullWithoutAllocating)
{
    EXPECT_EQ (poolOf<1>().getNumSlots(), 3);

    tovi::test::AllocationCounter counter;
    EXPECT_EQ (Pooled<1>::takeFromPool(), nullptr);
    EXPECT_EQ (counter.getTotal(), 0);
    EXPECT_EQ (poolOf<1>().getNumSlots(), 3);
    EXPECT_EQ (poolOf<1>().getNumStored(), 0);
}

TEST (InheritablePool, firstCreationAllocatesOnlyItsBlock)
{
    tovi::test::AllocationCounter counter;
    auto* object = new Pooled<8>();

    EXPECT_EQ (counter.getAllocations(), 1) << "the slot list exists before the first creation";
    delete object;
    // The deleted object's block went into a slot, so nothing was freed.
    EXPECT_EQ (counter.getDeallocations(), 0);
    EXPECT_EQ (poolOf<8>().getNumStored(), 1);
}

TEST (InheritablePool, blockReturnedBeforeAnyTakeIsKeptForTheNextCreation)
{
    // It must have the full size of the class, because the object created below is built right
    // inside it.
    void* block = ::operator new (sizeof (Pooled<2>));

    tovi::test::AllocationCounter counter;
    Pooled<2>::returnToPool (block);
    auto* object = new Pooled<2>();

    EXPECT_EQ (counter.getTotal(), 0);
    EXPECT_EQ (static_cast<void*> (object), block);
    delete object;
}

TEST (InheritablePool, blocksAreReusedLastInFirstOut)
{
    auto* a = new Pooled<3>();
    auto* b = new Pooled<3>();
    void* blockA = a;
    void* blockB = b;

    // A goes in first and B on top of it, so the next creation gets B's block.
    delete a;
    delete b;
    EXPECT_EQ (poolOf<3>().getNumStored(), 2);

    auto* first = new Pooled<3>();
    auto* second = new Pooled<3>();

    EXPECT_EQ (static_cast<void*> (first), blockB);
    EXPECT_EQ (static_cast<void*> (second), blockA);
    EXPECT_EQ (first->value, 42) << "a recycled block is constructed afresh";

    delete first;
    delete second;
}

TEST (InheritablePool, fullPoolFreesFurtherBlocks)
{
    Pooled<4>* objects[4];

    for (auto*& o : objects)
        o = new Pooled<4>();

    // Started after the four creations, so that it sees the deletes alone: three fill the slots
    // and the fourth finds none.
    tovi::test::AllocationCounter counter;

    for (auto* o : objects)
        delete o;

    EXPECT_EQ (poolOf<4>().getNumStored(), 3);
    EXPECT_EQ (counter.getDeallocations(), 1) << "only the fourth block goes back to the heap";
}

TEST (InheritablePool, warmedUpPoolNeverReachesTheHeap)
{
    // Two alive at once: the pool receives two blocks.
    auto* warmA = new Pooled<5>();
    auto* warmB = new Pooled<5>();
    delete warmA;
    delete warmB;

    tovi::test::AllocationCounter counter;

    for (int i = 0; i < 100; ++i)
    {
        // Each round takes both stored blocks and gives both back, so the stored count runs 2, 1,
        // 0, 1, 2.
        auto* a = new Pooled<5>();
        auto* b = new Pooled<5>();
        delete b;
        delete a;
    }

    EXPECT_EQ (counter.getTotal(), 0);
}

TEST (InheritablePool, throwingConstructorReturnsTheBlockToThePool)
{
    // When a constructor throws, C++ passes the block to the class's matching operator delete, and
    // that puts it into the pool.
    EXPECT_THROW (new Pooled<6> (true), std::runtime_error);
    EXPECT_EQ (poolOf<6>().getNumStored(), 1);
}

TEST (InheritablePool, clearPoolFreesExactlyTheStoredBlocksAndThePoolGoesOnWorking)
{
    auto* alive = new Pooled<7>();
    // Leaves one stored block, which the next line takes again; b then needs a new one from the
    // heap. Deleting both gives the 2 stored blocks expected below.
    delete new Pooled<7>();
    auto* a = new Pooled<7>();
    auto* b = new Pooled<7>();
    delete a;
    delete b;
    ASSERT_EQ (poolOf<7>().getNumStored(), 2);

    {
        tovi::test::AllocationCounter counter;
        Pooled<7>::clearPool();

        EXPECT_EQ (poolOf<7>().getNumStored(), 0);
        EXPECT_EQ (poolOf<7>().getNumSlots(), 3);
        EXPECT_EQ (counter.getDeallocations(), 2);
    }

    // The block of a living object is not in the pool, so clearing leaves it alone. Its delete
    // then fills a slot as usual.
    EXPECT_EQ (alive->value, 42);
    delete alive;
    EXPECT_EQ (poolOf<7>().getNumStored(), 1);
}

TEST (BasicPool, releaseFreesBlocksAndSlotsAndThenPassesEveryBlockToTheHeap)
{
    BasicPool pool (3);
    void* a = ::operator new (16);
    void* b = ::operator new (16);
    // From a successful store() on the block belongs to the pool, so the test does not free a or b
    // itself.
    ASSERT_TRUE (pool.store (a));
    ASSERT_TRUE (pool.store (b));

    {
        tovi::test::AllocationCounter counter;
        pool.release();

        // The two blocks and the slot list.
        EXPECT_EQ (counter.getDeallocations(), 3);
    }

    EXPECT_EQ (pool.getNumSlots(), 0);
    EXPECT_EQ (pool.take(), nullptr);

    void* c = ::operator new (16);
    // Without slots store() refuses the block, and a refused block stays with the caller, who has
    // to free it.
    EXPECT_FALSE (pool.store (c));
    ::operator delete (c);
}
