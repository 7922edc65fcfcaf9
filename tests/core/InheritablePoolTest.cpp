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

TEST (InheritablePool, firstTakeGivesNullAndSizesThePool)
{
    EXPECT_EQ (poolOf<1>().getNumSlots(), 0);
    EXPECT_EQ (Pooled<1>::takeFromPool(), nullptr);
    EXPECT_EQ (poolOf<1>().getNumSlots(), 3);
    EXPECT_EQ (poolOf<1>().getNumStored(), 0);
}

TEST (InheritablePool, returnToAPoolNeverTakenFromFreesTheBlock)
{
    void* block = ::operator new (sizeof (Pooled<2>));

    tovi::test::AllocationCounter counter;
    Pooled<2>::returnToPool (block);

    EXPECT_EQ (counter.getDeallocations(), 1);
    EXPECT_EQ (poolOf<2>().getNumStored(), 0);
}

TEST (InheritablePool, blocksAreReusedLastInFirstOut)
{
    auto* a = new Pooled<3>();
    auto* b = new Pooled<3>();
    void* blockA = a;
    void* blockB = b;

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
        auto* a = new Pooled<5>();
        auto* b = new Pooled<5>();
        delete b;
        delete a;
    }

    EXPECT_EQ (counter.getTotal(), 0);
}

TEST (InheritablePool, throwingConstructorReturnsTheBlockToThePool)
{
    Pooled<6>::takeFromPool(); // sizes the pool

    EXPECT_THROW (new Pooled<6> (true), std::runtime_error);
    EXPECT_EQ (poolOf<6>().getNumStored(), 1);
}

TEST (InheritablePool, clearPoolFreesExactlyTheStoredBlocks)
{
    auto* alive = new Pooled<7>();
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
        EXPECT_EQ (poolOf<7>().getNumSlots(), 0);
        // The two blocks and the slot list.
        EXPECT_EQ (counter.getDeallocations(), 3);
    }

    EXPECT_EQ (alive->value, 42);
    delete alive;
}
