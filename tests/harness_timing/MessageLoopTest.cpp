#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// A time-out can only be checked against the clock.
TEST (MessageLoop, givesUpAfterTheTimeOut)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (tovi::test::pumpMessagesUntil ([] { return false; }, 50));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 50.0);
}
