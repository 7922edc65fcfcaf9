/*
 * Runs whole installer flows on a test disk with a package built in memory, then checks the boxes
 * shown, the files left, the exit code and whether the program asked to quit. All cases but the
 * full cycle, which FlowDriver checks, share FlowRun: it starts a view on one volume, takes the
 * scripted answers before the click and can be read once the click has run out. Where a case needs
 * an earlier installation, it installs, restarts on the same disk and clears the outcome before
 * the flow under test. The view cases draw the view or a box into a picture and count pixels.
 */
#include "FlowDriver.h"
#include "InstallerViewTestAccess.h"
#include "installer/LicenseScreen.h"

#include "support/ComponentSnapshot.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using tovi::test::InstallerTestRun;
using tovi::test::ZipItem;
using tovi::test::ZipItems;
using Access = InstallerViewTestAccess;
using RunKind = InstallerEnvironment::RunKind;

// Ends in the path that the package's link "Contents/lib" points to, so the link has a real file
// behind it.
const juce::String binaryPath = "Contents/x86_64-linux/Tovi3.so";
// Without "ContentLibrary/" this is the file's place below the library row's target, where the
// failure cases look for it; change the two together.
const juce::String libraryEntry = "ContentLibrary/Halls/Church true stereo.tovi3";

juce::MemoryBlock bytesCounting (size_t size, int start)
{
    juce::MemoryBlock bytes (size);

    // Byte i is i * 11 + start, cut to eight bits: with start 1 the data runs 1, 12, 23 and so on
    // up to 254, then 9. Starts 1 and 2 give data that differs in every byte.
    for (size_t i = 0; i < size; ++i)
        static_cast<juce::uint8*> (bytes.getData())[i] = (juce::uint8) ((i * 11 + (size_t) start) & 0xff);

    return bytes;
}

// The library, the VST and the VST3 bundle, with folders, a link and a file of a hundred kilobytes.
ZipItems flowFullPackage (int version = 1)
{
    // Versions 1 and 2 differ in what the files hold but not in their sizes, so only the bytes
    // tell old from new. The files come to 100000 + 17 + 3000 + 4000 = 107017 bytes.
    return tovi::test::packageWith ({
        ZipItem::folder ("ContentLibrary/"),
        ZipItem::file (libraryEntry, bytesCounting (100000, version)),
        ZipItem::file ("ContentLibrary/Readme.txt", "Library version " + juce::String (version)),
        ZipItem::file ("VST/Tovi3.vst/" + binaryPath, bytesCounting (3000, version + 1)),
        ZipItem::file ("VST3/Tovi3.vst3/" + binaryPath, bytesCounting (4000, version + 2)),
        ZipItem::folder ("VST3/Tovi3.vst3/Contents/Resources/"),
        ZipItem::link ("VST3/Tovi3.vst3/Contents/lib", "x86_64-linux/Tovi3.so"),
    });
}

// A run on one roomy volume, its outcome cleared after the start.
struct FlowRun : InstallerTestRun
{
    explicit FlowRun (const ZipItems& package, RunKind runKind = RunKind::allUsers,
                      juce::int64 available = (juce::int64) 100000000000 + 10485760)
        : InstallerTestRun (runKind, package)
    {
        auto volumes = std::make_shared<tovi::test::FakeVolumes>();
        volumes->volumes[juce::File ("/")] = {"Disk", available};
        // The volumes have to be in place before the view starts, hence the restart after this
        // line. Clearing comes last, so that the outcome begins with the flow under test.
        installation.environment.volumes = volumes;
        restart();
        clearOutcome();
    }

    void clearOutcome()
    {
        installation.presenter.boxes.clear();
        installation.returnValues.clear();
        installation.quitRequests = 0;
    }

    void switchOnly (const juce::StringArray& formatNames) const
    {
        // A row whose name is not on the list is switched off, so an empty list turns off every
        // row. The toggles' listeners are not told.
        for (auto* r : view->getInstallers())
            r->enableToggle.setToggleState (formatNames.contains (r->getFormatName()),
                                            juce::dontSendNotification);
    }

    bool isIdle() const
    {
        // A running flow disables the buttons, and one that ends for good asks to quit; with
        // neither, the view is back where the user can start again.
        return installation.quitRequests == 0 && Access::cancelButton (*view).isEnabled() &&
               Access::installButton (*view).isEnabled();
    }

    void install (const juce::StringArray& answers)
    {
        // Answers are used in the order of the boxes. An empty list leaves a box without a choice,
        // as when the user closes it.
        installation.presenter.answers = answers;
        tovi::test::click (Access::installButton (*view));
    }

    void uninstall (const juce::StringArray& answers)
    {
        installation.presenter.answers = answers;
        tovi::test::click (Access::uninstallButton (*view));
    }
};

//==============================================================================
TEST (InstallerFlows, InstallReinstallAndUninstallLeaveThePackageThenOnlyTheUsersOwnFile)
{
    for (const auto runKind : {RunKind::allUsers, RunKind::currentUser})
    {
        SCOPED_TRACE (runKind == RunKind::allUsers ? "for all users" : "for the running user");
        const auto package = tovi::test::writeZip (flowFullPackage());
        InstallerTestRun run (runKind, package);
        run.installation.environment.volumes = tovi::test::oneRoomyVolume();
        // Starts the view again so that it works with the volume just set.
        run.restart();

        const auto targets = tovi::test::checkInstallReinstallUninstall (run, package);

        // The view has five rows, but those for AudioUnit and AAX take no part here. The library
        // has to come first, because the check puts the user's own file into the first target.
        ASSERT_EQ (targets.size(), 3);
        EXPECT_TRUE (targets[0].endsWith ("/Library.Tovi3"));
    }
}

TEST (InstallerFlows, FlowsThatChangeNothingGoBackToIdleOrEndWithZero)
{
    // The VST3 bundle alone: 4000 bytes, counted as 1 MB.
    const auto package = flowFullPackage();

    struct Case
    {
        const char* name;
        // Bytes free before the reserve of 10485760 is taken off: 1000000000 leaves 989514240,
        // reported as 990 MB, and 10485760 leaves 0.
        juce::int64 available;
        juce::StringArray switchedOn;
        bool uninstall;
        juce::StringArray answers;
        // A function, because the texts hold folders that are known only once the case's run
        // exists.
        std::function<juce::String (const FlowRun&)> expectedBoxes; ///< title: message, one per line
        bool backToIdle;
    };

    const auto vst3Listing = [] (const FlowRun& run)
    {
        // Called after the flow, so isDirectory() sees the disk as the flow left it. That agrees
        // with the text shown earlier only because these cases change nothing on disk.
        const auto& row = run.vst3();
        const auto folders = row.getChosenFolder().isDirectory()
                                 ? juce::String()
                                 : "The following directories will be created:\n" +
                                       row.getChosenFolder().getFullPathName() + "\n\n";
        return folders + "The following files will be created:\n" + row.getTargetFolder().getFullPathName() +
               "\n\n";
    };

    const Case cases[] = {
        {"all rows switched off",
         1000000000,
         {},
         false,
         {"Install Now!"},
         [] (const FlowRun&)
         {
             // With no rows, listing and space report are empty, which leaves two line ends in the
             // message; the third one joins the two boxes.
             return "Please confirm the installation settings:: \n\n\n"
                    "Installation has finished!: ";
         },
         false},
        {"short of space",
         10485760,
         {"VST3"},
         false,
         {},
         [&] (const FlowRun& run)
         {
             // 4000 bytes count as 1 MB and 0 MB are free, so this warning takes the place of the
             // confirmation.
             return "Not Enough Space!: Warning!:Required additional space on 'Disk': 1 MB   Free space on "
                    "disk: 0 MB"
                    "\n\n" +
                    vst3Listing (run);
         },
         true},
        {"confirmation cancelled",
         1000000000,
         {"VST3"},
         false,
         {"Cancel"},
         [&] (const FlowRun& run)
         {
             return "Please confirm the installation settings:: " + vst3Listing (run) +
                    "\nRequired additional space on 'Disk': 1 MB   Free space on disk: 990 MB\n\n";
         },
         true},
        {"confirmation closed",
         1000000000,
         {"VST3"},
         false,
         {},
         [&] (const FlowRun& run)
         {
             return "Please confirm the installation settings:: " + vst3Listing (run) +
                    "\nRequired additional space on 'Disk': 1 MB   Free space on disk: 990 MB\n\n";
         },
         true},
        {"uninstallation declined",
         1000000000,
         {"VST3"},
         true,
         {"Cancel"},
         [] (const FlowRun&) { return juce::String ("Uninstalling: : "); },
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FlowRun run (package, RunKind::allUsers, c.available);
        run.switchOnly (c.switchedOn);
        // Taken after the start and the toggles, so that only the click can make a difference.
        const auto before = tovi::test::wholeDisk (run.installation);

        if (c.uninstall)
        {
            // Nothing is installed, so only a user who reaches the button can ask.
            Access::uninstallButton (*run.view).setEnabled (true);
            run.uninstall (c.answers);
        }
        else
        {
            run.install (c.answers);
        }

        EXPECT_EQ (run.boxMessages().joinIntoString ("\n"), c.expectedBoxes (run));
        EXPECT_EQ (tovi::test::wholeDisk (run.installation), before);
        EXPECT_TRUE (run.installation.returnValues.empty()) << "exit code 0";
        // Going back to idle and ending for good both leave the exit code at 0, so this is what
        // tells them apart.
        EXPECT_EQ (run.isIdle(), c.backToIdle);

        if (! c.backToIdle)
        {
            EXPECT_EQ (run.installation.quitRequests, 1);
        }
    }
}

TEST (InstallerFlows, RunsThatStopOrFailDoNotEndWithZero)
{
    // A row that uninstallation has to refuse: its bundle name has two characters and its folder
    // is the root of the disk. The flow reaches it after the library row, which is therefore
    // already removed when the flow stops.
    struct ShortNamedRow final : public MainContentComponent::PluginLocationInstaller
    {
        using MainContentComponent::PluginLocationInstaller::PluginLocationInstaller;

        juce::String getFormatName() const override { return "VST3"; }
        bool is64Bit() const override { return true; }
        juce::String findInstallFolder() override { return "/"; }
        juce::String getBundleName() const override { return "ab"; }
    };

    struct Case
    {
        const char* name;
        ZipItems secondPackage;
        std::function<void (FlowRun&)> prepare;
        bool uninstall;
        juce::StringArray answers;
        rlim_t fileSizeLimit; ///< 0: none; lifted at the first "Error" box
        juce::StringArray titles;
        juce::String lastMessage;
        // 4000 where an installation stops or fails, 4001 where an uninstallation does; it has to
        // be the only value returned.
        int exitCode;
        // True where the library file of version 1 must survive byte for byte, false where it is
        // removed before the stop.
        bool oldLibraryStays;
    };

    auto traversal = flowFullPackage (2);
    // Five back from the end is, in flowFullPackage's own list, the place before Readme.txt. A
    // valid library file thus comes ahead of the bad entry, and still nothing on the disk may
    // change. Below the target the name reads "../../../escaped.txt", three folders up.
    traversal.insert (traversal.begin() + (int) traversal.size() - 5,
                      ZipItem::file ("ContentLibrary/../../../escaped.txt", "outside"));

    const Case cases[] = {
        {"an entry that leads outside its target",
         traversal,
         {},
         false,
         {"Install Now!"},
         0,
         {"Please confirm the installation settings:", "Internal Error", "Installation canceled!"},
         "",
         4000,
         true},
        {"a full disk during the library row",
         flowFullPackage (2),
         {},
         false,
         {"Install Now!"},
         65536,
         {"Please confirm the installation settings:", "Error", "Installation has finished!"},
         "Errors occurred:\nTovi3 Content Library\n",
         4000,
         true},
        {"a folder that cannot be created, installation cancelled",
         flowFullPackage (2),
         [] (FlowRun& run)
         {
             // The library row sits this case out, so its old file has to survive untouched.
             run.switchOnly ({"VST", "VST3"});
             // The chosen folder lies below "a file", which becomes a plain file, so no directory
             // can be created there.
             run.vst3().folderChooser.setCurrentFile (run.installation.root.getChildFile ("a file/VST3"),
                                                      false, juce::dontSendNotification);
             run.installation.root.getChildFile ("a file").replaceWithText ("in the way");
         },
         false,
         {"Install Now!", "Cancel Installation"},
         0,
         {"Please confirm the installation settings:", "An error has occurred", "Installation canceled!"},
         "",
         4000,
         true},
        {"a row whose bundle name is too short to remove",
         flowFullPackage (1),
         [] (FlowRun& run) { Access::addRow (*run.view, new ShortNamedRow (*run.view)); },
         true,
         {"Uninstall Now!"},
         0,
         {"Uninstalling: ", "Internal Error", "Uninstallation canceled!"},
         "",
         4001,
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Version 1 goes in first, without limit or obstacle, so that each case has an older
        // installation at stake.
        FlowRun run (flowFullPackage (1));
        run.install ({"Install Now!"});
        ASSERT_TRUE (run.installation.returnValues.empty());
        const auto installed = tovi::test::wholeDisk (run.installation);
        // Holds the path by value, so it stays usable after the restart, when the rows it came
        // from are no longer the view's.
        const auto library =
            run.row ("ContentLibrary").getTargetFolder().getChildFile ("Halls/Church true stereo.tovi3");

        // The same disk, now with the case's package. Without the clearing that follows, the first
        // flow's boxes and quit request would be counted with those of the second.
        run.restart (c.secondPackage);
        run.clearOutcome();

        if (c.prepare)
            c.prepare (run);

        std::optional<tovi::test::ScopedFileSizeLimit> limit;
        // Runs inside the flow whenever a box comes up. With the limit off from the first "Error"
        // on, the rest of the flow can write freely, yet the library must still be listed as
        // failed at the end. The title has to match in full, so "Internal Error" does not lift it.
        // The lambda refers to limit, which must therefore live until the click has returned.
        run.installation.presenter.onShow = [&limit] (const MessagePresenter::Box& box, int)
        {
            if (box.title == "Error")
                limit.reset();
        };

        // At 65536 bytes the library file of 100000 goes past the limit while the VST and VST3
        // files of 3000 and 4000 stay below it, so just one row fails.
        if (c.fileSizeLimit > 0)
            limit.emplace (c.fileSizeLimit);

        if (c.uninstall)
            run.uninstall (c.answers);
        else
            run.install (c.answers);

        // Ends the limit if no "Error" box has done so, before the checks run; on an empty
        // optional this does nothing.
        limit.reset();

        EXPECT_EQ (run.boxTitles(), c.titles);
        EXPECT_EQ (run.installation.presenter.boxes.back().message, c.lastMessage);
        EXPECT_EQ (run.installation.returnValues, std::vector<int>{c.exitCode});
        EXPECT_EQ (run.installation.quitRequests, 1);
        if (c.oldLibraryStays)
        {
            // Start 1 is the data of version 1, so both a partly written file and version 2 would
            // differ.
            EXPECT_EQ (tovi::test::contentOf (library), tovi::test::bytesOf (bytesCounting (100000, 1)))
                << "the old library file stays whole";
        }
        else
        {
            EXPECT_FALSE (library.exists()) << "the rows before the stop stay removed";
        }

        if (juce::String (c.name) == "an entry that leads outside its target")
        {
            // Only this case is held to an unchanged disk; the others may have replaced or removed
            // files of other rows by the time they end.
            EXPECT_EQ (tovi::test::wholeDisk (run.installation), installed);
            EXPECT_TRUE (run.installation.presenter.boxes[1].message.startsWith (
                "Please contact support: Error Number: 70411\n"));
        }
    }
}

TEST (InstallerFlows, SecondClickDuringAFlowStartsNothing)
{
    FlowRun run (flowFullPackage());
    auto& view = *run.view;
    juce::Array<bool> enabledDuringTheFlow;

    run.installation.presenter.onShow = [&] (const MessagePresenter::Box&, int)
    {
        // Three buttons are asked at each box, and the flow shows two boxes, which makes the six
        // values expected below.
        for (auto* button :
             {&Access::cancelButton (view), &Access::installButton (view), &Access::uninstallButton (view)})
            enabledDuringTheFlow.add (button->isEnabled());

        // Both ways a second click could arrive: through the message loop that the flow runs,
        // and straight to the listener.
        Access::installButton (view).triggerClick();
        // triggerClick only posts a message that arrives later, while the direct calls below pass
        // by the buttons' enabled state, so the view itself has to turn them down.
        Access::uninstallButton (view).triggerClick();
        view.buttonClicked (&Access::installButton (view));
        view.buttonClicked (&Access::cancelButton (view));
    };

    run.install ({"Install Now!"});

    EXPECT_EQ (run.boxTitles(), juce::StringArray ({"Please confirm the installation settings:",
                                                    "Installation has finished!"}));
    EXPECT_EQ (enabledDuringTheFlow, juce::Array<bool> (false, false, false, false, false, false));
    // A second flow would show as further boxes, a second ending as another quit request.
    EXPECT_EQ (run.installation.quitRequests, 1);
    EXPECT_TRUE (run.installation.returnValues.empty());
}

//==============================================================================
TEST (InstallerFlowView, RowsAfterAgreeingShowTheirNamesAndTheUnavailableKindsDimmed)
{
    FlowRun run (flowFullPackage());
    auto& view = *run.view;
    // The licence screen would cover the rows, so it has to be hidden before the picture is taken.
    view.getLicenseScreen()->setVisible (false);
    const auto picture = tovi::test::takeSnapshot (view, "rows after I Agree");

    juce::StringArray names;

    for (auto* row : view.getInstallers())
        names.add (row->enableToggle.getButtonText());

    EXPECT_EQ (names, juce::StringArray ({"Tovi3 Content Library", "AudioUnit 64bit (not enabled)",
                                          "VST 64bit", "VST3 64bit", "AAX 64bit (not enabled)"}));
    // The large buttons stand 10 pixels apart (10 + 385 = 395, the next starts at 405), and the
    // right one ends at 790, as the uninstall button does with 700 + 90.
    EXPECT_EQ (Access::uninstallButton (view).getBounds(), juce::Rectangle<int> (700, 80, 90, 20));
    EXPECT_EQ (Access::cancelButton (view).getBounds(), juce::Rectangle<int> (10, 510, 385, 80));
    EXPECT_EQ (Access::installButton (view).getBounds(), juce::Rectangle<int> (405, 510, 385, 80));
    EXPECT_TRUE (Access::uninstallButton (view).isVisible());
    EXPECT_FALSE (Access::uninstallButton (view).isEnabled()) << "nothing recorded yet";

    // A row's band between toggle and chooser: white at alpha 0x40 over the background, half of
    // that on the dimmed rows.
    const juce::Colour background (0xff001f36);
    // Alpha 0x40 is about a quarter, which lifts red from 0 to about 64; 0x20 lifts it to about
    // 32. That gap is far wider than the tolerance of 3 used below, so one shade cannot pass for
    // the other.
    const auto full = tovi::test::paintedOver (background, juce::Colour (0x40ffffff));
    const auto half = tovi::test::paintedOver (background, juce::Colour (0x20ffffff));

    // Stops the test on a wrong count, because getUnchecked in the loop relies on the index being
    // valid.
    ASSERT_EQ (view.getInstallers().size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto& installer = *view.getInstallers().getUnchecked (i);
        // A strip inside the row, from 50 to 75 pixels below its top and 40 in from either side.
        // The whole strip has to match, so anything drawn into it fails the test.
        const auto band = installer.getBounds().withTrimmedTop (45).withHeight (35).reduced (40, 5);
        // By the order of names checked above, rows 1 and 4 are AudioUnit and AAX.
        const auto dimmed = i == 1 || i == 4;
        EXPECT_EQ (tovi::test::countPixels (picture, band, tovi::test::isColour (dimmed ? half : full, 3)),
                   band.getWidth() * band.getHeight())
            << i;
    }
}

TEST (InstallerFlowView, ProgressViewShowsThePercentageAndStatusOverTheRows)
{
    FlowRun run (flowFullPackage());
    auto& view = *run.view;
    view.getLicenseScreen()->setVisible (false);
    // One step of four is 25%, so the bar fills 100 of its 400 pixels, from x 200 to 300. The log
    // line added next becomes the status text; both have to come before the picture.
    view.showProgressStep (1, 4);
    view.addLogLine ("Create File: /Tovi3.vst3");

    auto& progress = Access::progress (view);
    EXPECT_TRUE (progress.isVisible());
    EXPECT_EQ (progress.getBounds(), juce::Rectangle<int> (200, 250, 400, 100));
    EXPECT_EQ (progress.statusText, "Create File: /Tovi3.vst3");

    const auto picture = tovi::test::takeSnapshot (view, "progress over the rows");

    // A quarter done: light grey from the left for 100 pixels, white beyond, a black frame.
    const auto grey = tovi::test::isColour (juce::Colour (0xffd3d3d3), 0);
    const auto white = tovi::test::isColour (juce::Colour (0xffffffff), 0);
    // Both strips keep clear of the frame and of the edge between the colours: 98 * 10 = 980 grey
    // pixels from x 201 to 298, and 298 * 10 = 2980 white ones from 301 to 598. They cover only
    // the top ten lines inside the frame, where no text may reach.
    EXPECT_EQ (tovi::test::countPixels (picture, {201, 251, 98, 10}, grey), 980);
    EXPECT_EQ (tovi::test::countPixels (picture, {301, 251, 298, 10}, white), 2980);
    // The leftmost column belongs to the frame, so all of its 100 pixels are black, even beside
    // the grey.
    EXPECT_EQ (
        tovi::test::countPixels (picture, {200, 250, 1, 100}, tovi::test::isColour (juce::Colours::black, 0)),
        100);

    // Two lines of text, "25%" and the status, centred.
    const auto text = tovi::test::findPixels (picture, {201, 251, 398, 98}, tovi::test::isDarkerThan (0.35f));
    ASSERT_FALSE (text.isEmpty());
    // The progress view spans x 200 to 600, so its middle is 400; the tolerance allows for the
    // shape of the letters.
    EXPECT_NEAR (text.getCentreX(), 400, 4);
    EXPECT_GT (text.getHeight(), 30) << "the percentage, an empty line and the status";

    // Ending hides the view and also sets the bar to full, although only one step of four was
    // reported.
    view.showProgressEnd();
    EXPECT_FALSE (progress.isVisible());
    EXPECT_EQ (progress.progress, 1.0f);
}

TEST (InstallerFlowView, FinalBoxWithErrorsListsTheRowsInTheInstallersLook)
{
    FlowRun run (flowFullPackage (1));
    run.install ({"Install Now!"});
    run.restart (flowFullPackage (2));
    run.clearOutcome();

    {
        // In force for the whole flow, unlike in the failure cases, and gone with the end of the
        // block, before anything is drawn.
        tovi::test::ScopedFileSizeLimit limit (65536);
        run.install ({"Install Now!"});
    }

    const auto box = run.installation.presenter.boxes.back();
    ASSERT_EQ (box.title, "Installation has finished!");
    // Only the library's file is beyond the limit.
    EXPECT_EQ (box.message, "Errors occurred:\nTovi3 Content Library\n");

    // Drawn as the program draws it, with the installer's look as the default.
    auto& look = run.installation.lookAndFeel;
    // The default look is global to the process while this one belongs to run, so it is taken back
    // before run goes away. The window is deleted ahead of that, as it was made with this look.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);
    // createAlertWindow hands over a raw pointer, which the unique_ptr has to delete. The 1 is the
    // number of buttons, so the two other button texts stay empty.
    std::unique_ptr<juce::AlertWindow> window (
        look.createAlertWindow (box.title, box.message, "OK", {}, {}, box.icon, 1, nullptr));
    const auto picture = tovi::test::takeSnapshot (*window, "final box");
    window.reset();
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);

    const auto bounds = picture.getBounds();
    // Leaves out a border of 4 pixels, but still asks for white on more than half of the full
    // area, which shows the light background behind the text.
    EXPECT_GT (
        tovi::test::countPixels (picture, bounds.reduced (4), tovi::test::isColour (juce::Colours::white, 0)),
        bounds.getWidth() * bounds.getHeight() / 2);

    // The title, then the two lines of the message from y 30, right of the icon.
    const auto text =
        tovi::test::findPixels (picture, bounds.reduced (4).withTrimmedLeft (bounds.getWidth() / 4),
                                tovi::test::isDarkerThan (0.35f));
    ASSERT_FALSE (text.isEmpty());
    // A single line of text would be lower than this, so the height shows that the message stands
    // below the title.
    EXPECT_GT (text.getHeight(), 30);
}

} // namespace
