/*
 * Checks that code run by the tests sees a temporary folder as its home, in JUCE and in the XDG
 * variables, and that folders for single tests are created inside it.
 */
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

TEST (TemporaryHome, pointsHomeAndXdgFoldersIntoOneTemporaryFolder)
{
    const auto home = tovi::test::getTemporaryHome();

    ASSERT_TRUE (home.isDirectory());
    EXPECT_TRUE (home.getFullPathName().startsWith ("/tmp/"));
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userHomeDirectory), home);
    EXPECT_EQ (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}),
               home.getChildFile (".config").getFullPathName());
    EXPECT_EQ (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}),
               home.getChildFile (".local/share").getFullPathName());
}

TEST (TemporaryHome, makesAFreshFolderForEachRequest)
{
    // The same name twice: the second request must get a folder of its own, not the first one
    // again.
    const auto a = tovi::test::makeTemporaryFolder ("case");
    const auto b = tovi::test::makeTemporaryFolder ("case");

    EXPECT_TRUE (a.isDirectory());
    EXPECT_TRUE (b.isDirectory());
    EXPECT_NE (a, b);
    EXPECT_TRUE (a.isAChildOf (tovi::test::getTemporaryHome()));
}
