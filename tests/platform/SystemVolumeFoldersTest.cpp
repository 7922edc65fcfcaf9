/*
 * Checks which folders count as mounted volumes, using a temporary folder in place of the system
 * root. Each test builds media, run/media and mnt trees below it, or leaves them out, and compares
 * the full path names that getVolumeFolders returns. Order matters in these comparisons: the
 * user's media folders come first, then those in run/media, then mnt.
 */
#include "platform/SystemVolumeFolders.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using VantLib::Platform::SystemVolumeFolders;

/** The sub-folders of a folder in the order the file system lists them, hidden ones left out. */
juce::Array<juce::File> foldersInDirectoryOrder (const juce::File& folder)
{
    juce::Array<juce::File> folders;

    // The iterator's order is unspecified, so the expected list is read from the same folders
    // instead of being written out by hand.
    for (const auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
        if (entry.is_directory() && entry.path().filename().string()[0] != '.')
            folders.add (juce::File (juce::String (entry.path().string())));

    return folders;
}

juce::StringArray fullPathNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;

    for (const auto& file : files)
        names.add (file.getFullPathName());

    return names;
}
} // namespace

TEST (SystemVolumeFolders, listsTheVisibleFoldersOfTheUsersMediaFoldersThenOfMnt)
{
    const auto root = tovi::test::makeTemporaryFolder ("root");
    const juce::StringArray folders ("media/player/Disk A", "media/player/Disk B", "media/player/.hidden",
                                     "media/other/Not Mine", "run/media/player/Stick", "mnt/Backup",
                                     "mnt/Scratch", "mnt/.snapshots");

    for (const auto& folder : folders)
        ASSERT_TRUE (root.getChildFile (folder).createDirectory());

    // A plain file in mnt and a folder inside a volume: neither may appear in the result.
    ASSERT_TRUE (root.getChildFile ("mnt/notes.txt").create().wasOk());
    ASSERT_TRUE (root.getChildFile ("media/player/Disk A/Inner").createDirectory());

    juce::Array<juce::File> expected;
    expected.addArray (foldersInDirectoryOrder (root.getChildFile ("media/player")));
    expected.addArray (foldersInDirectoryOrder (root.getChildFile ("run/media/player")));
    expected.addArray (foldersInDirectoryOrder (root.getChildFile ("mnt")));
    // Disk A, Disk B, Stick, Backup and Scratch. This checks the helper itself, since an expected
    // list that was wrongly empty could match an empty result.
    ASSERT_EQ (expected.size(), 5);

    EXPECT_EQ (fullPathNames (SystemVolumeFolders (root, "player").getVolumeFolders()),
               fullPathNames (expected));
}

TEST (SystemVolumeFolders, aUserNameThatIsNoSingleFolderNameGivesOnlyMnt)
{
    const auto root = tovi::test::makeTemporaryFolder ("root");

    for (const auto* folder : {"media/Disk", "media/player/Disk", "run/media/Stick", "mnt/Backup"})
        ASSERT_TRUE (root.getChildFile (folder).createDirectory());

    // Joined to "media", each of these names would lead away from a user's own folder: "" and
    // "player/.." end at media itself, where "Disk" would be taken for a volume, and ".." ends at
    // the root.
    for (const auto* userName : {"", ".", "..", "player/..", "../media"})
        EXPECT_EQ (fullPathNames (SystemVolumeFolders (root, userName).getVolumeFolders()),
                   juce::StringArray (root.getChildFile ("mnt/Backup").getFullPathName()))
            << userName;
}

TEST (SystemVolumeFolders, missingFoldersGiveNoVolumes)
{
    EXPECT_TRUE (SystemVolumeFolders (tovi::test::makeTemporaryFolder ("root"), "player")
                     .getVolumeFolders()
                     .isEmpty());
}
