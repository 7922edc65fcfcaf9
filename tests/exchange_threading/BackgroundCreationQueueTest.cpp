/*
 * Checks that a background thread fills a kernel stock, tops it up after kernels are taken, and
 * leaves none undeleted when the stock is destroyed.
 */
#include "exchange/BackgroundCreationQueue.h"
#include "exchange_threading/KernelExchangeFixture.h"

#include <gtest/gtest.h>

using namespace tovi::test;

TEST (BackgroundCreationQueue, keepsNineKernelsInStockRefillsWhatIsTakenAndDeletesTheRest)
{
    KernelLog::reset();

    {
        VantLib::BackgroundCreationQueue<TestKernel, juce::CriticalSection> stock;
        EXPECT_EQ (stock.getThreadName(), "BackgroundCreationQueue");
        stock.startThread();
        ASSERT_TRUE (waitUntil ([&] { return stock.getNumReady() == 9; }));

        for (int i = 0; i < 4; ++i)
            delete stock.take();

        ASSERT_TRUE (waitUntil ([&] { return stock.getNumReady() == 9; }));
        // Nine for the first fill plus four replacements; a higher number would mean surplus
        // kernels were built.
        EXPECT_EQ (KernelLog::constructed, 13);
    }

    EXPECT_EQ (KernelLog::deleted, KernelLog::constructed.load());
}
