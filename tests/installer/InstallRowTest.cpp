#include "InstallerTestRun.h"

#include "support/FileSizeLimit.h"
#include "support/UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
using tovi::test::InstallerTestRun;
using tovi::test::ZipItem;
using tovi::test::ZipItems;
using RunKind = InstallerEnvironment::RunKind;

const juce::String rowBundleFolder = "VST3/Tovi3.vst3/";
const juce::String rowBinaryPath = "Contents/x86_64-linux/Tovi3.so";
const juce::String oddName = "it's \"$HOME\" `date` a b";

ZipItems metadata()
{
    return tovi::test::toZipItems (
        tovi::test::without (tovi::test::soundPackage(), rowBundleFolder + rowBinaryPath));
}

juce::MemoryBlock rowBytesCounting (size_t size, int start)
{
    juce::MemoryBlock bytes (size);

    for (size_t i = 0; i < size; ++i)
        static_cast<juce::uint8*> (bytes.getData())[i] = (juce::uint8) ((i * 7 + (size_t) start) & 0xff);

    return bytes;
}

juce::MemoryBlock textBytes (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

ZipItems with (ZipItems items, const ZipItems& more)
{
    items.insert (items.end(), more.begin(), more.end());
    return items;
}

// A package whose VST3 bundle holds every kind of entry, and where each lands below the target.
struct Placed
{
    ZipItem item;
    juce::String path;
};

std::vector<Placed> bundleEntries()
{
    return {
        {ZipItem::folder (rowBundleFolder), {}},
        {ZipItem::file (rowBundleFolder + "/moduleinfo.json", "{}"), "moduleinfo.json"},
        {ZipItem::file (rowBundleFolder + rowBinaryPath, rowBytesCounting (70000, 1)), rowBinaryPath},
        {ZipItem::folder (rowBundleFolder + "Contents/Resources/"), "Contents/Resources"},
        {ZipItem::file (rowBundleFolder + "Contents/Resources/empty.txt", "", false),
         "Contents/Resources/empty.txt"},
        {ZipItem::file (rowBundleFolder + "Contents/Resources/" + oddName + ".txt", "stored text", false),
         "Contents/Resources/" + oddName + ".txt"},
        {ZipItem::folder (rowBundleFolder + "Contents/Resources/Presets/"), "Contents/Resources/Presets"},
        {ZipItem::link (rowBundleFolder + "Contents/Resources/current", "Presets"),
         "Contents/Resources/current"},
        {ZipItem::link (rowBundleFolder + "Contents/lib", "x86_64-linux/Tovi3.so"), "Contents/lib"},
    };
}

ZipItems bundlePackage()
{
    auto items = metadata();

    for (const auto& placed : bundleEntries())
        items.push_back (placed.item);

    return items;
}

// The bundle of the sound package: only the binary.
ZipItems minimalPackage (const juce::MemoryBlock& binary = textBytes ("vst3 plug-in"))
{
    return with (metadata(), {ZipItem::file (rowBundleFolder + rowBinaryPath, binary)});
}

juce::StringArray recordedPaths (const juce::XmlElement& record, const juce::String& tag)
{
    juce::StringArray paths;

    for (auto* item : record.getChildWithTagNameIterator (tag))
        paths.add (item->getStringAttribute ("path"));

    paths.sort (false);
    return paths;
}

juce::StringArray rowSorted (juce::StringArray paths)
{
    paths.sort (false);
    return paths;
}

juce::StringArray settingsKeys (const juce::File& settingsFile, const juce::String& expectedValue)
{
    juce::StringArray keys;

    if (const auto xml = juce::XmlDocument::parse (settingsFile))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            keys.add (value->getStringAttribute ("name") +
                      (value->getStringAttribute ("val") == expectedValue ? "" : " (other value)"));

    return keys;
}

TEST (InstallingARow, FreshInstallPutsEachEntryAtItsPlaceAndRecordsExactlyWhatItWrote)
{
    for (const auto runKind : {RunKind::allUsers, RunKind::currentUser})
    {
        SCOPED_TRACE (runKind == RunKind::allUsers ? "for all users" : "for the current user");
        InstallerTestRun run (runKind, bundlePackage());
        auto& row = run.vst3();
        const auto chosen = row.getChosenFolder().getChildFile (oddName);
        run.choose (chosen);
        const auto target = chosen.getChildFile ("Tovi3.vst3");

        ASSERT_TRUE (row.installFromPackage());

        EXPECT_EQ (run.boxMessages(), juce::StringArray());
        EXPECT_EQ (row.statusText, "finished");
        EXPECT_FALSE (row.finishedWithErrors);

        juce::StringArray folders, files, links;

        for (const auto& [item, path] : bundleEntries())
        {
            if (path.isEmpty())
                continue;

            const auto placed = target.getChildFile (path);

            switch (item.kind)
            {
                case ZipItem::Kind::folder:
                    folders.add (path);
                    EXPECT_TRUE (placed.isDirectory()) << path;
                    EXPECT_EQ (tovi::test::permissionsOf (placed), tovi::test::lessUmask (0755)) << path;
                    break;

                case ZipItem::Kind::link:
                    links.add (path);
                    EXPECT_EQ (tovi::test::linkTextOf (placed), item.data.toString()) << path;
                    break;

                case ZipItem::Kind::file:
                    files.add (path);
                    EXPECT_TRUE (placed.existsAsFile()) << path;
                    EXPECT_EQ (tovi::test::contentOf (placed), tovi::test::bytesOf (item.data)) << path;
                    EXPECT_EQ (tovi::test::permissionsOf (placed), path == rowBinaryPath
                                                                       ? tovi::test::lessUmask (0644) | 0111
                                                                       : tovi::test::lessUmask (0644))
                        << path;
                    break;
            }
        }

        // Folders that only hold entries are made too.
        folders.addArray ({"Contents", "Contents/x86_64-linux"});

        juce::StringArray everything (folders);
        everything.addArray (files);
        everything.addArray (links);
        EXPECT_EQ (tovi::test::pathsBelow (target), rowSorted (everything))
            << "nothing else is left in the bundle";
        EXPECT_EQ (tovi::test::permissionsOf (chosen), tovi::test::lessUmask (0755));

        const auto lines = run.logLines();
        EXPECT_TRUE (lines.contains ("Create Path: " + chosen.getFullPathName()));
        EXPECT_TRUE (lines.contains ("Create File: " + target.getFullPathName()));

        const auto record = juce::XmlDocument::parse (row.getInstallRecordFile());
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (row.getInstallRecordFile().getFileName(), "Tovi3_VST3_64.installed");
        EXPECT_EQ (row.getInstallRecordFile().getParentDirectory(),
                   run.installation.getSettingsFile (runKind == RunKind::allUsers).getParentDirectory());
        EXPECT_EQ (record->getStringAttribute ("target"), target.getFullPathName());
        EXPECT_EQ (recordedPaths (*record, "FOLDER"), rowSorted (folders));
        EXPECT_EQ (recordedPaths (*record, "FILE"), rowSorted (files));
        EXPECT_EQ (recordedPaths (*record, "LINK"), rowSorted (links));

        EXPECT_EQ (settingsKeys (run.installation.getSettingsFile (runKind == RunKind::allUsers),
                                 chosen.getFullPathName()),
                   juce::StringArray ({"InstallLocation_Tovi3_VST3_64", "InstallLocation_VST3_64"}));
    }
}

TEST (InstallingARow, RowThatMustNotWriteLeavesTheDiskAsItWas)
{
    struct Case
    {
        const char* name;
        ZipItems hostile;
        bool switchedOff;
        juce::String refusedEntry; ///< empty: the row is switched off and answers true silently
    };

    const auto link = [] (const juce::String& path, const juce::String& text)
    { return ZipItem::link (rowBundleFolder + path, text); };
    const auto file = [] (const juce::String& path) { return ZipItem::file (rowBundleFolder + path, "x"); };

    const Case cases[] = {
        {"switched off", {}, true, {}},
        {"parent components", {file ("../../x")}, false, rowBundleFolder + "../../x"},
        {"absolute after a doubled separator", {file ("//etc/x")}, false, rowBundleFolder + "//etc/x"},
        {"home folder", {file ("~root/x")}, false, rowBundleFolder + "~root/x"},
        {"backslashes", {file ("a\\..\\b")}, false, rowBundleFolder + "a\\..\\b"},
        {"current folder component", {file ("./x")}, false, rowBundleFolder + "./x"},
        {"control character", {file ("a\nb")}, false, rowBundleFolder + "a\nb"},
        {"link to /etc and an entry through it",
         {link ("Contents/l", "/etc"), file ("Contents/l/passwd")},
         false,
         rowBundleFolder + "Contents/l"},
        {"link above the target and an entry through it",
         {link ("Contents/l", "../../.."), file ("Contents/l/x")},
         false,
         rowBundleFolder + "Contents/l"},
        {"entry below a link inside the bundle",
         {link ("Contents/lib", "x86_64-linux"), file ("Contents/lib/x")},
         false,
         rowBundleFolder + "Contents/lib/x"},
        {"link that leaves through another link",
         {link ("Contents/up", ".."), link ("Contents/a", "up/../x")},
         false,
         rowBundleFolder + "Contents/a"},
        {"the same file twice",
         {file ("Contents/twice"), ZipItem::file (rowBundleFolder + "Contents/twice", "y")},
         false,
         rowBundleFolder + "Contents/twice"},
        {"the same place once more after a doubled separator",
         {file ("Contents/twice"), file ("Contents//twice")},
         false,
         rowBundleFolder + "Contents//twice"},
        {"a folder and a file of one name",
         {ZipItem::folder (rowBundleFolder + "Contents/twice/"), file ("Contents/twice")},
         false,
         rowBundleFolder + "Contents/twice"},
        {"a link and a file of one name",
         {link ("Contents/twice", "x86_64-linux"), file ("Contents/twice")},
         false,
         rowBundleFolder + "Contents/twice"},
        {"a file where other entries need a folder",
         {file ("Contents/twice"), file ("Contents/twice/x")},
         false,
         rowBundleFolder + "Contents/twice"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstallerTestRun run (RunKind::allUsers, with (minimalPackage(), c.hostile));
        auto& row = run.vst3();
        row.enableToggle.setToggleState (! c.switchedOff, juce::dontSendNotification);
        run.choose (row.getChosenFolder().getChildFile ("new"));

        const auto before = tovi::test::wholeDisk (run.installation);
        const auto log = run.logLines();

        EXPECT_EQ (row.installFromPackage(), c.switchedOff);

        EXPECT_EQ (run.boxMessages(), c.switchedOff
                                          ? juce::StringArray()
                                          : juce::StringArray ("Internal Error: Please contact support: "
                                                               "Error Number: 70411\n" +
                                                               c.refusedEntry));
        EXPECT_EQ (tovi::test::wholeDisk (run.installation), before);
        EXPECT_EQ (run.logLines(), log);
        EXPECT_EQ (row.statusText, "");
    }
}

TEST (InstallingARow, LinkOnTheDiskNeverLeadsAWriteElsewhere)
{
    // What a user could plant in the home folder before a run for all users writes there.
    for (const juce::String planted : {"", "Contents"})
    {
        SCOPED_TRACE ("a link at the bundle's '" + planted + "'");
        InstallerTestRun run (RunKind::allUsers, minimalPackage());
        const auto outside = run.installation.root.getChildFile ("etc");
        ASSERT_TRUE (outside.getChildFile ("x86_64-linux").createDirectory().wasOk());
        const auto chosen = run.installation.home.getChildFile ("plugins");
        const auto target = chosen.getChildFile ("Tovi3.vst3");
        const auto link = planted.isEmpty() ? target : target.getChildFile (planted);
        ASSERT_TRUE (link.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (outside.createSymbolicLink (link, true));
        run.choose (chosen);
        const auto outsideBefore = tovi::test::listingOf (outside);

        EXPECT_TRUE (run.vst3().installFromPackage());

        EXPECT_EQ (tovi::test::listingOf (outside), outsideBefore);
        EXPECT_EQ (run.vst3().statusText, "finished with errors");
        ASSERT_EQ (run.boxMessages().size(), 1);
        EXPECT_TRUE (run.boxMessages()[0].startsWith (
            "Error: Could not create:\n" + target.getFullPathName() + "\nCould not create:\n" +
            target.getChildFile (rowBinaryPath).getFullPathName() + "\n"))
            << run.boxMessages()[0];
    }
}

TEST (InstallingARow, BundleNameOfTwoCharactersIsAnInternalError)
{
    struct ShortNamedRow final : public MainContentComponent::PluginLocationInstaller
    {
        using MainContentComponent::PluginLocationInstaller::PluginLocationInstaller;

        juce::String getFormatName() const override { return "VST3"; }
        bool is64Bit() const override { return true; }
        juce::String findInstallFolder() override { return {}; }
        juce::String getBundleName() const override { return "ab"; }
    };

    InstallerTestRun run (RunKind::allUsers, minimalPackage());
    ShortNamedRow row (*run.view);
    row.folderChooser.setCurrentFile (run.vst3().getChosenFolder(), false, juce::dontSendNotification);
    const auto before = tovi::test::wholeDisk (run.installation);

    EXPECT_FALSE (row.installFromPackage());

    EXPECT_EQ (run.boxMessages(),
               juce::StringArray ("Internal Error: Please contact support: Error Number: 954256\nab"));
    EXPECT_EQ (tovi::test::wholeDisk (run.installation), before);
}

TEST (InstallingARow, DamagedEntryOrFullDiskKeepsTheOldFileAndReportsTheError)
{
    struct Case
    {
        const char* name;
        std::function<void (ZipItem&)> damage;
        rlim_t fileSizeLimit; ///< 0: none
        juce::String reason;
    };

    const Case cases[] = {
        {"bytes that do not match their CRC-32",
         [] (ZipItem& item) { item.statedCrc = tovi::test::crc32Of (item.data) ^ 0x10u; }, 0,
         "damaged package entry"},
        {"deflated data cut short", [] (ZipItem& item) { item.cutShortBy = 100; }, 0,
         "damaged package entry"},
        {"stored data cut short",
         [] (ZipItem& item)
         {
             item.deflate = false;
             item.cutShortBy = 100;
         },
         0, "damaged package entry"},
        {"full disk", [] (ZipItem&) {}, 4096, std::strerror (EFBIG)},
    };

    const auto oldBinary = rowBytesCounting (5000, 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InstallerTestRun run (RunKind::allUsers, minimalPackage (oldBinary));
        const auto chosen = run.vst3().getChosenFolder();
        const auto target = chosen.getChildFile ("Tovi3.vst3");
        ASSERT_TRUE (run.vst3().installFromPackage());
        const auto installed = tovi::test::listingOf (target);

        auto package = minimalPackage (rowBytesCounting (65536, 5));
        c.damage (package.back());
        run.restart (package);
        run.choose (chosen);

        auto result = false;
        {
            std::optional<tovi::test::ScopedFileSizeLimit> limit;

            if (c.fileSizeLimit > 0)
                limit.emplace (c.fileSizeLimit);

            result = run.vst3().installFromPackage();
        }

        EXPECT_TRUE (result) << "the row goes on";
        EXPECT_EQ (run.vst3().statusText, "finished with errors");
        EXPECT_TRUE (run.vst3().finishedWithErrors);
        EXPECT_EQ (run.boxMessages(),
                   juce::StringArray (
                       "Error: Could not create:\n" + target.getFullPathName() + "\nCould not create:\n" +
                       target.getChildFile (rowBinaryPath).getFullPathName() + "\n" + c.reason));
        EXPECT_EQ (tovi::test::contentOf (target.getChildFile (rowBinaryPath)),
                   tovi::test::bytesOf (oldBinary));
        EXPECT_EQ (tovi::test::listingOf (target), installed) << "no temporary file is left";
    }
}

TEST (InstallingARow, ReplacingLeavesEveryFileOldOrNewWhereverItStops)
{
    const juce::StringArray names{"a.txt", "b.bin", "c/d.txt", "e.txt"};

    const auto package = [&names] (const juce::String& version)
    {
        auto items = minimalPackage();

        for (int i = 0; i < names.size(); ++i)
            items.push_back (ZipItem::file (
                rowBundleFolder + names[i],
                juce::String::repeatedString (version + juce::String (i), 500 * (i + 1)), i % 2 == 0));

        return items;
    };

    const auto oldPackage = package ("old"), newPackage = package ("newer");

    // 0: not stopped; else the number of files after which the run ends.
    for (int stopAfter = 0; stopAfter <= names.size(); ++stopAfter)
    {
        SCOPED_TRACE ("stopped after " + juce::String (stopAfter));
        InstallerTestRun run (RunKind::allUsers, oldPackage);
        const auto chosen = run.vst3().getChosenFolder();
        const auto target = chosen.getChildFile ("Tovi3.vst3");
        ASSERT_TRUE (run.vst3().installFromPackage());
        const auto installed = tovi::test::pathsBelow (target);

        run.installation.environment.continueAfterFile = [stopAfter] (int numFiles)
        { return stopAfter == 0 || numFiles < stopAfter; };
        run.restart (newPackage);
        run.choose (chosen);

        EXPECT_EQ (run.vst3().installFromPackage(), stopAfter == 0);

        // The binary is the first file of the bundle; the others follow it in archive order.
        const auto numNew = stopAfter == 0 ? names.size() + 1 : stopAfter;

        for (int i = 0; i < names.size(); ++i)
        {
            const auto index = oldPackage.size() - (size_t) names.size() + (size_t) i;
            const auto& expected = (i + 1 < numNew ? newPackage : oldPackage)[index];
            EXPECT_EQ (tovi::test::contentOf (target.getChildFile (names[i])),
                       tovi::test::bytesOf (expected.data))
                << names[i];
        }

        EXPECT_EQ (tovi::test::pathsBelow (target), installed) << "no temporary file is left";
    }
}

TEST (InstallingARow, EntryThatCannotBeOpenedIsReportedAndTheOthersAreWritten)
{
    auto unreadable = ZipItem::file (rowBundleFolder + "b.txt", "b");
    unreadable.withoutLocalHeader = true;
    InstallerTestRun run (RunKind::currentUser,
                          with (minimalPackage(), {ZipItem::file (rowBundleFolder + "a.txt", "a"), unreadable,
                                                   ZipItem::file (rowBundleFolder + "c.txt", "c")}));
    const auto target = run.vst3().getTargetFolder();

    EXPECT_TRUE (run.vst3().installFromPackage());

    EXPECT_EQ (run.boxMessages(),
               juce::StringArray ("Internal Error: Please contact support: Error Number: 553565732"));
    EXPECT_EQ (run.vst3().statusText, "finished");
    EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "a");
    EXPECT_EQ (target.getChildFile ("c.txt").loadFileAsString(), "c");
    EXPECT_FALSE (target.getChildFile ("b.txt").exists());

    const auto record = juce::XmlDocument::parse (run.vst3().getInstallRecordFile());
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (recordedPaths (*record, "FILE"), rowSorted ({rowBinaryPath, "a.txt", "c.txt"}));
}

TEST (InstallingARow, FolderThatCannotBeCreatedOffersRetryIgnoreAndCancel)
{
    struct Case
    {
        juce::StringArray answers;
        bool result;
        int numFolderBoxes;
        bool errorBox;
    };

    const Case cases[] = {
        {{"Retry", "Cancel Installation"}, false, 2, false},
        {{"Cancel Installation"}, false, 1, false},
        {{"Ignore", "Ignore"}, true, 2, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answers.joinIntoString (", "));
        InstallerTestRun run (RunKind::allUsers, minimalPackage());
        const auto locked = run.installation.root.getChildFile ("locked");
        const auto chosen = locked.getChildFile ("Kelvarn");
        const auto target = chosen.getChildFile ("Tovi3.vst3");
        ASSERT_TRUE (locked.createDirectory().wasOk());
        ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);
        run.choose (chosen);

        // The other user may write the installer's settings, so that only the chosen folder fails.
        const auto settingsFolder = run.installation.getSettingsFile (true).getParentDirectory();
        ASSERT_TRUE (settingsFolder.createDirectory().wasOk());
        ASSERT_EQ (::chmod (settingsFolder.getFullPathName().toRawUTF8(), 0777), 0);
        tovi::test::ScopedUnprivilegedUser::makeReachable (settingsFolder);
        tovi::test::ScopedUnprivilegedUser::makeReachable (locked);
        tovi::test::ScopedUnprivilegedUser::makeReachable (run.installation.home);
        run.installation.presenter.answers = c.answers;

        auto result = ! c.result;
        {
            tovi::test::ScopedUnprivilegedUser user;

            if (! user.isActive())
                GTEST_SKIP() << "cannot act as an unprivileged user";

            result = run.vst3().installFromPackage();
        }

        EXPECT_EQ (result, c.result);

        const auto folderBox = [] (const juce::File& folder)
        {
            return "An error has occurred: Please close all running applications. Could not create the "
                   "directory:\n" +
                   folder.getFullPathName() + "\n" + juce::String (std::strerror (EACCES));
        };

        juce::StringArray expected;

        for (int i = 0; i < c.numFolderBoxes; ++i)
            expected.add (folderBox (c.errorBox && i == 1 ? target : chosen));

        if (c.errorBox)
            expected.add ("Error: Could not create:\n" + target.getFullPathName() + "\nCould not create:\n" +
                          target.getChildFile (rowBinaryPath).getFullPathName() + "\n" +
                          juce::String (std::strerror (ENOENT)));

        EXPECT_EQ (run.boxMessages(), expected);
        EXPECT_EQ (run.vst3().statusText, c.result ? "finished with errors" : "");
        EXPECT_FALSE (chosen.exists());

        for (const auto& box : run.installation.presenter.boxes)
        {
            if (box.title == "An error has occurred")
            {
                EXPECT_EQ (box.icon, juce::MessageBoxIconType::QuestionIcon);
                EXPECT_EQ (box.buttons, juce::StringArray ({"Retry", "Ignore", "Cancel Installation"}));
            }
        }
    }
}

} // namespace
