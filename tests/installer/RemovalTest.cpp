/*
 * Installs small test packages into a temporary installation, disturbs the disk or the install
 * record, then removes or replaces the installation and compares disk, log, message boxes and
 * record with what is expected. Most tests share one path: an InstallerTestRun is built on a
 * package, a row installs it, which writes the record, and the same row or the row of a restarted
 * view then works from that record. Tests of failing deletions install as root and hand the files
 * to an unprivileged user, because permissions do not stop root; they are skipped without root.
 * Log line counts are taken just before the tested call, so that earlier lines stay out of the
 * comparison.
 */
#include "InstallerTestRun.h"

#include "support/UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using tovi::test::InstallerTestRun;
using tovi::test::ZipItem;
using tovi::test::ZipItems;
using RunKind = InstallerEnvironment::RunKind;
using Row = MainContentComponent::PluginLocationInstaller;

// Relative to the bundle, so the same string serves to build the package entry, to find the file
// in a listing and to find it in the record.
const juce::String removalBinaryPath = "Contents/x86_64-linux/Tovi3.so";

// The default text "x" is also what a later test expects to read from a file that could not be
// deleted.
ZipItem bundleFile (const juce::String& path, const juce::String& text = "x")
{
    return ZipItem::file ("VST3/Tovi3.vst3/" + path, text);
}

// A library with impulses in two folders, a preset, a text and a link, beside a VST3 bundle.
ZipItems libraryPackage()
{
    return tovi::test::packageWith ({
        bundleFile (removalBinaryPath),
        ZipItem::file ("ContentLibrary/Impulses/Hall.tovi3", "hall"),
        ZipItem::file ("ContentLibrary/Impulses/Room/Small.tovi3", "small"),
        ZipItem::file ("ContentLibrary/Factory Presets/Warm.Tovi3Preset", "warm"),
        ZipItem::file ("ContentLibrary/readme.txt", "read me"),
        ZipItem::link ("ContentLibrary/current", "Impulses"),
    });
}

// The binary goes in after the given files. Files are removed in archive order, so it is the last
// to go, and it counts as one more file of the VST3 row.
ZipItems bundlePackage (const ZipItems& files)
{
    auto items = files;
    items.push_back (bundleFile (removalBinaryPath));
    return tovi::test::packageWith (items);
}

// Case-sensitive sorting. The argument is a copy, so callers can pass a braced list or a record's
// own list without changing it.
juce::StringArray sorted (juce::StringArray paths)
{
    paths.sort (false);
    return paths;
}

// The log lines written since the count of lines was taken.
juce::StringArray linesSince (const InstallerTestRun& run, int numLinesBefore)
{
    // The lines need a name here, since the result is built from a pointer into them. With 12
    // lines now and 10 before, it copies 2 starting at index 10. The earlier count must come from
    // the same log and not exceed the present size.
    const auto lines = run.logLines();
    return juce::StringArray (lines.strings.begin() + numLinesBefore, lines.size() - numLinesBefore);
}

// Reads the record file anew at each call, so the tests see what is on the disk and not what a row
// may hold in memory. Empty when the file gives no record.
std::optional<InstallRecord> recordOf (const Row& row)
{
    return InstallRecord::load (row.getInstallRecordFile()).record;
}

// Uses lstat so that a symbolic link counts as an item even when it leads nowhere; following it
// would report on its target instead. Every failure counts as absent, so the tests call this after
// the unprivileged scope has ended, when folder permissions cannot hide an item.
bool existsItself (const juce::File& item)
{
    struct stat info
    {
    };

    return ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0;
}

// Asks the view for its plan and keeps the third list only, the one from which the tests read
// whether a removal is still offered.
juce::StringArray removalPlan (const InstallerTestRun& run)
{
    juce::StringArray folders, creates, removable;
    run.view->planInstallation (false, folders, creates, removable);
    return removable;
}

//==============================================================================
TEST (RemovingInstalledFiles, RecordedFilesGoTheUsersOwnStayAndEmptiedFoldersGo)
{
    for (const auto withOwnFile : {false, true})
    {
        SCOPED_TRACE (withOwnFile ? "with a file of the user's own" : "only installed files");
        InstallerTestRun run (RunKind::allUsers, libraryPackage());
        auto& library = run.row ("ContentLibrary");
        ASSERT_TRUE (library.installFromPackage());
        const auto target = library.getTargetFolder();
        const auto t = target.getFullPathName();

        if (withOwnFile)
        {
            // Placed in Impulses, the file keeps that folder and the target alive, while
            // Impulses/Room and Factory Presets still become empty and go.
            ASSERT_TRUE (target.getChildFile ("Impulses/mine.tovi3").replaceWithText ("my own impulse"));
        }

        const auto numLines = run.logLines().size();

        EXPECT_TRUE (library.removeInstalledFiles());

        EXPECT_EQ (run.boxMessages(), juce::StringArray());
        // The order matters: a nested folder is tried before the one that holds it, so
        // Impulses/Room comes before Impulses and the target comes last. A parent could not be
        // empty any earlier.
        juce::StringArray expectedLog{"Remove File: " + t, "Remove Folder: " + t, "Delete/Replace Files",
                                      "Delete Empty Folder " + t + "/Impulses/Room"};

        if (withOwnFile)
        {
            expectedLog.addArray ({"Keep File: " + t + "/Impulses",
                                   "Delete Empty Folder " + t + "/Factory Presets", "Keep File: " + t});
            EXPECT_EQ (tovi::test::pathsBelow (target),
                       juce::StringArray ({"Impulses", "Impulses/mine.tovi3"}));
            EXPECT_EQ (target.getChildFile ("Impulses/mine.tovi3").loadFileAsString(), "my own impulse");
        }
        else
        {
            expectedLog.addArray ({"Delete Empty Folder " + t + "/Impulses",
                                   "Delete Empty Folder " + t + "/Factory Presets",
                                   "Delete Empty Folder " + t});
            EXPECT_FALSE (existsItself (target));
        }

        // Compares the whole list with its order, so an additional line fails the test as well as
        // a missing one.
        EXPECT_EQ (linesSince (run, numLines), expectedLog);
        EXPECT_FALSE (library.getInstallRecordFile().exists()) << "nothing recorded is left";
        EXPECT_EQ (removalPlan (run), juce::StringArray());
        // The package also holds a VST3 bundle, but only the library row was installed, so the
        // other row must not have gained a record.
        EXPECT_TRUE (run.vst3().getInstallRecordFile().exists() == false);
    }
}

// Plants a link to an outside folder at three depths and checks that the removal treats it as an
// item that is not its own: the link stays, nothing behind it changes, and the folders that hold
// it are reported as kept.
TEST (RemovingInstalledFiles, LinksNeverLeadTheRemovalOutsideTheTarget)
{
    struct Case
    {
        const char* name;
        juce::String planted; ///< where below the target a link to the outside folder goes; "" the target
        bool replaced;        ///< what was there is removed first
        juce::StringArray kept;
    };

    // In the first case the recorded files go and just the two folders holding the link stay. In
    // the second both impulses can be reached through the link alone, so they are reported too,
    // followed by their folders from the deepest up. In the third the target itself is a link, and
    // one line covers everything.
    const Case cases[] = {
        {"link planted inside the target", "Impulses/elsewhere", false, {"Impulses", ""}},
        {"recorded folder replaced by a link",
         "Impulses",
         true,
         {"Impulses/Hall.tovi3", "Impulses/Room/Small.tovi3", "Impulses/Room", "Impulses", ""}},
        {"target replaced by a link", "", true, {""}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstallerTestRun run (RunKind::allUsers, libraryPackage());
        auto& library = run.row ("ContentLibrary");
        ASSERT_TRUE (library.installFromPackage());
        const auto target = library.getTargetFolder();

        // The same names outside, where a followed link would lead.
        const auto outside = run.installation.root.getChildFile ("outside");
        // Hall.tovi3 and Room/Small.tovi3 are what recorded paths would hit through a link in
        // place of Impulses. Impulses/Hall.tovi3 and readme.txt are what they would hit through a
        // link in place of the target.
        for (const auto& name : {"Hall.tovi3", "Room/Small.tovi3", "Impulses/Hall.tovi3", "readme.txt"})
        {
            ASSERT_TRUE (outside.getChildFile (name).getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (outside.getChildFile (name).replaceWithText ("not installed"));
        }

        const auto link = c.planted.isEmpty() ? target : target.getChildFile (c.planted);

        if (c.replaced)
        {
            // The argument false keeps the deletion from following links; the library has one of
            // its own, "current", which leads to Impulses.
            ASSERT_TRUE (link.deleteRecursively (false));
        }

        ASSERT_TRUE (outside.createSymbolicLink (link, true));
        // Taken after the link is planted and before the removal, so that any difference
        // afterwards comes from the removal.
        const auto outsideBefore = tovi::test::listingOf (outside);
        const auto numLines = run.logLines().size();

        // Items kept because of a link are no failure: the removal reports success and shows no
        // box.
        EXPECT_TRUE (library.removeInstalledFiles());

        EXPECT_EQ (tovi::test::listingOf (outside), outsideBefore);
        EXPECT_EQ (tovi::test::linkTextOf (link), outside.getFullPathName());
        EXPECT_EQ (run.boxMessages(), juce::StringArray());

        juce::StringArray keptLines;

        // Filters the log down to the kept items but leaves their order, which the expected list
        // follows.
        for (const auto& line : linesSince (run, numLines))
            if (line.startsWith ("Keep File: "))
                keptLines.add (line);

        juce::StringArray expectedKept;

        // An empty path stands for the target folder itself.
        for (const auto& path : c.kept)
            expectedKept.add ("Keep File: " +
                              (path.isEmpty() ? target : target.getChildFile (path)).getFullPathName());

        EXPECT_EQ (keptLines, expectedKept);
    }
}

// The record still names this path, but a file of the user's now stands where the folder was. The
// removal has to succeed, leave the file and stop offering the target.
TEST (RemovingInstalledFiles, TargetThatIsAFileNowIsLeftAlone)
{
    InstallerTestRun run (RunKind::currentUser, libraryPackage());
    auto& library = run.row ("ContentLibrary");
    ASSERT_TRUE (library.installFromPackage());
    const auto target = library.getTargetFolder();
    ASSERT_TRUE (target.deleteRecursively());
    ASSERT_TRUE (target.replaceWithText ("a file of the user's"));

    EXPECT_TRUE (library.removeInstalledFiles());

    EXPECT_EQ (target.loadFileAsString(), "a file of the user's");
    EXPECT_TRUE (run.logLines().contains ("Keep File: " + target.getFullPathName()));
    EXPECT_EQ (removalPlan (run), juce::StringArray());
}

// Without a record that can be read and that names this very folder, nothing may be deleted, even
// though every installed file is still in place.
TEST (RemovingInstalledFiles, TargetWithoutAUsableRecordLosesNothingAndIsNotOffered)
{
    struct Case
    {
        const char* name;
        // Runs after the installation and before the listing of the disk, so its own changes are
        // part of the state that must be preserved.
        std::function<juce::String (InstallerTestRun&, Row&)> spoil; ///< returns the expected log line
    };

    // Uses EXPECT and not ASSERT because the lambda returns a value, and a failing ASSERT returns
    // from its function without one.
    const auto rewriteRecord = [] (Row& row, const juce::String& text)
    {
        EXPECT_TRUE (row.getInstallRecordFile().replaceWithText (text));
        return "Install record unreadable: " + row.getInstallRecordFile().getFullPathName();
    };

    const Case cases[] = {
        {"no record",
         [] (InstallerTestRun&, Row& row)
         {
             // A record that is simply absent adds no line of its own, hence the empty string; the
             // log then goes straight to "Not installed by this installer".
             EXPECT_TRUE (row.getInstallRecordFile().deleteFile());
             return juce::String();
         }},
        {"damaged record",
         [&] (InstallerTestRun&, Row& row) { return rewriteRecord (row, "<INSTALLED target=\"/x\"><FILE"); }},
        {"foreign file",
         [&] (InstallerTestRun&, Row& row) {
             // Well-formed XML that even names the right target, so its root tag is what makes it
             // unreadable as a record.
             return rewriteRecord (row,
                                   "<PLIST target=\"" + row.getTargetFolder().getFullPathName() + "\"/>");
         }},
        {"record of another folder",
         [] (InstallerTestRun& run, Row& row)
         {
             // The same installation copied elsewhere and chosen there.
             const auto recorded = row.getTargetFolder().getFullPathName();
             // Choosing the copy gives the row a new target while the record found for it still
             // names the old one. The expected line therefore holds the recorded path, which is
             // read before the folder changes.
             const auto copy = run.installation.root.getChildFile ("copy");
             EXPECT_TRUE (row.getChosenFolder().copyDirectoryTo (copy));
             row.folderChooser.setCurrentFile (copy, false, juce::dontSendNotification);
             return "Install record for another folder: " + recorded;
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstallerTestRun run (RunKind::allUsers, libraryPackage());
        auto& library = run.row ("ContentLibrary");
        ASSERT_TRUE (library.installFromPackage());
        const auto expectedLine = c.spoil (run, library);
        // Read after the spoiling, since the last case moves the row to another folder.
        const auto target = library.getTargetFolder();
        const auto diskBefore = tovi::test::listingOf (run.installation.root);
        const auto numLines = run.logLines().size();

        EXPECT_TRUE (library.removeInstalledFiles());

        EXPECT_EQ (tovi::test::listingOf (run.installation.root), diskBefore);
        juce::StringArray expectedLog{"Remove File: " + target.getFullPathName()};

        if (expectedLine.isNotEmpty())
            expectedLog.add (expectedLine);

        expectedLog.add ("Not installed by this installer: " + target.getFullPathName());
        EXPECT_EQ (linesSince (run, numLines), expectedLog);
        EXPECT_EQ (removalPlan (run), juce::StringArray());
    }
}

// Writes a record by hand that mixes paths of forbidden form, a path that runs through a link,
// proper entries and an unknown kind. Bad entries must be refused one by one, without touching
// files outside and without stopping the proper ones.
TEST (RemovingInstalledFiles, RecordEntriesThatCouldLeadOutsideAreRefusedAndReported)
{
    InstallerTestRun run (RunKind::allUsers, libraryPackage());
    auto& library = run.row ("ContentLibrary");
    ASSERT_TRUE (library.installFromPackage());
    const auto target = library.getTargetFolder();
    const auto root = run.installation.root;

    const auto victim = root.getChildFile ("victim.txt");
    // This is where "../victim.txt" and "Impulses/../../victim.txt" lead from the target. The
    // other two victims are reached by the absolute path and through the planted link.
    const auto beside = target.getSiblingFile ("victim.txt");
    const auto outside = root.getChildFile ("outside");

    for (const auto& file : {victim, beside, outside.getChildFile ("victim.txt")})
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("keep me"));
    }

    ASSERT_TRUE (outside.createSymbolicLink (target.getChildFile ("through"), true));

    // Each entry is a tag and a path separated by the first space, in the form the log reports it.
    // "Impulses/./Hall.tovi3" would stay inside the target and is refused all the same, as are a
    // path with backslashes and the empty path of the last entry.
    const juce::StringArray refused{"FILE ../victim.txt",
                                    "FILE " + victim.getFullPathName(),
                                    "FILE ~/victim.txt",
                                    "FILE Impulses/../../victim.txt",
                                    "FILE Impulses/./Hall.tovi3",
                                    "LINK a\\..\\..\\victim.txt",
                                    "FOLDER ..",
                                    "FILE "};

    auto xml = std::make_unique<juce::XmlElement> ("INSTALLED");
    // The true target makes the record as a whole acceptable, so that its entries are what the
    // test puts to the proof.
    xml->setAttribute ("target", target.getFullPathName());

    // Splits at the first space: "FILE ../victim.txt" becomes a FILE element with the path
    // "../victim.txt", and "FILE " one with an empty path.
    for (const auto& entry : refused)
        xml->createNewChildElement (entry.upToFirstOccurrenceOf (" ", false, false))
            ->setAttribute ("path", entry.fromFirstOccurrenceOf (" ", false, false));

    // Nothing is wrong with the form of this path. It is kept because "through" is a link, so the
    // log has "Keep File" for it and no refusal.
    xml->createNewChildElement ("FILE")->setAttribute ("path", "through/victim.txt");
    xml->createNewChildElement ("FILE")->setAttribute ("path", "Impulses/Hall.tovi3");
    xml->createNewChildElement ("LINK")->setAttribute ("path", "current");
    // An unknown tag is refused although its path is a good one, so readme.txt stays on the disk.
    xml->createNewChildElement ("SCRIPT")->setAttribute ("path", "readme.txt");
    ASSERT_TRUE (xml->writeTo (library.getInstallRecordFile()));

    const auto numLines = run.logLines().size();

    EXPECT_TRUE (library.removeInstalledFiles());

    for (const auto& file : {victim, beside, outside.getChildFile ("victim.txt")})
        EXPECT_EQ (file.loadFileAsString(), "keep me") << file.getFullPathName();

    // The two proper items are gone, although refused entries stand before them in the record.
    EXPECT_FALSE (existsItself (target.getChildFile ("Impulses/Hall.tovi3")));
    EXPECT_FALSE (existsItself (target.getChildFile ("current")));
    EXPECT_TRUE (target.getChildFile ("readme.txt").existsAsFile()) << "not recorded as an item";

    const auto lines = linesSince (run, numLines);

    for (const auto& entry : refused)
        EXPECT_TRUE (lines.contains ("Install record entry refused: " + entry)) << entry;

    EXPECT_TRUE (lines.contains ("Install record entry refused: SCRIPT readme.txt"));
    EXPECT_TRUE (
        lines.contains ("Keep File: " + target.getChildFile ("through/victim.txt").getFullPathName()));
}

TEST (RemovingInstalledFiles, MoreThanOneHundredFiftyRecordedFilesStopBeforeAnythingIsDeleted)
{
    struct Case
    {
        const char* formatName;
        int numFiles;
        const char* errorNumber; ///< nullptr: removed
    };

    // Both sides of the limit for both rows: 150 recorded files are removed, 151 are not. The
    // error number differs between the rows and has to match exactly.
    const Case cases[] = {
        {"ContentLibrary", 151, "57846"},
        {"ContentLibrary", 150, nullptr},
        {"VST3", 151, "82468"},
        {"VST3", 150, nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.formatName) + " with " + juce::String (c.numFiles));
        const auto isLibrary = juce::String (c.formatName) == "ContentLibrary";
        ZipItems files;

        // The binary is one of the VST3 bundle's files.
        for (int i = 0; i < c.numFiles - (isLibrary ? 0 : 1); ++i)
            files.push_back (
                isLibrary ? ZipItem::file ("ContentLibrary/Impulses/" + juce::String (i) + ".tovi3", "i")
                          : bundleFile ("Contents/Resources/" + juce::String (i)));

        // For 151 files in the VST3 row the loop adds 150 and bundlePackage the binary. The
        // library row needs all 151 from the loop, since the binary belongs to the other row.
        InstallerTestRun run (RunKind::currentUser, bundlePackage (files));
        auto& row = run.row (c.formatName);
        ASSERT_TRUE (row.installFromPackage());
        const auto target = row.getTargetFolder();
        // Makes sure that the record really holds the number the case is about; the count covers
        // files and links but not folders.
        ASSERT_EQ (recordOf (row)->getFilesAndLinks().size(), c.numFiles);
        const auto before = tovi::test::listingOf (target);

        const auto result = row.removeInstalledFiles();

        if (c.errorNumber != nullptr)
        {
            EXPECT_FALSE (result);
            EXPECT_EQ (run.boxMessages(),
                       juce::StringArray ("Internal Error: Please contact support: Error Number: " +
                                          juce::String (c.errorNumber) + "\n" + target.getFullPathName()));
            // The files must be counted before the first one is deleted, and a stopped removal
            // also has to leave the record in place.
            EXPECT_EQ (tovi::test::listingOf (target), before);
            EXPECT_TRUE (recordOf (row).has_value());
        }
        else
        {
            EXPECT_TRUE (result);
            EXPECT_EQ (run.boxMessages(), juce::StringArray());
            EXPECT_FALSE (existsItself (target));
        }
    }
}

//==============================================================================
// A VST3 bundle installed by root whose removal an ordinary user ("nobody") attempts: everything
// belongs to that user but what the case keeps from it.
struct RemovalAsOrdinaryUser
{
    // Runs as root: installs first, then hands over the files. It uses EXPECT because a
    // constructor cannot hold the return statement of an ASSERT.
    RemovalAsOrdinaryUser()
        : run (RunKind::allUsers,
               bundlePackage ({bundleFile ("a.txt"), bundleFile ("locked/b.txt"), bundleFile ("z.txt")}))
    {
        EXPECT_TRUE (run.vst3().installFromPackage());
        target = run.vst3().getTargetFolder();
        chosen = target.getParentDirectory();

        // Deleting the target needs write permission in the folder that holds it, so that folder
        // has to belong to the user too.
        giveToNobody (chosen);
        walk (target);

        // The removal rewrites or deletes the record as the ordinary user, which takes write
        // permission in the folder of the record.
        const auto settingsFolder = run.vst3().getInstallRecordFile().getParentDirectory();
        ::chmod (settingsFolder.getFullPathName().toRawUTF8(), 0777);
        tovi::test::ScopedUnprivilegedUser::makeReachable (settingsFolder);
        tovi::test::ScopedUnprivilegedUser::makeReachable (chosen);
        tovi::test::ScopedUnprivilegedUser::makeReachable (run.installation.home);
    }

    // lchown changes the owner of a link itself, where chown would change the item it leads to.
    static void giveToNobody (const juce::File& item)
    {
        EXPECT_EQ (::lchown (item.getFullPathName().toRawUTF8(), tovi::test::ScopedUnprivilegedUser::nobody,
                             tovi::test::ScopedUnprivilegedUser::nobody),
                   0);
    }

    // Hands over the folder and everything below it without going through links. Files created
    // later are not covered and need giveToNobody of their own.
    void walk (const juce::File& folder)
    {
        giveToNobody (folder);

        for (const auto& entry : juce::RangedDirectoryIterator (
                 folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
            giveToNobody (entry.getFile());
    }

    InstallerTestRun run;
    // Set in the constructor's body, after the installation, from the folder the row reports.
    juce::File target, chosen;
};

// A file in a folder of root's cannot be deleted by the user. The box has to come back after every
// "Retry"; "Ignore" goes on with the next file and "Cancel Installation" ends the removal.
TEST (RemovingInstalledFiles, UndeletableFileAsksUntilIgnoredOrCancelled)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the files to another user";

    struct Case
    {
        juce::StringArray answers;
        bool result;
        int numBoxes;
        juce::StringArray left; ///< below the target afterwards
    };

    // The files go in archive order: "a.txt", "locked/b.txt", "z.txt", then the binary.
    const juce::StringArray failed{"locked", "locked/b.txt"};
    // "a.txt" is missing here because it was deleted before the failing file came up; a cancelled
    // removal does not bring it back.
    const juce::StringArray failedAndNotReached{"locked",   "locked/b.txt",          "z.txt",
                                                "Contents", "Contents/x86_64-linux", removalBinaryPath};
    // Two retries and a cancel make three boxes for the same file. After "Ignore" z.txt and the
    // binary still go, and Contents with them, so only the locked folder and its file are left.
    const Case cases[] = {
        {{"Retry", "Retry", "Cancel Installation"}, false, 3, failedAndNotReached},
        {{"Cancel Installation"}, false, 1, failedAndNotReached},
        {{"Ignore"}, true, 1, failed},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answers.joinIntoString (", "));
        RemovalAsOrdinaryUser removal;
        const auto lockedFolder = removal.target.getChildFile ("locked");
        // Deleting a file needs write permission in its folder, not on the file. As root owns the
        // folder, the user cannot grant itself that permission either.
        ASSERT_EQ (::lchown (lockedFolder.getFullPathName().toRawUTF8(), 0, 0), 0);
        removal.run.installation.presenter.answers = c.answers;

        // Starts as the opposite of the expected value, so the check below cannot pass unless the
        // call has set it.
        auto result = ! c.result;
        {
            // The scope ends right after the call, so the checks and the clean-up run as root
            // again.
            tovi::test::ScopedUnprivilegedUser user;

            if (! user.isActive())
                GTEST_SKIP() << "cannot act as an unprivileged user";

            result = removal.run.vst3().removeInstalledFiles();
        }

        EXPECT_EQ (result, c.result);

        juce::StringArray expectedBoxes;

        for (int i = 0; i < c.numBoxes; ++i)
            expectedBoxes.add ("An error has occurred: Please close all running applications. Could not "
                               "remove/replace the file:\n" +
                               lockedFolder.getChildFile ("b.txt").getFullPathName());

        EXPECT_EQ (removal.run.boxMessages(), expectedBoxes);
        // Joined into one string, which shows both lists whole when they differ.
        EXPECT_EQ (tovi::test::pathsBelow (removal.target).joinIntoString (" "),
                   sorted (c.left).joinIntoString (" "))
            << "files deleted before the failure stay deleted";

        for (const auto& box : removal.run.installation.presenter.boxes)
        {
            EXPECT_EQ (box.icon, juce::MessageBoxIconType::QuestionIcon);
            EXPECT_EQ (box.buttons, juce::StringArray ({"Retry", "Ignore", "Cancel Installation"}));
        }

        // What is left stays recorded, so that a later removal can finish.
        const auto record = recordOf (removal.run.vst3());
        // The record has to follow the disk after a cancel as well: a.txt is gone and no longer
        // listed, locked/b.txt is still there and still listed.
        ASSERT_TRUE (record.has_value());
        EXPECT_TRUE (record->files.contains ("locked/b.txt"));
        EXPECT_FALSE (record->files.contains ("a.txt"));
    }
}

// Here every file can be deleted, but the target folder itself cannot be taken out of the closed
// folder that holds it. The question is then about the directory and not about a file.
TEST (RemovingInstalledFiles, UndeletableFolderIsRetriedIgnoredOrCancelled)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the files to another user";

    struct Case
    {
        juce::StringArray answers;
        bool cureOnFirstBox;
        bool result;
        bool targetLeft;
    };

    // With the cure the first "Retry" succeeds. Without it the second box follows and is
    // cancelled. "Ignore" counts as success although the empty target is left behind.
    const Case cases[] = {
        {{"Retry"}, true, true, false},
        {{"Retry", "Cancel Installation"}, false, false, true},
        {{"Ignore"}, false, true, true},
        {{"Cancel Installation"}, false, false, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answers.joinIntoString (", "));
        RemovalAsOrdinaryUser removal;

        // The folder that holds the target is the user's, but closed; the user may open it again.
        ASSERT_EQ (::chmod (removal.chosen.getFullPathName().toRawUTF8(), 0555), 0);
        removal.run.installation.presenter.answers = c.answers;

        // The callback reopens the folder while the box is up, before the answer takes effect. It
        // runs as the ordinary user, who may do this because the folder was handed over to that
        // user.
        if (c.cureOnFirstBox)
            removal.run.installation.presenter.onShow = [&removal] (const auto&, int)
            { ::chmod (removal.chosen.getFullPathName().toRawUTF8(), 0755); };

        auto result = ! c.result;
        {
            tovi::test::ScopedUnprivilegedUser user;

            if (! user.isActive())
                GTEST_SKIP() << "cannot act as an unprivileged user";

            result = removal.run.vst3().removeInstalledFiles();
        }

        EXPECT_EQ (result, c.result);
        EXPECT_EQ (existsItself (removal.target), c.targetLeft);

        if (c.targetLeft)
        {
            // Only the last step failed: the files and the folders below the target were already
            // gone.
            EXPECT_EQ (tovi::test::pathsBelow (removal.target), juce::StringArray()) << "every file went";
        }

        const auto folderBox = "An error has occurred: Please close all running applications. Could not "
                               "remove/replace the directory:\n" +
                               removal.target.getFullPathName();
        juce::StringArray expectedBoxes;

        // Each answer belongs to one box, so there have to be as many identical boxes as answers.
        for (int i = 0; i < c.answers.size(); ++i)
            expectedBoxes.add (folderBox);

        EXPECT_EQ (removal.run.boxMessages(), expectedBoxes);
    }
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: 040755 for a
// folder becomes 0755. If lstat fails the test is marked as failed and the zeroed structure gives
// 0.
mode_t modeOf (const juce::File& item)
{
    struct stat info
    {
    };

    EXPECT_EQ (::lstat (item.getFullPathName().toRawUTF8(), &info), 0) << item.getFullPathName();
    return info.st_mode & 07777;
}

// Unlike a folder of root's, a read-only folder that belongs to the user can be opened by its
// owner. The removal has to do that without a box, and add no more than the owner's write bit.
TEST (RemovingInstalledFiles, ReadOnlyRecordedFolderIsEmptiedGivingOnlyItsOwnerTheWritePermission)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the files to another user";

    for (const auto withOwnFile : {false, true})
    {
        SCOPED_TRACE (withOwnFile ? "with a read-only file of the user's own in it" : "only installed files");
        RemovalAsOrdinaryUser removal;
        const auto lockedFolder = removal.target.getChildFile ("locked");
        const auto ownFile = lockedFolder.getChildFile ("mine.txt");

        if (withOwnFile)
        {
            ASSERT_TRUE (ownFile.replaceWithText ("my own"));
            // The file was created by root after the fixture handed over the bundle, so it has to
            // be handed over separately.
            RemovalAsOrdinaryUser::giveToNobody (ownFile);
            ASSERT_EQ (::chmod (ownFile.getFullPathName().toRawUTF8(), 0444), 0);
        }

        // The file's own mode does not prevent its deletion; the missing write bit on the folder,
        // set in the next step, does.
        ASSERT_EQ (::chmod (lockedFolder.getChildFile ("b.txt").getFullPathName().toRawUTF8(), 0444), 0);
        ASSERT_EQ (::chmod (lockedFolder.getFullPathName().toRawUTF8(), 0555), 0);
        // Kept for comparison: the target was writable already, so its mode must come out
        // unchanged.
        const auto targetMode = modeOf (removal.target);

        auto result = false;
        {
            tovi::test::ScopedUnprivilegedUser user;

            if (! user.isActive())
                GTEST_SKIP() << "cannot act as an unprivileged user";

            result = removal.run.vst3().removeInstalledFiles();
        }

        EXPECT_TRUE (result);
        EXPECT_EQ (removal.run.boxMessages(), juce::StringArray());

        if (withOwnFile)
        {
            EXPECT_EQ (tovi::test::pathsBelow (removal.target),
                       juce::StringArray ({"locked", "locked/mine.txt"}));
            // 0555 with the owner's write bit 0200 added is 0755. The folder can be inspected
            // because the user's own file keeps it from being deleted.
            EXPECT_EQ (modeOf (lockedFolder), (mode_t) 0755) << "the owner's write bit only";
            EXPECT_EQ (modeOf (ownFile), (mode_t) 0444);
            EXPECT_EQ (modeOf (removal.target), targetMode);
        }
        else
        {
            EXPECT_FALSE (existsItself (removal.target));
        }
    }
}

//==============================================================================
TEST (ReplacingAnInstallation, DroppedFileThatCannotBeDeletedIsAskedAboutAndStaysRecorded)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the files to another user";

    struct Case
    {
        juce::StringArray answers;
        bool result;
    };

    // "Ignore" lets the installation succeed with the old file left behind, while the cancel makes
    // it fail. Both leave the same files and the same record, which the checks after the loop's
    // call rely on.
    const Case cases[] = {
        {{"Retry", "Ignore"}, true},
        {{"Cancel Installation"}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answers.joinIntoString (", "));
        RemovalAsOrdinaryUser removal;
        auto& run = removal.run;
        const auto lockedFolder = removal.target.getChildFile ("locked");
        // Root takes the folder back after the fixture gave it away, so the user can neither
        // delete in it nor change its mode.
        ASSERT_EQ (::lchown (lockedFolder.getFullPathName().toRawUTF8(), 0, 0), 0);

        // The new package drops "locked/b.txt", which the ordinary user cannot delete.
        run.restart (bundlePackage ({bundleFile ("a.txt", "new a"), bundleFile ("z.txt", "new z")}));
        // The new view was started while still root; only the installation itself runs as the
        // ordinary user.
        run.installation.presenter.answers = c.answers;

        auto result = ! c.result;
        {
            tovi::test::ScopedUnprivilegedUser user;

            if (! user.isActive())
                GTEST_SKIP() << "cannot act as an unprivileged user";

            result = run.vst3().installFromPackage();
        }

        EXPECT_EQ (result, c.result);

        juce::StringArray expectedBoxes;

        for (int i = 0; i < c.answers.size(); ++i)
            expectedBoxes.add ("An error has occurred: Please close all running applications. Could not "
                               "remove/replace the file:\n" +
                               lockedFolder.getChildFile ("b.txt").getFullPathName());

        EXPECT_EQ (run.boxMessages(), expectedBoxes);
        EXPECT_EQ (lockedFolder.getChildFile ("b.txt").loadFileAsString(), "x");
        // The new content is there even after the cancel, because dropped files are deleted after
        // the new ones have been written.
        EXPECT_EQ (removal.target.getChildFile ("a.txt").loadFileAsString(), "new a");

        // The file left behind stays recorded beside the new installation, for a later removal.
        const auto record = recordOf (run.vst3());
        ASSERT_TRUE (record.has_value());
        // The record joins both installations: the new package's three files and the old one that
        // could not be deleted.
        EXPECT_EQ (sorted (record->files), sorted ({removalBinaryPath, "a.txt", "z.txt", "locked/b.txt"}));
        // The folder is recorded along with the file, so that a later removal can delete it once
        // it is empty.
        EXPECT_TRUE (record->folders.contains ("locked"));
    }
}

//==============================================================================
TEST (ReplacingAnInstallation, FilesTheNewPackageDropsGoAndTheRecordIsTheNewInstallation)
{
    const auto oldPackage = bundlePackage (
        {bundleFile ("a.txt", "old a"), bundleFile ("b.txt", "old b"), bundleFile ("sub/c.txt", "old c"),
         bundleFile ("sub2/d.txt", "old d"), ZipItem::link ("VST3/Tovi3.vst3/cur", "a.txt")});
    const auto newPackage = bundlePackage (
        {bundleFile ("a.txt", "new a"), bundleFile ("sub2/d.txt", "new d"), bundleFile ("e.txt", "new e")});

    for (const auto withOwnFile : {false, true})
    {
        SCOPED_TRACE (withOwnFile ? "with a file of the user's own in a dropped folder"
                                  : "only installed files");
        InstallerTestRun run (RunKind::allUsers, oldPackage);
        ASSERT_TRUE (run.vst3().installFromPackage());
        const auto target = run.vst3().getTargetFolder();
        const auto t = target.getFullPathName();

        if (withOwnFile)
        {
            // Lies in a folder whose only installed file is dropped, so the folder has to survive
            // for the sake of this file.
            ASSERT_TRUE (target.getChildFile ("sub/mine.txt").replaceWithText ("mine"));
        }

        run.restart (newPackage);
        // Counted after the restart, so that lines written while the view starts are left out.
        const auto numLines = run.logLines().size();

        EXPECT_TRUE (run.vst3().installFromPackage());

        EXPECT_EQ (run.boxMessages(), juce::StringArray());
        juce::StringArray expectedPaths{
            "Contents", "Contents/x86_64-linux", removalBinaryPath, "a.txt", "e.txt", "sub2", "sub2/d.txt"};

        if (withOwnFile)
            expectedPaths.addArray ({"sub", "sub/mine.txt"});

        EXPECT_EQ (tovi::test::pathsBelow (target), sorted (expectedPaths));

        for (const auto& [path, text] :
             {std::pair{"a.txt", "new a"}, std::pair{"sub2/d.txt", "new d"}, std::pair{"e.txt", "new e"}})
            EXPECT_EQ (target.getChildFile (path).loadFileAsString(), text) << path;

        if (withOwnFile)
        {
            EXPECT_EQ (target.getChildFile ("sub/mine.txt").loadFileAsString(), "mine");
        }

        const auto lines = linesSince (run, numLines);

        // Checks that these lines are present but not their order. The last one depends on the
        // pass: sub is kept with the user's file in it and deleted without.
        for (const auto& line :
             {"Remove Single File: " + t + "/b.txt", "Remove Single File: " + t + "/sub/c.txt",
              "Remove Single File: " + t + "/cur",
              (withOwnFile ? "Keep File: " : "Delete Empty Folder ") + t + "/sub"})
            EXPECT_TRUE (lines.contains (line)) << line;

        const auto record = recordOf (run.vst3());
        ASSERT_TRUE (record.has_value());
        EXPECT_EQ (record->target, t);
        // sub is not recorded in either pass, even where it still exists: what is left in it
        // belongs to the user, not to the installation.
        EXPECT_EQ (sorted (record->folders), sorted ({"Contents", "Contents/x86_64-linux", "sub2"}));
        EXPECT_EQ (sorted (record->files), sorted ({removalBinaryPath, "a.txt", "sub2/d.txt", "e.txt"}));
        EXPECT_EQ (record->links, juce::StringArray());
    }
}

// Stops a replacement after its first file, when the disk holds a mix of both packages. The record
// must name enough by then for a removal to clear the target completely.
TEST (ReplacingAnInstallation, InterruptedReplacementStillRecordsTheOldFilesForRemoval)
{
    InstallerTestRun run (RunKind::allUsers, bundlePackage ({bundleFile ("dropped.txt", "old")}));
    ASSERT_TRUE (run.vst3().installFromPackage());
    const auto target = run.vst3().getTargetFolder();

    // Set after the first installation, so that only the second is cut short: the function returns
    // false once the count of files reaches 1.
    run.installation.environment.continueAfterFile = [] (int numFiles) { return numFiles < 1; };
    run.restart (bundlePackage ({bundleFile ("a.txt"), bundleFile ("b.txt")}));
    ASSERT_FALSE (run.vst3().installFromPackage());
    // Confirms the starting point: the run stopped before the dropped files were deleted, so the
    // old file is still there to be removed.
    ASSERT_TRUE (target.getChildFile ("dropped.txt").existsAsFile());

    EXPECT_TRUE (run.vst3().removeInstalledFiles());

    EXPECT_FALSE (existsItself (target)) << "no file of either installation is left behind";
    EXPECT_EQ (run.boxMessages(), juce::StringArray());
}

// Plants leftovers named after a process that cannot exist, next to similar items that must stay,
// and checks that both an installation and a removal clear exactly the leftovers.
TEST (InterruptedRuns, TheirTemporaryFilesGoWithTheNextInstallationOrRemovalOfTheTarget)
{
    // Process ids stay below the system's limit, so no process has this one.
    const auto ended = juce::String::toHexString (
        juce::File ("/proc/sys/kernel/pid_max").loadFileAsString().getLargeIntValue());
    // The names carry the process id in hexadecimal. A pid_max of 4194304 gives 400000 and so
    // ".Hall.tovi3.tmp-400000-0-5a" for an ended run; this test's own id stands for a writer still
    // at work.
    const auto running = juce::String::toHexString ((juce::int64)::getpid());

    // As a killed run leaves them: new files and a new link under the writers' own names.
    const juce::StringArray staleFiles{".Hall.tovi3.tmp-" + ended + "-0-5a",
                                       "Impulses/.Hall.tovi3.tmp-" + ended + "-1c-ffffffff",
                                       "Impulses/Room/.Small.tovi3.tmp-" + ended + "-2-0"};
    const auto staleLink = ".current.tmp-" + ended + "-3-7";

    // A running writer's work in progress, a name of another form and a folder stay.
    const juce::StringArray keptFiles{"Impulses/.Hall.tovi3.tmp-" + running + "-0-1",
                                      "Impulses/.Hall.tovi3.tmp-draft"};
    // The name has the full form and an ended process id, so being a folder is what saves it.
    const auto keptFolder = "Impulses/.Room.tmp-" + ended + "-4-0";

    struct Case
    {
        const char* name;
        bool removal, withKeptItems;
    };

    // The third case has nothing but installed files and leftovers, so the target itself must
    // disappear. The leftovers are not recorded and would otherwise keep it from becoming empty.
    const Case cases[] = {
        {"the next installation", false, true},
        {"the removal", true, true},
        {"the removal of what is left of an interrupted run alone", true, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstallerTestRun run (RunKind::allUsers, libraryPackage());
        auto& library = run.row ("ContentLibrary");
        ASSERT_TRUE (library.installFromPackage());
        const auto target = library.getTargetFolder();
        // Taken before anything is planted; after the next installation the target has to match it
        // again, apart from the kept items.
        const auto installed = tovi::test::pathsBelow (target);

        for (const auto& path : staleFiles)
            ASSERT_TRUE (target.getChildFile (path).replaceWithText ("half written"));

        // The link leads to the real Impulses folder, so clearing it has to delete the link and
        // leave the folder's content alone.
        ASSERT_TRUE (
            target.getChildFile ("Impulses").createSymbolicLink (target.getChildFile (staleLink), true));

        juce::StringArray kept;

        if (c.withKeptItems)
        {
            for (const auto& path : keptFiles)
                ASSERT_TRUE (target.getChildFile (path).replaceWithText ("not the installer's to delete"));

            ASSERT_TRUE (target.getChildFile (keptFolder).createDirectory().wasOk());
            kept.addArray (keptFiles);
            // Impulses is expected to stay because all the kept items lie in it.
            kept.addArray ({"Impulses", keptFolder});
        }

        // Starts the view again as a later run of the program would, so the row is fetched anew
        // and the earlier reference is not used after this.
        run.restart();
        auto& again = run.row ("ContentLibrary");

        if (c.removal)
        {
            ASSERT_TRUE (again.removeInstalledFiles());
            ASSERT_EQ (existsItself (target), c.withKeptItems);

            if (c.withKeptItems)
            {
                EXPECT_EQ (tovi::test::pathsBelow (target), sorted (kept));
            }
        }
        else
        {
            ASSERT_TRUE (again.installFromPackage());
            auto expected = installed;

            // Impulses is in both lists, and adding it twice would make the comparison fail.
            for (const auto& path : kept)
                expected.addIfNotAlreadyThere (path);

            EXPECT_EQ (tovi::test::pathsBelow (target), sorted (expected));

            for (const auto& path : staleFiles)
                EXPECT_TRUE (run.logLines().contains ("Remove Single File: " +
                                                      target.getChildFile (path).getFullPathName()))
                    << path;

            const auto record = recordOf (again);
            ASSERT_TRUE (record.has_value());

            // Leftovers must not slip into the new record as if they were installed items.
            for (const auto& path : record->getFilesAndLinks())
                EXPECT_FALSE (path.contains (".tmp-")) << path;
        }

        // Holds for all three cases. The check does not follow links, so a leftover link would be
        // noticed even if the folder it leads to is gone.
        for (const auto& path : staleFiles)
            EXPECT_FALSE (existsItself (target.getChildFile (path))) << path;

        EXPECT_FALSE (existsItself (target.getChildFile (staleLink)));

        EXPECT_EQ (run.boxMessages(), juce::StringArray());
    }
}

} // namespace
