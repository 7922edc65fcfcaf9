#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using VantLib::Platform::replaceFileAtomically;

juce::Result writeText (const juce::File& file, const juce::String& text)
{
    return replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

int numFilesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

TEST (AtomicFile, WritesTheWholeContentAndLeavesNothingElseBehind)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto target = folder.getChildFile ("a.settings");

    ASSERT_TRUE (writeText (target, "first").wasOk());
    ASSERT_TRUE (writeText (target, "second, longer").wasOk());

    EXPECT_EQ (target.loadFileAsString(), "second, longer");
    EXPECT_EQ (numFilesIn (folder), 1);
}

TEST (AtomicFile, ReplacingKeepsTheTargetsPermissions)
{
    const auto target = tovi::test::makeTemporaryFolder ("atomic").getChildFile ("shared.settings");
    ASSERT_TRUE (writeText (target, "old").wasOk());
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0644), 0);

    ASSERT_TRUE (writeText (target, "new").wasOk());

    struct stat info
    {
    };
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0644u);
}

TEST (AtomicFile, ShortWriteFailsAndLeavesTheOldFileWhole)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto target = folder.getChildFile ("a.settings");
    ASSERT_TRUE (writeText (target, "the user's settings").wasOk());

    const auto longText = juce::String::repeatedString ("0123456789", 1000);
    juce::Result result = juce::Result::ok();
    {
        tovi::test::ScopedFileSizeLimit limit (100);
        result = writeText (target, longText);
    }

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (target.loadFileAsString(), "the user's settings");
    EXPECT_EQ (numFilesIn (folder), 1);
}

TEST (AtomicFile, RefusesAFolderOrAMissingFolder)
{
    const auto folder = tovi::test::makeTemporaryFolder ("atomic");
    const auto missing = folder.getChildFile ("missing/a.settings");

    EXPECT_TRUE (writeText (folder, "x").failed());
    EXPECT_TRUE (writeText (missing, "x").failed());
    EXPECT_TRUE (writeText (juce::File(), "x").failed());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (missing.getParentDirectory().exists());
}

} // namespace
