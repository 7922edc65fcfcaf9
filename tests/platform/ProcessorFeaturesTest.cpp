#include "platform/ProcessorFeatures.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <thread>
#include <vector>

using namespace VantLib::Platform;

TEST (ProcessorFeatures, initialisationRunsOnceAcrossConcurrentCallers)
{
    std::atomic<int> winners { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int i = 0; i < 8; ++i)
        threads.emplace_back ([&]
        {
            while (! go.load())
                std::this_thread::yield();

            if (initialiseOnce())
                ++winners;
        });

    go = true;

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (winners.load(), 1);
    EXPECT_EQ (getInitialisationCount(), 1);
    EXPECT_FALSE (initialiseOnce());
    EXPECT_EQ (getInitialisationCount(), 1);
}

TEST (ProcessorFeatures, reportsWhatTheProcessorSupports)
{
    const auto& f = getProcessorFeatures();
    EXPECT_EQ (f.hasSSE3, juce::SystemStats::hasSSE3());
    EXPECT_EQ (f.hasAVX, juce::SystemStats::hasAVX());
    EXPECT_EQ (f.hasAVX2, juce::SystemStats::hasAVX2());
}
