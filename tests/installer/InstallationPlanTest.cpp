/*
 * Checks how an installation is planned and how that plan is put into words. The
 * InstallationReport tests pass hand-written figures and lists to the text functions. The
 * InstallationPlan tests start a view on a test installation, and those that call planInstallation
 * do so through PlannedRun, which puts FakeVolumes into the environment and then restarts the
 * view. Rows come from the current view, so they have to be fetched again after a restart. Plans
 * are compared in exact bytes, report lines only in rounded megabytes or gigabytes.
 */
#include "FakeVolumes.h"
#include "InstallerTestRun.h"

#include <gtest/gtest.h>

namespace InstallationReport
{
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VolumeSpace. It only shapes the text of a failed comparison.
void PrintTo (const VolumeSpace& space, std::ostream* stream)
{
    *stream << "{required " << space.required << ", free " << space.free << "}";
}
} // namespace InstallationReport

namespace
{
using tovi::test::FakeVolumes;
using tovi::test::InstallerTestRun;
using tovi::test::ZipItem;
using tovi::test::ZipItems;
using RunKind = InstallerEnvironment::RunKind;
using InstallationReport::SpaceFigures;
using InstallationReport::VolumeSpace;

// 10 * 1024 * 1024 bytes, the amount by which a planned free figure lies below what the volume has
// available.
constexpr juce::int64 mebibytes10 = 10485760;

// The content depends on the size alone, so two calls with one size give equal bytes. The term i /
// 251 shifts the pattern by one every 251 bytes, which keeps it from repeating every 256: byte 251
// is (3263 + 1) & 0xff = 192, not 191. Size 0 gives an empty block.
juce::MemoryBlock bytesOfSize (size_t size)
{
    juce::MemoryBlock bytes (size);

    for (size_t i = 0; i < size; ++i)
        static_cast<juce::uint8*> (bytes.getData())[i] = (juce::uint8) ((i * 13 + i / 251) & 0xff);

    return bytes;
}

ZipItem fileOfSize (const juce::String& name, size_t size, bool deflate = true)
{
    return ZipItem::file (name, bytesOfSize (size), deflate);
}

// Keeps the order of the files, so comparisons against it also check the order in which paths were
// recorded or listed.
juce::StringArray pathsOf (std::initializer_list<juce::File> files)
{
    juce::StringArray paths;

    for (const auto& file : files)
        paths.add (file.getFullPathName());

    return paths;
}

// Holds both kinds of result of planInstallation: the figures it returns and the three lists it
// fills through reference arguments.
struct Plan
{
    juce::StringArray foldersToCreate, targetsToCreate, targetsToReplace;
    SpaceFigures figures;
};

// Starts from empty lists on each call, so nothing from an earlier plan can show up in the result.
// With install false it plans an uninstallation.
Plan plan (MainContentComponent& view, bool install)
{
    Plan result;
    result.figures = view.planInstallation (install, result.foldersToCreate, result.targetsToCreate,
                                            result.targetsToReplace);
    return result;
}

// A run whose volumes the test lays out before the view starts.
struct PlannedRun
{
    // The order matters: layout needs the root folder, which exists only once run is built, and
    // the view started by that first construction does not have the fake volumes yet. The restart
    // replaces it by one started with them. As layout is a plain function pointer, only lambdas
    // without captures can be passed.
    PlannedRun (const ZipItems& package,
                std::map<juce::File, FakeVolumes::Volume> (*layout) (const juce::File&))
        : run (RunKind::allUsers, package)
        , volumes (std::make_shared<FakeVolumes>())
    {
        volumes->volumes = layout (run.installation.root);
        run.installation.environment.volumes = volumes;
        run.restart (package);
    }

    // Switches the named rows on and all others off, so that the others add nothing to the
    // figures. No listener is told, so a test sees just the toggle states and no reaction to a
    // click.
    void switchOnly (const juce::StringArray& formatNames) const
    {
        for (auto* row : run.view->getInstallers())
            row->enableToggle.setToggleState (formatNames.contains (row->getFormatName()),
                                              juce::dontSendNotification);
    }

    // The false keeps the folder out of the chooser's list of recently used files. As no
    // notification is sent, the plan has to read the folder from the chooser itself.
    static void choose (MainContentComponent::PluginLocationInstaller& row, const juce::File& folder)
    {
        row.folderChooser.setCurrentFile (folder, false, juce::dontSendNotification);
    }

    // Declared before volumes because members are built in this order, and the constructor body
    // uses both.
    InstallerTestRun run;
    // Shared with the environment of the installation, so a test can clear and read measuredAt and
    // namedAt here while the view uses the same object.
    std::shared_ptr<FakeVolumes> volumes;
};

//==============================================================================
TEST (InstallationReport, SpaceLineShowsRoundedUpMegabytesGigabytesAndTheShortFlag)
{
    struct Case
    {
        juce::int64 required, free;
        const char* line;
        bool short_;
    };

    // The expected numbers fit adding 999999 and dividing by 1000000 towards zero: 999000001 gives
    // 1000, shown as 1.00 GB, while -1999998 gives 0 and -1999999 gives -1. The warning compares
    // these rounded megabytes, not bytes. So 1500000000 needed with 1499000001 free is 1500
    // against 1500 and no warning, while 1500000001 with 1500000000 free is 1501 against 1500 and
    // warns, though both print as 1.50 GB.
    const Case cases[] = {
        {999000000, 5000000000, "Required additional space on 'v': 999 MB   Free space on disk: 5.00 GB\n",
         false},
        {999000001, 5000000000, "Required additional space on 'v': 1.00 GB   Free space on disk: 5.00 GB\n",
         false},
        {1500000000, 5000000000, "Required additional space on 'v': 1.50 GB   Free space on disk: 5.00 GB\n",
         false},
        {1500000000, 1499000001, "Required additional space on 'v': 1.50 GB   Free space on disk: 1.50 GB\n",
         false},
        {1500000001, 1500000000,
         "Warning!:Required additional space on 'v': 1.50 GB   Free space on disk: 1.50 GB\n", true},
        {1, 0, "Warning!:Required additional space on 'v': 1 MB   Free space on disk: 0 MB\n", true},
        {2000000, 1000001, "Required additional space on 'v': 2 MB   Free space on disk: 2 MB\n", false},
        {0, 0, "Required additional space on 'v': 0 MB   Free space on disk: 0 MB\n", false},
        {-1999998, 0, "Required additional space on 'v': 0 MB   Free space on disk: 0 MB\n", false},
        {-1999999, 0, "Freed hard disk space on 'v': -1 MB\n", false},
        {-5000000000, 0, "Freed hard disk space on 'v': -4999 MB\n", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.required) + " of " + juce::String (c.free));
        const auto report = InstallationReport::getSpaceReport ({{"v", {c.required, c.free}}});
        EXPECT_EQ (report.text, c.line);
        EXPECT_EQ (report.isShortOfSpace, c.short_);
    }
}

TEST (InstallationReport, VolumesFollowInAscendingNameOrderEachWarningBeforeItsOwnLine)
{
    // Given out of order on purpose. The order is case-sensitive, so "/Media" comes before
    // "/media/a", and the empty name comes first.
    const SpaceFigures figures{{"/media/b", {5000000, 1000000}},
                               {"/media/a", {-3000000, 0}},
                               {"", {1000000, 2000000}},
                               {"/Media", {1000000, 2000000}}};

    const auto report = InstallationReport::getSpaceReport (figures);

    EXPECT_EQ (report.text,
               "Required additional space on '': 1 MB   Free space on disk: 2 MB\n"
               "Required additional space on '/Media': 1 MB   Free space on disk: 2 MB\n"
               "Freed hard disk space on '/media/a': -2 MB\n"
               "Warning!:Required additional space on '/media/b': 5 MB   Free space on disk: 1 MB\n");
    // One short volume among the four is enough to set the flag for the whole report.
    EXPECT_TRUE (report.isShortOfSpace);
    EXPECT_EQ (InstallationReport::getSpaceReport ({}).text, "");
}

TEST (InstallationReport, ListingHasABlockPerNonEmptyListEachEndingWithAnEmptyLine)
{
    struct Case
    {
        juce::StringArray folders, creates, replaces;
        const char* text;
    };

    const Case cases[] = {
        {{}, {}, {}, ""},
        {{"/a"}, {}, {}, "The following directories will be created:\n/a\n\n"},
        {{}, {"/a/T.vst3", "/b/T.vst"}, {}, "The following files will be created:\n/a/T.vst3\n/b/T.vst\n\n"},
        {{}, {}, {"/c/L"}, "The following files will be replaced:\n/c/L\n\n"},
        {{"/a"},
         {"/a/T.vst3"},
         {"/c/L"},
         "The following directories will be created:\n/a\n\n"
         "The following files will be created:\n/a/T.vst3\n\n"
         "The following files will be replaced:\n/c/L\n\n"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (InstallationReport::getListingText (c.folders, c.creates, c.replaces), c.text);

    // Each entry is ended by a line break rather than separated by one, so an empty list gives no
    // text and an empty entry gives a blank line.
    EXPECT_EQ (InstallationReport::joinLines ({}), "");
    EXPECT_EQ (InstallationReport::joinLines ({"a", "", "b"}), "a\n\nb\n");
}

//==============================================================================
TEST (InstallationPlan, PackageBytesCountEveryFileOfTheRowButNoLinkOrFolder)
{
    // The folder named Tovi3.vst3.old begins with the name of the bundle, so its 777 bytes would
    // be counted if paths were compared as bare prefixes without the slash. The stored file counts
    // just like the deflated ones, and the empty file adds 0.
    const auto package = tovi::test::packageWith ({
        ZipItem::folder ("VST3/Tovi3.vst3/"),
        fileOfSize ("VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so", 200000),
        fileOfSize ("VST3/Tovi3.vst3/Contents/Resources/stored.bin", 3001, false),
        fileOfSize ("VST3/Tovi3.vst3/Contents/Resources/empty.txt", 0),
        ZipItem::link ("VST3/Tovi3.vst3/Contents/lib", "x86_64-linux/Tovi3.so"),
        fileOfSize ("VST3/Tovi3.vst3.old/not-in-the-bundle", 777),
        fileOfSize ("VST/Tovi3.vst/Contents/x86_64-linux/Tovi3.so", 5),
    });

    InstallerTestRun run (RunKind::allUsers, package);

    EXPECT_EQ (run.vst3().getPackageBytes(), 200000 + 3001);
    EXPECT_EQ (run.row ("VST").getPackageBytes(), 5);

    // A row that is switched off counts as 0 bytes, whatever the package holds for it.
    run.vst3().enableToggle.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (run.vst3().getPackageBytes(), 0);
}

TEST (InstallationPlan, ListsWhatIsCreatedAndReplacedAndSumsTheBytesPerVolume)
{
    // Only Hall.tovi3 adds to the size, so the row needs exactly impulseSize bytes.
    const auto library = [] (size_t impulseSize)
    {
        return ZipItems{ZipItem::folder ("ContentLibrary/Impulses/"),
                        fileOfSize ("ContentLibrary/Impulses/Hall.tovi3", impulseSize),
                        ZipItem::link ("ContentLibrary/current", "Impulses")};
    };

    const auto oldPackage = tovi::test::packageWith ({
        fileOfSize ("VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so", 10),
        fileOfSize ("VST/Tovi3.vst/Contents/x86_64-linux/Tovi3.so", 3000),
        fileOfSize ("VST/Tovi3.vst/Contents/Resources/old.txt", 500),
    });

    auto newPackage = tovi::test::packageWith ({
        fileOfSize ("VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so", 70000),
        fileOfSize ("VST/Tovi3.vst/Contents/x86_64-linux/Tovi3.so", 1234),
    });

    for (const auto& item : library (5000))
        newPackage.push_back (item);

    PlannedRun planned (oldPackage,
                        [] (const juce::File& root)
                        {
                            return std::map<juce::File, FakeVolumes::Volume>{
                                {root, {"/", 5000000000}},
                                {root.getChildFile ("other"), {"/other", 2000000000}}};
                        });
    auto& run = planned.run;
    const auto root = run.installation.root;

    // The old VST bundle, with links to a big file and to a folder of big files outside, which its
    // size must not include.
    auto& vst = run.row ("VST");
    ASSERT_TRUE (vst.installFromPackage());
    // A copy that outlives the row: the restart below replaces the view, after which vst must not
    // be used.
    const auto vstTarget = vst.getTargetFolder();

    // Each file has 4000000 bytes. Following the two links would count 8000000 more as freed and
    // turn the figure for "/" strongly negative.
    for (const auto& name : {"big", "bigFolder/big"})
    {
        ASSERT_TRUE (root.getChildFile (name).getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (root.getChildFile (name).replaceWithData (bytesOfSize (4000000).getData(), 4000000));
    }

    // In JUCE the file the method is called on is what the link points to, and the argument is the
    // link that is made.
    ASSERT_TRUE (root.getChildFile ("big").createSymbolicLink (vstTarget.getChildFile ("big"), true));
    ASSERT_TRUE (
        root.getChildFile ("bigFolder").createSymbolicLink (vstTarget.getChildFile ("linked"), true));

    run.restart (newPackage);
    // Only "other" exists, not "other/new", so the search upwards from the chosen folder has to
    // pass two missing levels before it finds a place to name and measure.
    ASSERT_TRUE (root.getChildFile ("other").createDirectory().wasOk());
    // This path exists, but not as a folder. The expectations below have it named and measured
    // directly and still listed among the folders to create.
    ASSERT_TRUE (root.getChildFile ("afile").replaceWithText ("a file where a folder is chosen"));

    const auto vst3Chosen = root.getChildFile ("other/new/deeper");
    PlannedRun::choose (run.vst3(), vst3Chosen);
    PlannedRun::choose (run.row ("ContentLibrary"), root.getChildFile ("afile"));
    // Starting the view and installing may have asked the volumes already. Clearing both records
    // leaves just the requests of the plan below.
    planned.volumes->measuredAt.clear();
    planned.volumes->namedAt.clear();

    const auto result = plan (*run.view, true);

    // Each volume is named through the nearest folder up from the target that exists.
    EXPECT_EQ (planned.volumes->namedAt,
               pathsOf ({root.getChildFile ("afile"), vstTarget, root.getChildFile ("other")}));

    // Just the chosen folder is listed, without its missing parent "other/new". The VST row adds
    // no entry, as its bundle is already in place.
    EXPECT_EQ (result.foldersToCreate, pathsOf ({root.getChildFile ("afile"), vst3Chosen}));
    EXPECT_EQ (result.targetsToCreate,
               pathsOf ({root.getChildFile ("afile/Library.Tovi3"), vst3Chosen.getChildFile ("Tovi3.vst3")}));
    EXPECT_EQ (result.targetsToReplace, juce::StringArray (vstTarget.getFullPathName()));

    // The library row and the VST row share the root volume; the free figures are measured once
    // per volume, at the nearest existing folder.
    EXPECT_EQ (result.figures, (SpaceFigures{{"/", {5000 + 1234 - (3000 + 500), 5000000000 - mebibytes10}},
                                             {"/other", {70000, 2000000000 - mebibytes10}}}));
    EXPECT_EQ (planned.volumes->measuredAt,
               pathsOf ({root.getChildFile ("afile"), root.getChildFile ("other")}));

    EXPECT_EQ (InstallationReport::getListingText (result.foldersToCreate, result.targetsToCreate,
                                                   result.targetsToReplace),
               "The following directories will be created:\n" +
                   root.getChildFile ("afile").getFullPathName() + "\n" + vst3Chosen.getFullPathName() +
                   "\n\n" + "The following files will be created:\n" +
                   root.getChildFile ("afile/Library.Tovi3").getFullPathName() + "\n" +
                   vst3Chosen.getChildFile ("Tovi3.vst3").getFullPathName() + "\n\n" +
                   "The following files will be replaced:\n" + vstTarget.getFullPathName() + "\n\n");

    const auto report = InstallationReport::getSpaceReport (result.figures);
    // 2734 and 70000 bytes both round up to 1 MB. The free 5000000000 - 10485760 = 4989514240
    // bytes round up to 4990 MB, shown as 4.99 GB.
    EXPECT_EQ (report.text, "Required additional space on '/': 1 MB   Free space on disk: 4.99 GB\n"
                            "Required additional space on '/other': 1 MB   Free space on disk: 1.99 GB\n");
    EXPECT_FALSE (report.isShortOfSpace);
}

TEST (InstallationPlan, ReplacingALargerInstallationFreesSpaceFromTwoMegabytesLess)
{
    struct Case
    {
        size_t oldSize;
        const char* line;
    };

    // The new binary has 1 byte, so the changes are -1999999 and -1999998. They lie on either side
    // of the point where the rounded value turns from 0 to -1 and the line changes its wording.
    const Case cases[] = {
        {2000000, "Freed hard disk space on '/': -1 MB\n"},
        {1999999, "Required additional space on '/': 0 MB   Free space on disk: 1.00 GB\n"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((juce::int64) c.oldSize));
        const auto binary = [] (size_t size) {
            return tovi::test::packageWith (
                {fileOfSize ("VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so", size)});
        };

        PlannedRun planned (
            binary (c.oldSize),
            [] (const juce::File& root) {
                // The ten mebibytes are added here because the plan takes them off again, which
                // leaves exactly 1000000000 bytes, or 1.00 GB.
                return std::map<juce::File, FakeVolumes::Volume>{{root, {"/", 1000000000 + mebibytes10}}};
            });
        ASSERT_TRUE (planned.run.vst3().installFromPackage());
        planned.run.restart (binary (1));
        planned.switchOnly ({"VST3"});

        const auto result = plan (*planned.run.view, true);

        EXPECT_EQ (result.figures, (SpaceFigures{{"/", {1 - (juce::int64) c.oldSize, 1000000000}}}));
        EXPECT_EQ (InstallationReport::getSpaceReport (result.figures).text, c.line);
    }
}

TEST (InstallationPlan, FreeSpaceIsReducedByTenMebibytesAndNeverBelowNothing)
{
    struct Case
    {
        std::optional<juce::int64> available;
        juce::int64 free;
        const char* line;
    };

    // A volume that can't be measured counts as having nothing free, and a remainder below zero is
    // raised to 0. With 1 byte left there is no warning although 70000 are needed, since both
    // round up to 1 MB.
    const Case cases[] = {
        {std::nullopt, 0, "Warning!:Required additional space on '': 1 MB   Free space on disk: 0 MB\n"},
        {mebibytes10 - 1, 0, "Warning!:Required additional space on '': 1 MB   Free space on disk: 0 MB\n"},
        {mebibytes10, 0, "Warning!:Required additional space on '': 1 MB   Free space on disk: 0 MB\n"},
        {mebibytes10 + 1, 1, "Required additional space on '': 1 MB   Free space on disk: 1 MB\n"},
        {mebibytes10 + 5000000, 5000000,
         "Required additional space on '': 1 MB   Free space on disk: 5 MB\n"},
    };

    // Static so that the lambda below can read it without a capture, which a function pointer
    // would not allow. It has to be set before PlannedRun is built, because the constructor calls
    // the lambda.
    static std::optional<juce::int64> available;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.available ? juce::String (*c.available) : juce::String ("not measurable"));
        available = c.available;
        PlannedRun planned (
            tovi::test::packageWith ({fileOfSize ("VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so", 70000)}),
            [] (const juce::File& root) {
                return std::map<juce::File, FakeVolumes::Volume>{{root, {"", available}}};
            });
        planned.switchOnly ({"VST3"});

        const auto result = plan (*planned.run.view, true);

        EXPECT_EQ (result.figures, (SpaceFigures{{"", {70000, c.free}}}));
        EXPECT_EQ (InstallationReport::getSpaceReport (result.figures).text, c.line);
    }
}

TEST (InstallationPlan, UninstallListsOnlyRecordedFolderTargetsAndMeasuresNothing)
{
    const auto package = tovi::test::packageWith ({
        fileOfSize ("VST3/Tovi3.vst3/Contents/x86_64-linux/Tovi3.so", 100),
        fileOfSize ("VST/Tovi3.vst/Contents/x86_64-linux/Tovi3.so", 100),
        fileOfSize ("ContentLibrary/Impulses/Hall.tovi3", 100),
    });

    PlannedRun planned (package,
                        [] (const juce::File& root) {
                            return std::map<juce::File, FakeVolumes::Volume>{{root, {"/", 1000000000}}};
                        });
    auto& run = planned.run;

    EXPECT_TRUE (run.view->getUninstallButton().isVisible());
    EXPECT_FALSE (run.view->getUninstallButton().isEnabled()) << "nothing is installed yet";

    // VST3 installed here; the VST bundle put there by someone else; the library installed and
    // then replaced by a link to where it was moved.
    ASSERT_TRUE (run.vst3().installFromPackage());
    // Makes a bundle folder without installFromPackage, so nothing records it as installed and the
    // plan has to leave it out.
    ASSERT_TRUE (run.row ("VST").getTargetFolder().getChildFile ("Contents").createDirectory().wasOk());
    auto& library = run.row ("ContentLibrary");
    ASSERT_TRUE (library.installFromPackage());
    const auto libraryTarget = library.getTargetFolder();
    const auto moved = run.installation.root.getChildFile ("moved");
    // Moving the library and linking to it keeps the content reachable under the old path, yet the
    // target is now a link and no longer a folder, so it must not be listed.
    ASSERT_TRUE (libraryTarget.moveFileTo (moved));
    ASSERT_TRUE (moved.createSymbolicLink (libraryTarget, true));

    run.restart (package);
    EXPECT_TRUE (run.view->getUninstallButton().isEnabled());

    planned.volumes->measuredAt.clear();
    const auto result = plan (*run.view, false);

    EXPECT_EQ (result.targetsToReplace, juce::StringArray (run.vst3().getTargetFolder().getFullPathName()));
    // The volume still has an entry, but without any sizes, and the empty record below shows that
    // its free space was never asked for.
    EXPECT_EQ (result.figures, (SpaceFigures{{"/", {}}}));
    EXPECT_EQ (planned.volumes->measuredAt, juce::StringArray());
}

} // namespace
