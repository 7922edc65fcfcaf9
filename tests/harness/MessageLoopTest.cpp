#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

TEST (MessageLoop, deliversAsyncMessagesWhilePumping)
{
    bool delivered = false;
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return delivered; }, 2000));
}

TEST (MessageLoop, givesUpAfterTheTimeOut)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (tovi::test::pumpMessagesUntil ([] { return false; }, 50));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 50.0);
}
