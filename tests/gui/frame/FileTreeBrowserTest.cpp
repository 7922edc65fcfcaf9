/*
 * Checks how FileTreeBrowser reads folders, fills its path box and tree, restores open folders and
 * shuts down, using real files in temporary folders. Most tests build a TreeBrowserFixture, change
 * the root through setRoot or the path box, then pump messages until the listings are done. That
 * wait matters because folders are read on a separate thread, while the tree gets its rows on the
 * message thread. Restoring and deep selection run on timers, which the tests step by calling
 * timerCallback directly. The first two tests hold the reading thread at a StopGate while it is
 * being stopped.
 */
#include "ImpulseBrowserTestSupport.h"

#include "support/ChangeCounter.h"
#include "support/StopGate.h"
#include "support/TemporaryHome.h"
#include "support/UnprivilegedUser.h"

#include <atomic>
#include <memory>
#include <vector>

using namespace tovi::test;
using namespace tovi::test::frame;
using VantLib::FileTreeBrowser;

namespace
{
// One constant serves both the browser's filter and the waitForListings calls, so the two work
// with the same pattern. "Notes.txt" does not match it.
const juce::String treeTestWildcard ("*.wav");

/** The path box's menu: "text=id" per item, "-" per separator. */
juce::StringArray pathBoxEntries (juce::ComboBox& box)
{
    juce::StringArray entries;

    // The iterator starts before the first item, so next() must run before getItem(). It does not
    // descend into submenus by default.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        entries.add (item.isSeparator ? juce::String ("-") : item.text + "=" + juce::String (item.itemID));
    }

    return entries;
}

/** A browser over a fresh folder with two named roots in it ("Factory" and "User"). */
struct TreeBrowserFixture
{
    // The folders and the volume list are ready before the browser is built, because tests read
    // the path box straight after construction.
    explicit TreeBrowserFixture (const juce::Array<juce::File>& volumeFolders = {})
    {
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE (factory.createDirectory() && user.createDirectory());
        volumes.folders = volumeFolders;
        browser = std::make_unique<FileTreeBrowser> (
            treeTestWildcard,
            FileTreeBrowser::NamedRoots{{"Factory", factory.getFullPathName()},
                                        {"User", user.getFullPathName()}},
            volumes);
        browser->setSize (300, 400);
    }

    // The synchronous notification runs the change handler before this returns, so a test can read
    // the new root on its next line.
    void choose (int itemId) { browser->getPathBox().setSelectedId (itemId, juce::sendNotificationSync); }

    juce::File folder = makeTemporaryFolder ("tree");
    juce::File factory = folder.getChildFile ("Factory");
    juce::File user = folder.getChildFile ("User");
    ListedVolumes volumes;
    SkinnedStore store;
    // Declared last, so it is destroyed first, while the volumes and the store that were there
    // when it was built still exist.
    std::unique_ptr<FileTreeBrowser> browser;
};
} // namespace

// Destroys the browser while work is held on its reading thread, and expects the destructor to
// return only after that work has ended.
TEST (FileTreeBrowser, closingWaitsForTheReadingUnderWayOnItsThread)
{
    /** Work on the browser's reading thread, held in its middle. */
    struct HeldReading : public juce::TimeSliceClient
    {
        HeldReading (StopGate& gateToPass, std::atomic<bool>& endReached)
            : gate (gateToPass)
            , ended (endReached)
        {
        }

        int useTimeSlice() override
        {
            gate.holdHere();
            // Set only after the gate has let the work through, so a true value proves that the
            // thread ran past the hold.
            ended = true;
            // A negative result takes the client off the thread's list, so this work runs once.
            return -1;
        }

        StopGate& gate;
        std::atomic<bool>& ended;
    };

    // Held past the 10 s after which the reading thread used to be killed.
    StopGate gate (10500);
    std::atomic<bool> ended{false};
    // The gate, the flag and the client are declared before the fixture, so they outlive the
    // browser's thread even when the ASSERT below returns early. The thread works with the
    // client's address.
    HeldReading reading (gate, ended);
    TreeBrowserFixture fixture;
    fixture.browser->getDirectoryList().getTimeSliceThread().addTimeSliceClient (&reading);
    // Without this wait the browser could close before the thread had reached the work, and
    // nothing would be under way to wait for.
    ASSERT_TRUE (gate.waitForWorker (20000));

    // The two gate calls bracket the destruction alone, so the gate can tell whether it returned
    // while the work was still held.
    gate.stopBegins();
    fixture.browser.reset();
    gate.stopEnded();

    EXPECT_FALSE (gate.stopReturnedWhileShut()) << "the reading thread was left behind";
    EXPECT_TRUE (ended.load()) << "the reading ran to its end";
}

// Holds a listing at its first entry, asks its thread to exit, and expects that no second entry is
// looked at.
TEST (FileTreeBrowser, aFolderListingEndsAtItsThreadsExitRequest)
{
    /** Lets every entry through; the first one is held. */
    struct HeldFilter : public juce::FileFilter
    {
        explicit HeldFilter (StopGate& gateToPass)
            : juce::FileFilter ({})
            , gate (gateToPass)
        {
        }

        bool isFileSuitable (const juce::File&) const override
        {
            // Only the first look is held. Later ones pass straight through and raise the count,
            // which is how a listing that carried on would show.
            if (++looks == 1)
                gate.holdHere();

            return true;
        }

        bool isDirectorySuitable (const juce::File& folder) const override { return isFileSuitable (folder); }

        StopGate& gate;
        // Mutable because the filter's methods are const, and atomic because the reading thread
        // raises it while the test thread reads it.
        mutable std::atomic<int> looks{0};
    };

    const auto big = makeTemporaryFolder ("long listing");

    // With 200 entries there is plenty left to read after the first, so a listing that missed the
    // request would push the count well above 1.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (big.getChildFile ("Impulse " + juce::String (i) + ".wav").create().wasOk());

    StopGate gate (0);
    // The list is given this filter's address, so the filter is declared first and outlives it.
    HeldFilter filter (gate);
    juce::TimeSliceThread thread ("reading");
    VantLib::FolderContentsList list (&filter, thread);
    thread.startThread();
    list.setDirectory (big, false, true);
    ASSERT_TRUE (gate.waitForWorker (20000));

    gate.stopBegins();
    // stopThread sets the exit flag before it waits. With -1 it waits without a limit, so the
    // thread is not killed when a timeout runs out.
    thread.stopThread (-1);
    gate.stopEnded();

    EXPECT_TRUE (gate.hasWorkerLeft());
    EXPECT_EQ (filter.looks.load(), 1) << "the listing went on after the request";
}

TEST (FileTreeBrowser, thePathBoxListsTheRootsTheStandardPlacesAndTheVolumes)
{
    const auto mounts = makeTemporaryFolder ("mounts");
    // These are only paths: neither disk folder is created, and both are still expected in the
    // menu.
    const juce::Array<juce::File> twoVolumes{mounts.getChildFile ("Disk A"), mounts.getChildFile ("Disk B")};

    struct Case
    {
        juce::Array<juce::File> volumes;
        juce::StringArray entries;
    };

    // Ids run on through roots, places and volumes, and separators are left out of the numbering.
    // A folder appended later gets the number of items before it plus two: 7 + 2 = 9 with two
    // volumes, 5 + 2 = 7 with none.
    const Case cases[] = {
        {twoVolumes,
         {"Factory=1", "User=2", "-", "Home folder=3", "Documents=4", "Desktop=5", "-", "Disk A=6",
          "Disk B=7", "-", "/=9"}},
        // Without volumes the list ends with the desktop and one separator, then the folder shown.
        {{}, {"Factory=1", "User=2", "-", "Home folder=3", "Documents=4", "Desktop=5", "-", "/=7"}},
    };

    for (const auto& c : cases)
    {
        TreeBrowserFixture fixture (c.volumes);
        EXPECT_EQ (pathBoxEntries (fixture.browser->getPathBox()), c.entries);
        // No root has been set yet. The browser starts at "/", which is not among the places and
        // so was appended as an item.
        EXPECT_EQ (fixture.browser->getRoot(), juce::File ("/"));
        EXPECT_EQ (fixture.browser->getPathBox().getText(), "/");
    }
}

// Each choice must move three things together: the root, the directory being listed and the text
// shown. They are compared without pumping messages, so the change has to be complete when choose
// returns.
TEST (FileTreeBrowser, choosingAPlaceOpensItsFolder)
{
    const auto mounts = makeTemporaryFolder ("mounts");
    TreeBrowserFixture fixture (juce::Array<juce::File> (mounts.getChildFile ("Disk A")));
    const auto home = getTemporaryHome();

    struct Case
    {
        int id;
        juce::File folder;
        const char* text;
    };

    // One volume makes six items, so the appended "/" has id 6 + 2 = 8 and no item has id 7.
    const Case cases[] = {
        {1, fixture.factory, "Factory"},
        {2, fixture.user, "User"},
        {3, home, "Home folder"},
        {4, home.getChildFile ("Documents"), "Documents"},
        {5, home.getChildFile ("Desktop"), "Desktop"},
        {6, mounts.getChildFile ("Disk A"), "Disk A"},
        {8, juce::File ("/"), "/"}, // the appended item opens through its text
    };

    for (const auto& c : cases)
    {
        fixture.choose (c.id);
        EXPECT_EQ (fixture.browser->getRoot(), c.folder) << c.id;
        EXPECT_EQ (fixture.browser->getDirectoryList().getDirectory(), c.folder) << c.id;
        EXPECT_EQ (fixture.browser->getPathBox().getText(), c.text) << c.id;
    }
}

TEST (FileTreeBrowser, aRootJoinsThePathBoxOnceAndShowsAPlaceNameOnlyOnAnExactMatch)
{
    TreeBrowserFixture fixture;
    auto& box = fixture.browser->getPathBox();
    const auto other = fixture.folder.getChildFile ("Other");
    const auto factoryPath = fixture.factory.getFullPathName();

    struct Step
    {
        juce::File root;
        juce::String text;
        juce::StringArray appended;
    };

    // All steps share one browser, so appended items pile up and the order of the steps fixes
    // their ids. "/" is there from the start with 5 + 2 = 7, "Other" gets 6 + 2 = 8 and "gone" 7 +
    // 2 = 9. Setting "Other" twice, or in capitals, adds nothing.
    const Step steps[] = {
        {fixture.factory, "Factory", {"/=7"}},
        // Another letter case is no exact match, but no new item either.
        {juce::File (factoryPath.toUpperCase()), factoryPath.toUpperCase(), {"/=7"}},
        {other, other.getFullPathName(), {"/=7", other.getFullPathName() + "=8"}},
        {other, other.getFullPathName(), {"/=7", other.getFullPathName() + "=8"}},
        {juce::File (other.getFullPathName().toUpperCase()),
         other.getFullPathName().toUpperCase(),
         {"/=7", other.getFullPathName() + "=8"}},
        // A folder that does not exist is shown, empty.
        {other.getChildFile ("gone"),
         other.getChildFile ("gone").getFullPathName(),
         {"/=7", other.getFullPathName() + "=8", other.getChildFile ("gone").getFullPathName() + "=9"}},
        {juce::File(),
         "/",
         {"/=7", other.getFullPathName() + "=8", other.getChildFile ("gone").getFullPathName() + "=9"}},
    };

    for (const auto& step : steps)
    {
        fixture.browser->setRoot (step.root);
        EXPECT_EQ (box.getText(), step.text) << step.root.getFullPathName();

        auto entries = pathBoxEntries (box);
        // Two roots, a separator, three places and another separator make 7. This holds only
        // because the fixture has no volumes.
        entries.removeRange (0, 7); // the places and their separators
        EXPECT_EQ (entries, step.appended) << step.root.getFullPathName();
    }

    // The tree now shows the last step, an empty File: the box reads "/", yet the root item has no
    // rows. The wait comes first because an unfinished listing would have no rows either.
    ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));
    EXPECT_EQ (fixture.browser->getFileTree().getRootItem()->getNumSubItems(), 0)
        << "a missing root stays empty";
}

TEST (FileTreeBrowser, anUnreadableFolderListsAsEmpty)
{
    TreeBrowserFixture fixture;
    const auto locked = fixture.folder.getChildFile ("Locked");
    writeEmptyFile (locked.getChildFile ("Hall.wav"));
    // Mode 0300 leaves write and search but takes away read, so the folder can be entered but not
    // listed.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0300), 0);
    ScopedUnprivilegedUser::makeReachable (locked);

    {
        // Permission bits do not stop the superuser, so the folder must be read as an ordinary
        // user. The inner scope ends this before the results are checked and the mode is put back.
        ScopedUnprivilegedUser otherUser;

        if (! otherUser.isActive())
            GTEST_SKIP() << "cannot act as an ordinary user here";

        fixture.browser->setRoot (locked);
        ASSERT_TRUE (pumpMessagesUntil (
            [&] { return ! fixture.browser->getDirectoryList().isStillLoading(); }, 60000));
        // The thread being done does not mean the tree has heard of it. Draining delivers the
        // change messages that are still queued.
        ASSERT_TRUE (drainPendingMessages());
    }

    EXPECT_EQ (fixture.browser->getDirectoryList().getNumFiles(), 0);
    EXPECT_EQ (fixture.browser->getFileTree().getRootItem()->getNumSubItems(), 0);
    EXPECT_EQ (fixture.browser->getPathBox().getText(), locked.getFullPathName());
    ::chmod (locked.getFullPathName().toRawUTF8(), 0700);
}

TEST (FileTreeBrowser, aChosenTextOpensItsNearestExistingFolder)
{
    TreeBrowserFixture fixture;
    const auto a = fixture.folder.getChildFile ("a");
    ASSERT_TRUE (a.getChildFile ("b").createDirectory());

    struct Case
    {
        juce::String text;
        juce::File expected;
    };

    // The text loses its outer spaces and quotes, then the path climbs until a folder exists.
    // "a/missing/deeper" climbs two levels to "a", and "a/b/c.wav" climbs one to "a/b".
    const Case cases[] = {
        {a.getChildFile ("missing/deeper").getFullPathName(), a},
        {"\"" + a.getChildFile ("b").getFullPathName() + "\"", a.getChildFile ("b")},
        {"  " + a.getFullPathName() + "  ", a},
        {a.getChildFile ("b/c.wav").getFullPathName(), a.getChildFile ("b")},
        // Nothing changes: no text, a text that is no absolute path.
        {"", fixture.folder},
        {"   ", fixture.folder},
        {"relative/folder", fixture.folder},
    };

    for (const auto& c : cases)
    {
        // Resetting the root for each case lets a text that changes nothing show up as
        // fixture.folder, not as the result of the case before.
        fixture.browser->setRoot (fixture.folder);
        fixture.browser->getPathBox().setText (c.text, juce::sendNotificationSync);
        EXPECT_EQ (fixture.browser->getRoot(), c.expected) << c.text;
    }
}

TEST (FileTreeBrowser, aNamedRootWithoutAFolderOpensNothing)
{
    SkinnedStore store;
    const auto start = makeTemporaryFolder ("start");
    ListedVolumes volumes;
    FileTreeBrowser browser (treeTestWildcard, {{"Factory", start.getFullPathName()}, {"User", {}}}, volumes);
    browser.setRoot (start);

    // Id 2 is "User", which was given no path. The choice must leave the root where setRoot put
    // it.
    browser.getPathBox().setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (browser.getRoot(), start);
}

TEST (FileTreeBrowser, layoutPutsThePathBoxAndTheButtonAboveTheTree)
{
    TreeBrowserFixture fixture;
    auto& browser = *fixture.browser;

    struct Case
    {
        int height, gap;
    };

    // Of the 260 pixels in width, the button takes the last 20 and the box ends 5 before it, at
    // 235. The tree gets the remaining height: 446 - 20 = 426 from y 20, then 446 - 30 - 5 = 411
    // from y 35.
    for (const auto c : {Case{20, 0}, Case{30, 5}})
    {
        browser.pathBoxHeight = c.height;
        browser.pathBoxGap = c.gap;
        browser.setSize (260, 446);
        // setSize calls resized only when the size changes. In the second case the size is the
        // same as in the first, so without this call the new height and gap would have no effect.
        browser.resized();

        EXPECT_EQ (browser.getPathBox().getBounds(), juce::Rectangle<int> (0, 0, 235, c.height));
        EXPECT_EQ (browser.getRefreshButton().getBounds(), juce::Rectangle<int> (240, 0, 20, c.height));
        EXPECT_EQ (browser.getFileTree().getBounds(),
                   juce::Rectangle<int> (0, c.height + c.gap, 260, 446 - c.height - c.gap));
    }
}

TEST (FileTreeBrowser, theTreeListsFoldersAndMatchingFilesAndTakesItsSkinColours)
{
    TreeBrowserFixture fixture;
    writeEmptyFile (fixture.user.getChildFile ("Room.wav"));
    writeEmptyFile (fixture.user.getChildFile ("Notes.txt"));
    ASSERT_TRUE (fixture.user.getChildFile ("Halls").createDirectory());

    fixture.browser->setRoot (fixture.user);
    ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));

    auto& tree = fixture.browser->getFileTree();
    auto* root = tree.getRootItem();
    // ASSERT, because the next lines use both rows through pointers. "Notes.txt" does not match
    // the wildcard and gets no row.
    ASSERT_EQ (root->getNumSubItems(), 2);
    EXPECT_EQ (root->getSubItem (0)->getUniqueName(), fixture.user.getChildFile ("Halls").getFullPathName());
    EXPECT_EQ (root->getSubItem (1)->getUniqueName(),
               fixture.user.getChildFile ("Room.wav").getFullPathName());
    EXPECT_EQ (tree.getDragAndDropDescription(), "AudioFileTree");
    EXPECT_TRUE (tree.isMultiSelectEnabled());
    EXPECT_FALSE (tree.getWantsKeyboardFocus());

    namespace Ids = VantLib::SkinColourIds;
    // The colours change after the browser was built and are read back without pumping messages,
    // so a store change has to reach the tree and the path box at once.
    fixture.store.setColour (Ids::FlatDesign_File_Tree_Lines.toString(), 0xff102030);
    fixture.store.setColour (Ids::FlatDesign_File_Tree_Text.toString(), 0xff405060);
    fixture.store.setColour (Ids::FlatDesign_Combo_Box_Background.toString(), 0xff708090);
    EXPECT_EQ (tree.findColour (juce::TreeView::linesColourId), juce::Colour (0xff102030));
    EXPECT_EQ (tree.findColour (juce::DirectoryContentsDisplayComponent::textColourId),
               juce::Colour (0xff405060));
    EXPECT_EQ (fixture.browser->getPathBox().findColour (juce::ComboBox::backgroundColourId),
               juce::Colour (0xff708090));
}

TEST (FileTreeBrowser, theRefreshPictureIsAWhiteCircularArrow)
{
    TreeBrowserFixture fixture;
    const auto picture = fixture.browser->getRefreshButton().getNormalImage();

    ASSERT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 120, 120));
    EXPECT_TRUE (picture.hasAlphaChannel());
    // Exactly white, but for rounding where the alpha is low.
    EXPECT_EQ (countPixels (picture, picture.getBounds(),
                            [] (juce::Colour c) {
                                // The darkest channel decides, so a tint is caught too: (255, 255,
                                // 200) counts as not white.
                                return c.getAlpha() != 0 &&
                                       juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) < 240;
                            }),
               0)
        << "white wherever it is not transparent";
    // A blank picture would pass the check above, so this asks for more than 1000 solid pixels out
    // of 120 x 120 = 14400.
    EXPECT_GT (
        countPixels (picture, picture.getBounds(), [] (juce::Colour c) { return c.getAlpha() == 255; }),
        1000);
    EXPECT_EQ (picture.getPixelAt (60, 60).getAlpha(), 0) << "a ring, open in the middle";
}

TEST (FileTreeBrowser, refreshIsIgnoredWhileARestoreRunsAndWorksAgainAfterTheTenthTick)
{
    TreeBrowserFixture fixture;
    ASSERT_TRUE (fixture.user.getChildFile ("Halls").createDirectory());
    fixture.browser->setRoot (fixture.user);
    ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));

    // The outer element stands for the root row and the nested one for the open "Halls" folder
    // inside it.
    auto restored = std::make_unique<juce::XmlElement> ("OPEN");
    restored->setAttribute ("id", "/");
    restored->createNewChildElement ("OPEN")->setAttribute (
        "id", fixture.user.getChildFile ("Halls").getFullPathName());
    // Taken now because the XML is moved into the browser on the next line.
    const auto expected = juce::ValueTree::fromXml (*restored);

    fixture.browser->restoreOpennessState (std::move (restored));
    fixture.browser->refresh();

    EXPECT_TRUE (fixture.browser->isRestoring());
    EXPECT_EQ (fixture.browser->getTimerInterval(), 100);
    // During a restore the browser reports the state it was given, not what the tree happens to
    // have open at that moment.
    EXPECT_TRUE (fixture.browser->getOpennessState().isEquivalentTo (expected)) << "the restore's own state";
    EXPECT_FALSE (fixture.browser->getDirectoryList().isStillLoading()) << "no rescan";

    // Nothing pumps messages in this loop, so the real timer cannot fire in between. The restore
    // therefore has to last exactly restoreTicks calls: it is still running before each one and
    // over after the last.
    for (int tick = 1; tick <= FileTreeBrowser::restoreTicks; ++tick)
    {
        EXPECT_TRUE (fixture.browser->isRestoring()) << tick;
        fixture.browser->timerCallback();
    }

    EXPECT_FALSE (fixture.browser->isRestoring());
    EXPECT_FALSE (fixture.browser->isTimerRunning());
    EXPECT_TRUE (fixture.browser->getOpennessState().isValid());
    EXPECT_EQ (fixture.browser->getOpennessState()["CurrentRoot"].toString(), fixture.user.getFullPathName());

    // Attached before refresh, so the first change message of the rescan cannot be missed.
    ChangeCounter listChanges (fixture.browser->getDirectoryList());
    fixture.browser->refresh();
    // A refresh starts a restore of its own, which is how open folders survive the rescan.
    EXPECT_TRUE (fixture.browser->isRestoring());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return listChanges.count > 0; }, 20000)) << "rescanned";
    ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));
}

TEST (FileTreeBrowser, refreshShowsNewFilesAndKeepsTheOpenFolders)
{
    TreeBrowserFixture fixture;
    const auto halls = fixture.user.getChildFile ("Halls");
    writeEmptyFile (halls.getChildFile ("Large.wav"));
    fixture.browser->setRoot (fixture.user);
    ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));
    findItem (*fixture.browser, halls)->setOpen (true);
    // Opening "Halls" starts a listing of its contents, which has to finish before the new file is
    // written. Otherwise "Small.wav" could show up without any refresh.
    ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));

    writeEmptyFile (halls.getChildFile ("Small.wav"));
    fixture.browser->getRefreshButton().triggerClick();
    // triggerClick only posts the click, so the refresh does not start until messages are pumped.
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_TRUE (fixture.browser->isRestoring());

    // Waiting for listings pumps messages, so the real timer may tick as well and end the restore
    // early. That is why the loop also checks isRestoring.
    for (int tick = 0; tick < FileTreeBrowser::restoreTicks && fixture.browser->isRestoring(); ++tick)
    {
        fixture.browser->timerCallback();
        ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));
    }

    EXPECT_EQ (openFolders (*fixture.browser->getFileTree().getRootItem()),
               juce::StringArray (halls.getFullPathName()));
    EXPECT_NE (findItem (*fixture.browser, halls.getChildFile ("Small.wav")), nullptr);
}

TEST (FileTreeBrowser, aDeepSelectionTimerSelectsTheFileThenDeletesItself)
{
    using Timer = FileTreeBrowser::SelectDeeplyNestedFileTimer;
    TreeBrowserFixture fixture;
    const auto target = fixture.user.getChildFile ("1/2/3/4/5/6/Deep.wav");
    writeEmptyFile (target);
    fixture.browser->setRoot (fixture.user);
    ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));

    constexpr int retries = 9;
    // The timer owns itself: it goes at the end of its budget or with its tree, so the test must
    // not delete it. After the last timerCallback below, this pointer must not be used.
    auto* timer = new Timer (target, fixture.browser->getFileTree(), retries);
    ASSERT_EQ (Timer::getLiveTimers(), juce::Array<Timer*> (timer));

    // Each tick opens one more folder on the way; then it keeps the file selected.
    for (int tick = 1; tick <= retries + 1; ++tick)
    {
        timer->timerCallback();
        ASSERT_EQ (Timer::getLiveTimers().size(), 1) << tick;
        // A folder's rows exist only once it has been read, so the next tick can open the next
        // level only after this wait.
        ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));
    }

    EXPECT_EQ (fixture.browser->getFileTree().getSelectedFile(), target);
    EXPECT_EQ (openFolders (*fixture.browser->getFileTree().getRootItem()).size(), 6);

    // With 9 retries the timer lives through 9 + 1 = 10 ticks, enough for the six folders on the
    // way. This eleventh tick deletes it.
    timer->timerCallback();
    EXPECT_TRUE (Timer::getLiveTimers().isEmpty());
}

// A host may close the editor and unload the plug-in before the message loop runs again.
TEST (FileTreeBrowser, aDeepSelectionTimerGoesWithItsBrowser)
{
    using Timer = FileTreeBrowser::SelectDeeplyNestedFileTimer;

    struct Case
    {
        int retries;
        int ticksBeforeTheTreeGoes;
    };

    // The tree goes at three stages: before any tick, in the middle of the budget, and with 0
    // retries after the 0 + 1 ticks the timer survives, when its next tick would delete it.
    for (const auto c : {Case{5, 0}, Case{5, 2}, Case{0, 1}})
    {
        TreeBrowserFixture fixture;
        fixture.browser->setRoot (fixture.user);
        auto* timer =
            new Timer (fixture.user.getChildFile ("Missing.wav"), fixture.browser->getFileTree(), c.retries);

        for (int tick = 0; tick < c.ticksBeforeTheTreeGoes; ++tick)
            timer->timerCallback();

        // The timer must still be alive here, or finding none after the reset would prove nothing.
        ASSERT_EQ (Timer::getLiveTimers().size(), 1);
        fixture.browser.reset();
        EXPECT_TRUE (Timer::getLiveTimers().isEmpty()) << c.retries << " " << c.ticksBeforeTheTreeGoes;
    }
}

TEST (FileTreeBrowser, aTimerForAFileItNeverFindsWorksItsBudgetThenDeletesItself)
{
    using Timer = FileTreeBrowser::SelectDeeplyNestedFileTimer;
    TreeBrowserFixture fixture;
    fixture.browser->setRoot (fixture.user);
    ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));
    // The file lies beside the root's folder, not below it, so no tick can reach it. With 3
    // retries the timer lives through 3 + 1 = 4 ticks and the fifth deletes it.
    auto* timer =
        new Timer (fixture.folder.getChildFile ("Elsewhere.wav"), fixture.browser->getFileTree(), 3);

    for (int tick = 1; tick <= 4; ++tick)
    {
        timer->timerCallback();
        ASSERT_EQ (Timer::getLiveTimers().size(), 1) << tick;
    }

    timer->timerCallback();
    EXPECT_TRUE (Timer::getLiveTimers().isEmpty());
}

TEST (FileTreeBrowser, tenThousandFilesAreListedCompletelyInNaturalOrderInWholeBatches)
{
    TreeBrowserFixture fixture;
    const auto big = fixture.folder.getChildFile ("Big");
    ASSERT_TRUE (big.getChildFile ("Sub").createDirectory());
    constexpr int numFiles = 10000;

    for (int i = 0; i < numFiles; ++i)
    {
        ASSERT_TRUE (big.getChildFile ("Impulse " + juce::String (i) + ".wav").create().wasOk());

        if (i % 100 == 0)
        {
            // These 100 files do not match the wildcard. They must get no row and must not be
            // counted in the batches.
            ASSERT_TRUE (big.getChildFile ("Notes " + juce::String (i) + ".txt").create().wasOk());
        }
    }

    auto& list = fixture.browser->getDirectoryList();
    auto& tree = fixture.browser->getFileTree();

    // What the message thread sees at each change message: only whole batches, each sorted.
    struct BatchWatch : public juce::ChangeListener
    {
        explicit BatchWatch (VantLib::FolderContentsList& listToWatch)
            : list (listToWatch)
        {
            list.addChangeListener (this);
        }

        // The watch is declared after the fixture, so it leaves the list's listeners while the
        // list still exists.
        ~BatchWatch() override { list.removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            // Fetched once per message, so the size and the order are judged on the same set of
            // entries.
            const auto entries = list.getEntries();
            sizes.add ((int) entries->size());

            // Counts neighbours that are not strictly in order, so a name listed twice counts too.
            // Natural order puts "Impulse 2.wav" before "Impulse 10.wav". Starting at 1 keeps the
            // loop from running on an empty list.
            for (size_t i = 1; i < entries->size(); ++i)
                unsorted += (*entries)[i - 1].filename.compareNatural ((*entries)[i].filename) >= 0 ? 1 : 0;
        }

        VantLib::FolderContentsList& list;
        juce::Array<int> sizes;
        int unsorted = 0;
    } watch (list);

    fixture.browser->setRoot (big);
    EXPECT_TRUE (list.isStillLoading()) << "setRoot does not wait for the listing";
    // Rows are added by messages, and none has been pumped since setRoot, so the tree is still
    // empty however far the thread has got.
    EXPECT_EQ (tree.getRootItem()->getNumSubItems(), 0);

    // Both conditions are needed, because the list can be complete before the tree has handled the
    // last change message. The extra row is "Sub".
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return ! list.isStillLoading() && tree.getRootItem()->getNumSubItems() == numFiles + 1; },
        600000));
    ASSERT_TRUE (drainPendingMessages());

    // The folder first ("Sub" sorts after "Impulse ..." by name: folders are not put first), then
    // the files in natural order: 0, 1, 2, ..., 9999.
    juce::StringArray expected;

    for (int i = 0; i < numFiles; ++i)
        expected.add (big.getChildFile ("Impulse " + juce::String (i) + ".wav").getFullPathName());

    expected.add (big.getChildFile ("Sub").getFullPathName());
    juce::StringArray rows;

    for (int i = 0; i < tree.getRootItem()->getNumSubItems(); ++i)
        rows.add (tree.getRootItem()->getSubItem (i)->getUniqueName());

    EXPECT_EQ (rows, expected);
    EXPECT_EQ (watch.unsorted, 0);

    // Batches of 256, 1024, 4096 and the rest: the list grows only by whole ones.
    juce::Array<int> wholeBatches{0, 256, 256 + 1024, 256 + 1024 + 4096, numFiles + 1};

    // The running totals are 256, 1280, 5376 and 10001, the last batch holding 4625 entries.
    // Change messages can merge while they are queued, so a total may be skipped. The test
    // therefore accepts these sizes but does not demand each of them.
    for (const auto size : watch.sizes)
        EXPECT_TRUE (wholeBatches.contains (size)) << size;
}

TEST (FileTreeBrowser, aFolderWithUnreadableEntriesListsWhatItCan)
{
    TreeBrowserFixture fixture;
    const auto mixed = fixture.folder.getChildFile ("Mixed");
    const auto locked = mixed.getChildFile ("Locked");
    writeEmptyFile (mixed.getChildFile ("A.wav"));
    writeEmptyFile (mixed.getChildFile ("B.wav"));
    writeEmptyFile (locked.getChildFile ("Hidden.wav"));
    const auto secret = writeEmptyFile (mixed.getChildFile ("Secret.wav"));
    const auto gone = mixed.getChildFile ("Gone.wav");
    // A link whose target does not exist. The checks at the end leave open whether it gets a row.
    ASSERT_EQ (::symlink (mixed.getChildFile ("Missing.wav").getFullPathName().toRawUTF8(),
                          gone.getFullPathName().toRawUTF8()),
               0);
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    // A file's name is read from its folder, not from the file, so "Secret.wav" must still be
    // listed although it cannot be opened.
    ASSERT_EQ (::chmod (secret.getFullPathName().toRawUTF8(), 0), 0);
    ScopedUnprivilegedUser::makeReachable (mixed);

    // Kept outside the inner scope, so the results can be checked after the test has its own
    // rights back.
    juce::StringArray rows, lockedRows;
    {
        ScopedUnprivilegedUser otherUser;

        if (! otherUser.isActive())
            GTEST_SKIP() << "cannot act as an ordinary user here";

        fixture.browser->setRoot (mixed);
        ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));

        auto* root = fixture.browser->getFileTree().getRootItem();

        for (int i = 0; i < root->getNumSubItems(); ++i)
            rows.add (juce::File (root->getSubItem (i)->getUniqueName()).getFileName());

        // The folder that cannot be read opens, and lists nothing.
        if (auto* item = findItem (*fixture.browser, locked))
        {
            item->setOpen (true);
            ASSERT_TRUE (waitForListings (*fixture.browser, treeTestWildcard));
            lockedRows.add (juce::String (item->getNumSubItems()));
        }
    }

    ::chmod (locked.getFullPathName().toRawUTF8(), 0700);
    ::chmod (secret.getFullPathName().toRawUTF8(), 0600);

    for (const auto* readable : {"A.wav", "B.wav", "Locked", "Secret.wav"})
        EXPECT_TRUE (rows.contains (readable)) << readable << " in " << rows.joinIntoString (", ");

    // lockedRows is filled only if the "Locked" row was found, so this fails both when the row is
    // missing and when it has children.
    EXPECT_EQ (lockedRows, juce::StringArray ("0"));
}
