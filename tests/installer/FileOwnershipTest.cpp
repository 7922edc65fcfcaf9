/*
 * Checks which files and folders an installer running as root hands over to the user it installs
 * for. The first test calls fixOwnership on prepared paths and reads the decision from the log and
 * the disk; the others install a whole bundle and look at the owner of each path afterwards. They
 * share a package with an added folder, file and link, and they need root, because they change
 * owners themselves and expect the installer to do so.
 */
#include "InstallerTestRun.h"

#include "support/UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using tovi::test::InstallerTestRun;
using tovi::test::ZipItem;
using tovi::test::ZipItems;
using RunKind = InstallerEnvironment::RunKind;

constexpr uid_t nobody = tovi::test::ScopedUnprivilegedUser::nobody;
const juce::String bundleFolder = "VST3/Tovi3.vst3/";

// The sound package has its bundle extended by a folder, a file in it and a relative link to that
// folder, so that each kind of item passes through the change of owners.
ZipItems bundleWithLink()
{
    auto items = tovi::test::toZipItems (tovi::test::soundPackage());
    items.push_back (ZipItem::folder (bundleFolder + "Contents/Resources/"));
    items.push_back (ZipItem::file (bundleFolder + "Contents/Resources/notes.txt", "notes"));
    items.push_back (ZipItem::link (bundleFolder + "Contents/current", "Resources"));
    return items;
}

// Creates missing parents too. The check is non-fatal because a fatal one cannot be used in a
// function that returns a value.
juce::File madeFolder (const juce::File& folder)
{
    EXPECT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();
    return folder;
}

// With an empty log the index is -1, for which StringArray returns an empty string, so the
// comparison fails instead of reading out of bounds.
juce::String lastLogLine (const InstallerTestRun& run)
{
    return run.logLines()[run.logLines().size() - 1];
}

bool changesOwnersHere()
{
    return ::geteuid() == 0;
}

TEST (FileOwnership, FolderGoesToTheUserOnlyWhenTheInstallationMadeItAsARealFolderInsideTheHomeOfAKnownUser)
{
    if (! changesOwnersHere())
        GTEST_SKIP() << "only root changes owners";

    enum class Start
    {
        forNobody,
        forUnknownUser,
        withoutHome
    };

    // The prepare function sets up the disk and returns the path to ask about. The owner in the
    // log is the one found before a change, hence "root" even where the folder goes to nobody, and
    // empty where nothing exists. The last field is false only for a folder that was there before.
    struct Case
    {
        const char* name;
        Start start;
        std::function<juce::File (const juce::File& home, const juce::File& outside)> prepare;
        bool changes;
        juce::String ownerInLog;
        bool madeByTheInstallation = true;
    };

    const Case cases[] = {
        {"a folder inside", Start::forNobody,
         [] (auto& home, auto&) { return madeFolder (home.getChildFile ("inside")); }, true, "root"},
        {"a folder inside that was there before", Start::forNobody,
         [] (auto& home, auto&) { return madeFolder (home.getChildFile ("inside")); }, false, "root", false},
        {"a name with quotes, dollar, backquotes and blanks", Start::forNobody,
         [] (auto& home, auto&) { return madeFolder (home.getChildFile ("it's \"$HOME\" `id` a b")); }, true,
         "root"},
        {"a folder outside", Start::forNobody,
         [] (auto&, auto& outside) { return madeFolder (outside.getChildFile ("elsewhere")); }, false,
         "root"},
        {"the home folder itself", Start::forNobody, [] (auto& home, auto&) { return home; }, false, "root"},
        {"a file inside", Start::forNobody,
         [] (auto& home, auto&)
         {
             const auto file = home.getChildFile ("file.txt");
             EXPECT_TRUE (file.replaceWithText ("x"));
             return file;
         },
         false, "root"},
        {"a link inside to a folder inside", Start::forNobody,
         [] (auto& home, auto&)
         {
             const auto link = home.getChildFile ("link");
             EXPECT_TRUE (madeFolder (home.getChildFile ("real")).createSymbolicLink (link, true));
             return link;
         },
         false, "root"},
        {"a folder reached through a link to outside", Start::forNobody,
         [] (auto& home, auto& outside)
         {
             // The last part of the returned path is a real folder; only the link in the middle
             // leads out of the home. Looking at the final item alone would not reveal that.
             const auto elsewhere = madeFolder (outside.getChildFile ("elsewhere"));
             madeFolder (elsewhere.getChildFile ("sub"));
             EXPECT_TRUE (elsewhere.createSymbolicLink (home.getChildFile ("out"), true));
             return home.getChildFile ("out/sub");
         },
         false, "root"},
        {"a folder whose path only begins with the home's text", Start::forNobody,
         [] (auto& home, auto&)
         { return madeFolder (home.getSiblingFile (home.getFileName() + "-other/x")); },
         false, "root"},
        {"a folder the user owns already", Start::forNobody,
         [] (auto& home, auto&)
         {
             const auto owned = madeFolder (home.getChildFile ("owned"));
             // A group of -1 leaves the group as it is; only the owner changes.
             EXPECT_EQ (::chown (owned.getFullPathName().toRawUTF8(), nobody, (gid_t) -1), 0);
             return owned;
         },
         false, "nobody"},
        {"nothing there", Start::forNobody, [] (auto& home, auto&) { return home.getChildFile ("missing"); },
         false, ""},
        {"an unknown user", Start::forUnknownUser,
         [] (auto& home, auto&) { return madeFolder (home.getChildFile ("inside")); }, false, "root"},
        {"no home folder", Start::withoutHome,
         [] (auto& home, auto&) { return madeFolder (home.getChildFile ("inside")); }, false, "root"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstallerTestRun run (RunKind::allUsers, tovi::test::toZipItems (tovi::test::soundPackage()),
                              c.start == Start::forUnknownUser ? "tovi-no-such-user" : "nobody");

        // Starting again with a home path that does not exist leaves the installer without a home
        // folder. The answer is for the question it asks about that.
        if (c.start == Start::withoutHome)
        {
            run.installation.presenter.answers = {"Yes"};
            run.restartWithCommandLine ("nobody \"" + run.installation.home.getFullPathName() + "/missing\"");
        }

        const auto& home = run.installation.home;
        const auto path = c.prepare (home, run.installation.root);
        // Has to be read before fixOwnership runs. For a link this is the owner of its target; for
        // other items getLinkedTarget returns the item itself.
        const auto ownerBefore = tovi::test::ownerOf (path.getLinkedTarget());

        // Entering the path among the created items stands in for the installation having made it.
        // The first two cases differ in this alone, and only the first expects a change.
        if (c.madeByTheInstallation)
            run.vst3().createdItems.add (path.getFullPathName());

        run.vst3().fixOwnership (path.getFullPathName(), false);

        EXPECT_EQ (lastLogLine (run), (c.changes ? "Change owner '" : "Don't change owner '") + c.ownerInLog +
                                          "': " + path.getFullPathName());
        // A refusal is reported in the log only, never to the user in a box.
        EXPECT_EQ (run.boxMessages(), juce::StringArray());

        if (c.changes)
            EXPECT_EQ (tovi::test::ownerOf (path), nobody);
        else
            EXPECT_EQ (tovi::test::ownerOf (path.getLinkedTarget()), ownerBefore)
                << "a link's target stays as it was";
    }
}

TEST (FileOwnership, InstalledBundleAndTheFoldersItsCreationMadeGoToTheUser)
{
    if (! changesOwnersHere())
        GTEST_SKIP() << "only root changes owners";

    struct Case
    {
        juce::String existing, created;
        juce::StringArray givenToUser, keptByRoot;
    };

    // In the second case the chosen folder is n1/n2/n3/n4/Kelvarn. The three folders above it are
    // n4, n3 and n2, so n1 stays with root although the installation created it as well.
    const Case cases[] = {
        {"old", "new1/new2/Kelvarn", {"old/new1", "old/new1/new2", "old/new1/new2/Kelvarn"}, {"old"}},
        // At most three folders above the chosen one.
        {"", "n1/n2/n3/n4/Kelvarn", {"n1/n2", "n1/n2/n3", "n1/n2/n3/n4", "n1/n2/n3/n4/Kelvarn"}, {"n1"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.created);
        InstallerTestRun run (RunKind::allUsers, bundleWithLink(), "nobody");
        const auto& home = run.installation.home;
        // Made before the installation, so it must stay with root even though it lies inside the
        // home.
        const auto dataFolder = madeFolder (home.getChildFile (".local/share"));
        const auto base = c.existing.isEmpty() ? home : madeFolder (home.getChildFile (c.existing));
        const auto chosen = base.getChildFile (c.created);
        const auto target = chosen.getChildFile ("Tovi3.vst3");
        run.choose (chosen);

        ASSERT_TRUE (run.vst3().installFromPackage());

        EXPECT_EQ (run.boxMessages(), juce::StringArray());
        EXPECT_EQ (tovi::test::ownerOf (dataFolder), 0u) << "the home's data folder was there before";

        for (const auto& folder : c.givenToUser)
            EXPECT_EQ (tovi::test::ownerOf (home.getChildFile (folder)), nobody) << folder;

        for (const auto& folder : c.keptByRoot)
            EXPECT_EQ (tovi::test::ownerOf (home.getChildFile (folder)), 0u) << folder;

        EXPECT_EQ (tovi::test::ownerOf (home), 0u);
        EXPECT_EQ (tovi::test::ownerOf (target), nobody);

        for (const auto& path : tovi::test::pathsBelow (target))
            EXPECT_EQ (tovi::test::ownerOf (target.getChildFile (path)), nobody) << path;

        // The log names the owner before the change: the target was created by root.
        EXPECT_TRUE (run.logLines().contains ("Change owner 'root': " + target.getFullPathName()));
    }
}

TEST (FileOwnership, ReplacingABundleTheUserOwnsGivesTheNewFilesToTheUserAndFollowsNoLink)
{
    if (! changesOwnersHere())
        GTEST_SKIP() << "only root changes owners";

    InstallerTestRun run (RunKind::allUsers, bundleWithLink(), "nobody");
    const auto chosen = madeFolder (run.installation.home.getChildFile ("plugins"));
    const auto target = madeFolder (chosen.getChildFile ("Tovi3.vst3"));
    // The bundle belongs to the user from the start, while the process still writes as root. The
    // new files therefore need a change of owner even though the target itself does not.
    ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), nobody, (gid_t) -1), 0);

    // A link that an earlier installation or the user left in the bundle, to a folder outside.
    const auto outside = madeFolder (run.installation.root.getChildFile ("system"));
    ASSERT_TRUE (outside.getChildFile ("file").replaceWithText ("root's"));
    ASSERT_TRUE (outside.createSymbolicLink (target.getChildFile ("escape"), true));
    run.choose (chosen);

    ASSERT_TRUE (run.vst3().installFromPackage());

    EXPECT_TRUE (run.logLines().contains ("Change owner 'nobody': " + target.getFullPathName()));

    // Everything in the bundle goes to the user except the old link. The checks after the loop
    // make sure that neither the folder it points to nor the file in there was changed through it.
    for (const auto& path : tovi::test::pathsBelow (target))
        EXPECT_EQ (tovi::test::ownerOf (target.getChildFile (path)), path == "escape" ? 0u : nobody)
            << path << (path == "escape" ? ": the link was there before" : ": written by the installation");

    EXPECT_EQ (tovi::test::ownerOf (outside), 0u);
    EXPECT_EQ (tovi::test::ownerOf (outside.getChildFile ("file")), 0u);
    EXPECT_EQ (tovi::test::ownerOf (chosen), 0u) << "a folder that existed is not handed over";
}

TEST (FileOwnership, WhatWasThereBeforeAndWhatGotAnotherNameKeepTheirOwners)
{
    if (! changesOwnersHere())
        GTEST_SKIP() << "only root changes owners";

    InstallerTestRun run (RunKind::allUsers, bundleWithLink(), "nobody");
    const auto chosen = madeFolder (run.installation.home.getChildFile ("plugins"));
    const auto target = madeFolder (chosen.getChildFile ("Tovi3.vst3"));
    // An older folder and file inside the bundle's Contents, which the new package does not
    // replace, so their owner shows whether the installer touches more than it wrote.
    madeFolder (target.getChildFile ("Contents/Old"));
    ASSERT_TRUE (target.getChildFile ("Contents/Old/foreign.txt").replaceWithText ("root's"));

    // The first file written gets a second name outside the home before the owners are changed,
    // as a hard link that someone makes in the meantime would give it.
    const auto binary = target.getChildFile ("Contents/x86_64-linux/Tovi3.so");
    const auto secondName =
        madeFolder (run.installation.root.getChildFile ("system")).getChildFile ("binary");
    // Called with the number of files written so far; returning true lets the installation go on.
    // The link is made on the first call only, since a second attempt would find the name taken.
    // It succeeds only if the binary is the first file written.
    run.installation.environment.continueAfterFile = [&] (int numFilesWritten)
    {
        if (numFilesWritten == 1)
        {
            EXPECT_EQ (
                ::link (binary.getFullPathName().toRawUTF8(), secondName.getFullPathName().toRawUTF8()), 0);
        }

        return true;
    };
    run.restart();
    run.choose (chosen);

    ASSERT_TRUE (run.vst3().installFromPackage());

    EXPECT_EQ (run.boxMessages(), juce::StringArray());
    EXPECT_TRUE (secondName.existsAsFile());

    struct Expected
    {
        const char* path;
        uid_t owner;
    };

    // An empty path stands for the bundle itself. It and Contents existed before and stay with
    // root, while the new folders inside go to the user. The binary is new too, but it has a
    // second name by then and so must keep its owner.
    const Expected items[] = {
        {"", 0},
        {"Contents", 0},
        {"Contents/Old", 0},
        {"Contents/Old/foreign.txt", 0},
        {"Contents/x86_64-linux", nobody},
        {"Contents/x86_64-linux/Tovi3.so", 0},
        {"Contents/Resources", nobody},
        {"Contents/Resources/notes.txt", nobody},
        {"Contents/current", nobody},
    };

    for (const auto& item : items)
        EXPECT_EQ (tovi::test::ownerOf (juce::String (item.path).isEmpty() ? target
                                                                           : target.getChildFile (item.path)),
                   item.owner)
            << item.path;

    // Both names lead to the same inode, so changing the owner through the bundle would have
    // changed it here as well, outside the home.
    EXPECT_EQ (tovi::test::ownerOf (secondName), 0u);
}

} // namespace
