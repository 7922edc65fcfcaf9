#include "support/AllocatedDisplay.h"
#include "support/DesktopSettings.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>

namespace
{
/** Whether a test's full name passes a GoogleTest filter: positive patterns, then after '-' the
    negative ones, each list ':'-separated, with '*' and '?' as wildcards. */
bool passesGTestFilter (const juce::String& name, const juce::String& filter)
{
    const auto matchesAny = [&name] (const juce::String& patterns)
    {
        for (const auto& pattern : juce::StringArray::fromTokens (patterns, ":", {}))
            if (pattern.isNotEmpty() && name.matchesWildcard (pattern, false))
                return true;

        return false;
    };

    const auto positive = filter.upToFirstOccurrenceOf ("-", false, false);
    const auto negative = filter.fromFirstOccurrenceOf ("-", false, false);
    return (positive.isEmpty() || matchesAny (positive)) && ! matchesAny (negative);
}

/** GoogleTest takes the filter of the command line over GTEST_FILTER; ctest's shards pass one of
    their own (the cases run apart left out), which would make GTEST_FILTER pick nothing. Here both
    apply: the filter becomes the list of the cases that pass each. */
class FilterCombination
{
public:
    /** Before GoogleTest takes its options out of the command line. */
    FilterCombination (int argc, char** argv)
    {
        bool listing = false, commandLineFilter = false;

        for (int i = 1; i < argc; ++i)
        {
            listing = listing || std::strcmp (argv[i], "--gtest_list_tests") == 0;
            commandLineFilter = commandLineFilter || std::strncmp (argv[i], "--gtest_filter=", 15) == 0;
        }

        // A listing (ctest's discovery of the cases) shows every case of the command line's filter.
        needed = std::getenv ("GTEST_FILTER") != nullptr && commandLineFilter && ! listing;
    }

    /** After GoogleTest has read its options. */
    void apply() const
    {
        if (! needed)
            return;

        const juce::String environment (std::getenv ("GTEST_FILTER")), commandLine (GTEST_FLAG_GET (filter));
        juce::StringArray picked;
        const auto& unitTest = *::testing::UnitTest::GetInstance();

        for (int s = 0; s < unitTest.total_test_suite_count(); ++s)
        {
            const auto& suite = *unitTest.GetTestSuite (s);

            for (int t = 0; t < suite.total_test_count(); ++t)
            {
                const auto name = juce::String (suite.name()) + "." + suite.GetTestInfo (t)->name();

                if (passesGTestFilter (name, environment) && passesGTestFilter (name, commandLine))
                    picked.add (name);
            }
        }

        // No case passes both: a filter that matches none.
        GTEST_FLAG_SET (filter, picked.isEmpty() ? "-*" : picked.joinIntoString (":").toStdString());
    }

private:
    bool needed = false;
};
} // namespace

int main (int argc, char** argv)
{
    const FilterCombination filters (argc, argv);
    ::testing::InitGoogleTest (&argc, argv);
    filters.apply();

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
