/*
 * Checks that filter designs take their memory from per-class pools, that a pool limits what it
 * keeps, and that a design built in a reused block gives the same output as a new one. makeDesigns
 * creates designs by type number; deleting one returns its block to the pool of its class, or to
 * the heap if that pool is full. Pools outlive a single test, so tests that rely on exact contents
 * call clearPool first. AllocationCounter shows when the heap is touched. The last test warms the
 * pools and then expects no heap traffic on either of two threads, run one after the other.
 */
#include "DesignPair.h"
#include "support/AllocationCounter.h"

#include "dsp_filters/SmoothedDesignInstances.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/FilterDesignUsingObjectPool.h"
#include "equalizer/SmoothedFilterDesignUsingObjectPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace VantLib::Equalizer;
using equalizer_test::makeDesigns;
using equalizer_test::Slots;
using tovi::test::AllocationCounter;
using FilterParameter = Core::Filter::FilterParameter;

namespace
{
// These aliases must name the same classes that makeDesigns instantiates, because the pool belongs
// to the class: a different channel count or filter form would mean a different pool.
template <class Design>
using PooledOneChannel = Core::Filter::FilterDesignUsingObjectPool<Design, 1, Dsp::DirectFormII>;

template <class Design>
using PooledEightChannels = Core::Filter::SmoothedFilterDesignUsingObjectPool<Design, 8, Dsp::DirectFormII>;

using BellDesign = Dsp::RBJ::Design::PeakVant;
// Must stay the type number of BellDesign: tests make designs by number but look into the pool by
// class.
constexpr int bellType = 10;
using ButterworthHighCut = Dsp::Butterworth::Design::LowPass<50>;
constexpr int pooledButterworthHighCut = 14;

std::vector<int> pooledDesignedTypes()
{
    std::vector<int> types;

    for (int type = 1; type <= 73; ++type)
        if (equalizer_test::hasDesign (type))
            types.push_back (type);

    return types;
}

FilterParameter band (double frequency, double gain, int order = 4)
{
    FilterParameter p;
    p.resetToBandDefaults();
    p.sampleRate = 48000.0;
    p.designSampleRate = 48000.0;
    p.frequency = frequency;
    p.gain = gain;
    p.order = order;
    p.bandwidth = 1.0;
    p.q = 2.0;
    return p;
}

/** Eight channels of distinct noise. */
struct Block
{
    explicit Block (int numSamples, unsigned seed = 7)
        : length (numSamples)
        , samples (static_cast<size_t> (8 * numSamples))
    {
        for (auto& x : samples)
        {
            // Unsigned arithmetic wraps, so the same seed gives the same sequence. The top 24 bits
            // divided by 2^23 give 0 to just under 2, and subtracting 1 moves that to the range
            // from -1 up to, but not including, 1.
            seed = seed * 1664525u + 1013904223u;
            x = static_cast<float> (seed >> 8) / static_cast<float> (1u << 23) - 1.0f;
        }
    }

    void runThrough (Dsp::Filter& design)
    {
        float* channels[8];

        for (int c = 0; c < 8; ++c)
            channels[c] = samples.data() + length * c;

        design.process (length, 8, channels);
    }

    // Compares bytes, so even the sign of a zero counts. Both blocks must have the same length,
    // since only this block's size is used.
    bool operator== (const Block& other) const
    {
        return std::memcmp (samples.data(), other.samples.data(), samples.size() * sizeof (float)) == 0;
    }

    int length;
    std::vector<float> samples;
};

/** Two sets, the second glided to, then a steady stretch: longer than the 40 ms glide at 48 kHz. */
Block glideAndSteadyOutput (Dsp::Filter& design)
{
    // The short first block gives the filter a history before the second set. 40 ms at 48 kHz are
    // 1920 samples, so 4096 leave 2176 at the final setting.
    Core::Filter::applyParameters (design, band (800.0, -9.0));
    Block first (256, 1);
    first.runThrough (design);

    Core::Filter::applyParameters (design, band (3000.0, 6.0));
    Block output (4096, 2);
    output.runThrough (design);
    return output;
}

template <class Design>
void expectRecycledFreshAndPlainDesignsAgree (int type)
{
    using Pooled = PooledEightChannels<Design>;
    Pooled::clearPool();

    // A used design leaves its state in the block it returns; scribble over it as well.
    void* used = nullptr;
    {
        auto designs = makeDesigns (type, Slots::eightChannelsOnly);
        glideAndSteadyOutput (*designs.eightChannels);
        used = designs.eightChannels.get();
    }

    void* block = Pooled::takeFromPool();
    ASSERT_EQ (block, used);
    // The block is raw memory here, with no design alive in it. The pattern lets a member that
    // construction leaves unset show up as a difference in the output.
    std::memset (block, 0xa5, sizeof (Pooled));
    Pooled::returnToPool (block);

    auto recycled = makeDesigns (type, Slots::eightChannelsOnly);
    ASSERT_EQ (static_cast<void*> (recycled.eightChannels.get()), used);
    // The recycled design still occupies the only block the pool had, so this one has to come from
    // the heap.
    auto fresh = makeDesigns (type, Slots::eightChannelsOnly);

    Dsp::SmoothedFilterDesign<Design, 8, Dsp::DirectFormII> plain (1);
    plain.equalizerType = type;

    const auto fromRecycled = glideAndSteadyOutput (*recycled.eightChannels);
    const auto fromFresh = glideAndSteadyOutput (*fresh.eightChannels);
    const auto fromPlain = glideAndSteadyOutput (plain);

    EXPECT_TRUE (fromRecycled == fromFresh) << "type " << type;
    EXPECT_TRUE (fromFresh == fromPlain) << "type " << type;
}
} // namespace

TEST (PooledDesigns, designPoolsAreSetUpAtLoadWithThirtySlots)
{
    {
        AllocationCounter counter;
        const auto designs = makeDesigns (73);
        EXPECT_LE (counter.getAllocations(), 2) << "at most the two blocks: the slot lists exist already";
    }

    EXPECT_EQ (PooledOneChannel<BellDesign>::getPool().getNumSlots(), 30);
    EXPECT_EQ (PooledEightChannels<BellDesign>::getPool().getNumSlots(), 30);
    EXPECT_EQ (PooledOneChannel<Dsp::Custom::Design::OnePole>::getPool().getNumSlots(), 30);
    EXPECT_EQ (PooledEightChannels<Dsp::Legendre::Design::HighPass_new<25>>::getPool().getNumSlots(), 30);
}

TEST (PooledDesigns, emptyPoolGivesNullAndTheDesignComesFromTheHeap)
{
    using Pooled = PooledOneChannel<BellDesign>;
    Pooled::clearPool();

    AllocationCounter counter;
    EXPECT_EQ (Pooled::takeFromPool(), nullptr);
    EXPECT_EQ (counter.getTotal(), 0);

    const auto designs = makeDesigns (bellType, Slots::oneChannelOnly);
    EXPECT_EQ (counter.getAllocations(), 1);
}

TEST (PooledDesigns, blocksComeBackLastInFirstOut)
{
    using Pooled = PooledOneChannel<BellDesign>;
    Pooled::clearPool();

    auto a = makeDesigns (bellType, Slots::oneChannelOnly);
    auto b = makeDesigns (bellType, Slots::oneChannelOnly);
    const void* blockA = a.oneChannel.get();
    const void* blockB = b.oneChannel.get();

    // The order of these two resets is what counts: A goes in first, so B has to come out first.
    a.oneChannel.reset();
    b.oneChannel.reset();
    ASSERT_EQ (Pooled::getPool().getNumStored(), 2);

    const auto first = makeDesigns (bellType, Slots::oneChannelOnly);
    const auto second = makeDesigns (bellType, Slots::oneChannelOnly);
    EXPECT_EQ (first.oneChannel.get(), blockB);
    EXPECT_EQ (second.oneChannel.get(), blockA);
}

TEST (PooledDesigns, poolKeepsAtMostThirtyAndFreesFurtherBlocks)
{
    using Pooled = PooledEightChannels<ButterworthHighCut>;
    Pooled::clearPool();

    std::vector<equalizer_test::DesignPair> alive;

    for (int i = 0; i < 31; ++i)
        alive.push_back (makeDesigns (pooledButterworthHighCut, Slots::eightChannelsOnly));

    {
        AllocationCounter counter;
        // Returns 30 blocks and keeps one design alive. Shrinking a vector does not release its
        // storage, so the vector adds nothing to the deallocations counted here.
        alive.resize (1);

        EXPECT_EQ (Pooled::getPool().getNumStored(), 30);
        EXPECT_EQ (counter.getDeallocations(), 0);

        alive.clear();
        EXPECT_EQ (Pooled::getPool().getNumStored(), 30);
        EXPECT_EQ (counter.getDeallocations(), 1) << "only the 31st block goes back to the heap";
    }
}

TEST (PooledDesigns, clearPoolFreesExactlyTheBlocksItHoldsAndNoneThatAreAlive)
{
    using Pooled = PooledEightChannels<BellDesign>;
    Pooled::clearPool();

    auto alive = makeDesigns (bellType, Slots::eightChannelsOnly);

    {
        std::vector<equalizer_test::DesignPair> dropped;

        for (int i = 0; i < 3; ++i)
            dropped.push_back (makeDesigns (bellType, Slots::eightChannelsOnly));
    }

    ASSERT_EQ (Pooled::getPool().getNumStored(), 3);

    {
        AllocationCounter counter;
        Pooled::clearPool();

        // A fourth deallocation would mean that the live design's block or the slot list had gone
        // too.
        EXPECT_EQ (counter.getDeallocations(), 3);
        EXPECT_EQ (Pooled::getPool().getNumStored(), 0);
    }

    // Still a working design in its own block (the address sanitizer watches the block).
    Core::Filter::applyParameters (*alive.eightChannels, band (1000.0, 6.0));
    Block block (64);
    block.runThrough (*alive.eightChannels);
}

TEST (PooledDesigns, designInARecycledBlockMatchesAFreshAndAPlainDesignBitForBit)
{
    // Each number has to match the design class beside it; otherwise the block expected in that
    // class's pool is not there and the assertion on it fails.
    expectRecycledFreshAndPlainDesignsAgree<BellDesign> (bellType);
    expectRecycledFreshAndPlainDesignsAgree<Dsp::RBJ::Design::LowShelf> (6);
    expectRecycledFreshAndPlainDesignsAgree<ButterworthHighCut> (pooledButterworthHighCut);
    expectRecycledFreshAndPlainDesignsAgree<Dsp::Butterworth::Design::BandPass<50>> (16);
    expectRecycledFreshAndPlainDesignsAgree<Dsp::ChebyshevII::Design::BandShelf<50>> (42);
    expectRecycledFreshAndPlainDesignsAgree<Dsp::Elliptic::Design::BandStop<50>> (50);
    expectRecycledFreshAndPlainDesignsAgree<Dsp::Bessel::Design::BandPass<25>> (57);
    expectRecycledFreshAndPlainDesignsAgree<Dsp::Custom::Design::OnePole> (73);
}

namespace
{
/** Makes, sets and deletes design pairs round the designed types. */
void churn (const std::vector<int>& types, int pairs)
{
    const auto p = band (2000.0, 4.5);

    for (int i = 0; i < pairs; ++i)
    {
        // The pair dies at the end of each pass, so one warmed block per class is enough. With 51
        // types, i = 51 is back at the first.
        auto designs = makeDesigns (types[static_cast<size_t> (i) % types.size()]);
        Core::Filter::applyParameters (*designs.oneChannel, p);
        Core::Filter::applyParameters (*designs.eightChannels, p);
    }
}
} // namespace

TEST (PooledDesigns, warmedClassesMakeAndDeleteDesignPairsWithoutTheHeapOnAnyThread)
{
    // Warm the pools only: the first parameter application is counted as well.
    const auto types = pooledDesignedTypes();
    ASSERT_EQ (types.size(), 51u);

    // The temporary pair is destroyed at the end of the statement, which puts its blocks into the
    // pools.
    for (const int type : types)
        makeDesigns (type);

    {
        AllocationCounter counter;
        churn (types, 1000);
        EXPECT_EQ (counter.getTotal(), 0);
    }

    AllocationCounter counter;
    {
        const AllocationCounter::ScopedPause starting; // starting a thread allocates on this one
        std::thread other (
            [&]
            {
                // Arms the same counter on the new thread, so its heap use is counted while the
                // starting thread is paused. The blocks it takes were warmed on the other thread.
                const AllocationCounter::ScopedArm arm (counter);
                churn (types, 1000);
            });
        other.join();
    }

    EXPECT_EQ (counter.getTotal(), 0);
}
