#include "support/AllocatedDisplay.h"
#include "support/DesktopSettings.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    tovi::test::useAllocatedDisplay();
    tovi::test::manageDesktopSettings();
    tovi::test::installTemporaryHome();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    tovi::test::removeTemporaryHome();
    tovi::test::releaseDesktopSettings();
    return result;
}
