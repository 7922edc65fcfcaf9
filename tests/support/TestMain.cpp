#include "support/AllocatedDisplay.h"
#include "support/DesktopSettings.h"
#include "support/DesktopWindows.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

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

/** Appends the number of cases this process ran to the file TOVI_TEST_CASE_COUNT_FILE names, if
    any: a run of many processes (ctest's shards) sums the lines to find a case filter that picked
    none (tools/require-cases). One write of a short line in append mode: processes running at once
    never mix their lines. False when the file cannot be written. */
bool appendCaseCount()
{
    const auto* file = std::getenv ("TOVI_TEST_CASE_COUNT_FILE");

    if (file == nullptr || *file == 0 || GTEST_FLAG_GET (list_tests))
        return true;

    const auto line = std::to_string (::testing::UnitTest::GetInstance()->test_to_run_count()) + "\n";
    const auto descriptor = ::open (file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const bool written =
        descriptor >= 0 && ::write (descriptor, line.data(), line.size()) == (ssize_t) line.size();

    if (descriptor >= 0)
        ::close (descriptor);

    if (! written)
        std::fprintf (stderr, "The number of cases run could not be added to %s\n", file);

    return written;
}
} // namespace

int main (int argc, char** argv)
{
    const FilterCombination filters (argc, argv);
    ::testing::InitGoogleTest (&argc, argv);
    filters.apply();

    // Only on a server of the tests' own: never the pointer of a desktop in use.
    if (tovi::test::useAllocatedDisplay())
        tovi::test::parkPointer();

    tovi::test::manageDesktopSettings();
    tovi::test::installTemporaryHome();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (! appendCaseCount() && result == 0)
        result = 1;

    tovi::test::removeTemporaryHome();
    tovi::test::releaseDesktopSettings();
    return result;
}
