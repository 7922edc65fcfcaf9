/*
 * Checks that several threads can create, configure and destroy filter designs at once without a
 * heap allocation. The test first finds the types that have designs, then fills the pools by
 * holding enough pairs alive together, and only then counts allocations inside the worker threads.
 */
#include "support/AllocationCounter.h"

#include "dsp_filters/Filter.h"
#include "equalizer/EqualizerCore.h"
#include "equalizer/EqualizerCoreFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace VantLib::Equalizer;
using tovi::test::AllocationCounter;

namespace
{
struct Pair
{
    std::unique_ptr<Dsp::Filter> oneChannel, eightChannels;
};

Pair make (int type)
{
    // Both start as null, and the test takes a null one-channel design to mean that the type has
    // none.
    Dsp::Filter* one = nullptr;
    Dsp::Filter* eight = nullptr;
    Core::createFilterDesigns (type, &one, &eight);
    return {std::unique_ptr<Dsp::Filter> (one), std::unique_ptr<Dsp::Filter> (eight)};
}

constexpr int numThreads = 3;
} // namespace

TEST (PooledDesignThreading, threadsChangingBandTypesAtOnceShareThePoolsWithoutTheHeap)
{
    std::vector<int> types;

    for (int type = 1; type <= 73; ++type)
        if (make (type).oneChannel != nullptr)
            types.push_back (type);

    // Every class gets one block per thread.
    {
        // The pairs must stay alive together: if each were dropped at once, a single block could
        // serve all three requests and the pools would stay too small.
        std::vector<Pair> warm;

        for (const int type : types)
            for (int i = 0; i < numThreads; ++i)
                warm.push_back (make (type));
    }

    Core::Filter::FilterParameter band;
    band.resetToBandDefaults();
    band.sampleRate = band.designSampleRate = 44100.0;
    band.order = 6;

    AllocationCounter counter;
    std::atomic<int> ready{0};

    {
        // Starting threads allocates on this thread, so its own work is left out; each worker arms
        // the counter for itself.
        const AllocationCounter::ScopedPause starting;
        std::vector<std::thread> threads;

        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back (
                [&, t]
                {
                    const AllocationCounter::ScopedArm arm (counter);
                    ready.fetch_add (1);

                    // Holds every worker until all three are running, so that their loops overlap.
                    while (ready.load() < numThreads)
                        std::this_thread::yield();

                    for (int i = 0; i < 3000; ++i)
                    {
                        // The threads step through the types at different strides: 0, 1, 2 and so
                        // on, then 1, 3, 5, then 2, 5, 8. The pair dies at the end of each pass,
                        // so a thread holds one at a time.
                        auto pair = make (types[static_cast<size_t> (i * (t + 1) + t) % types.size()]);
                        Core::Filter::applyParameters (*pair.oneChannel, band);
                        Core::Filter::applyParameters (*pair.eightChannels, band);
                    }
                });

        for (auto& thread : threads)
            thread.join();
    }

    EXPECT_EQ (counter.getTotal(), 0);
}
