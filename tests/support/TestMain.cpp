#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace
{
/** Under ctest with a resource file (tools/run-with-displays), the test's own X server:
    CTEST_RESOURCE_GROUP_0_DISPLAYS reads "id:<display number>,slots:1". */
void useAllocatedDisplay()
{
    const auto* allocation = std::getenv ("CTEST_RESOURCE_GROUP_0_DISPLAYS");

    if (allocation == nullptr)
        return;

    const std::string text (allocation);
    const std::string prefix ("id:");

    if (text.rfind (prefix, 0) != 0)
        return;

    const auto number = text.substr (prefix.size(), text.find (',') - prefix.size());

    if (! number.empty() && number.find_first_not_of ("0123456789") == std::string::npos)
        setenv ("DISPLAY", (":" + number).c_str(), 1);
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    useAllocatedDisplay();
    tovi::test::installTemporaryHome();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    tovi::test::removeTemporaryHome();
    return result;
}
