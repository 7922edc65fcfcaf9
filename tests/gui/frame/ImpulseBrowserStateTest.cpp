/*
 * Follows the impulse browser's file tree through saving and restoring. A selection after a user
 * click arms a timer, whose callback writes the open folders, selection and root to the browser
 * settings as a value tree; a new browser reads that when constructed and otherwise falls back to
 * the impulse in use. Folder contents arrive asynchronously, so tests wait for listings before
 * they look up rows, and only then run the restore or selection timers. The remaining tests cover
 * refreshing after a file is written, changing the root folders and the file filter.
 */
#include "ImpulseBrowserTestSupport.h"

#include "gui/FaderTestSupport.h"

#include "gui/frame/IRFileBrowserLook.h"

#include "support/ChangeCounter.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using VantLib::IRFileBrowser;

namespace
{
using SelectionTimer = VantLib::FileTreeBrowser::SelectDeeplyNestedFileTimer;

// Looks at direct children only, which is enough because JUCE puts the "SELECTED" entries straight
// under the root of an openness state, however deep the selected item lies.
juce::StringArray selectedItemIds (const juce::ValueTree& state)
{
    juce::StringArray ids;

    for (const auto& child : state)
        if (child.hasType ("SELECTED"))
            ids.add (child["id"].toString());

    return ids;
}

/** A tree state with the root open and the given property "CurrentRoot" (none when void). */
juce::ValueTree opennessStateWithRoot (const juce::var& currentRoot)
{
    juce::ValueTree state ("OPEN");
    state.setProperty ("id", "/", nullptr);

    // Leaving the property out is a different case from storing an empty string, and the tests
    // below use both.
    if (! currentRoot.isVoid())
        state.setProperty ("CurrentRoot", currentRoot, nullptr);

    return state;
}

// Keeps the given order, so callers must name the folders in the order in which the open ones are
// listed: a parent before its child.
juce::StringArray fullPathsOf (std::initializer_list<juce::File> files)
{
    juce::StringArray result;

    for (const auto& file : files)
        result.add (file.getFullPathName());

    return result;
}
} // namespace

TEST (ImpulseBrowserState, aSelectionAfterTheUsersClickArmsAOneSecondSaveOfTheTreeWithItsRoot)
{
    BrowserOnModel model;
    const auto room = writeImpulse (model.user.getChildFile ("Room.wav"));
    ASSERT_TRUE (model.user.getChildFile ("Halls").createDirectory());
    auto& browser = model.makeBrowser();
    auto& settings = model.mainData.getBrowserSettings();
    model.tree().setRoot (model.user);
    // The rows must exist before a file can be selected by its path.
    ASSERT_TRUE (model.waitForListings());
    EXPECT_FALSE (browser.isTimerRunning());

    // What the browser shows by itself when it opens is not remembered.
    model.tree().getFileTree().setSelectedFile (model.user.getChildFile ("Halls"));
    EXPECT_FALSE (browser.isTimerRunning());

    // The user's click (which selects the item first) arms it, and so does every later selection.
    browser.fileClicked (model.user.getChildFile ("Halls"), tovi::test::faders::mouseEventOn (browser, {}));
    EXPECT_TRUE (browser.isTimerRunning());
    // Stopping the timer by hand makes the next check meaningful: if it runs again, the selection
    // alone armed it, without a second click.
    browser.stopTimer();
    model.tree().getFileTree().setSelectedFile (room);
    EXPECT_TRUE (browser.isTimerRunning());
    EXPECT_EQ (browser.getTimerInterval(), 1000);
    EXPECT_FALSE (settings.getFileBrowserOpennessState().isValid()) << "not before the timer";

    ChangeCounter settingsChanges (settings);
    // Calling the callback directly stands for the second running out, so the test doesn't have to
    // wait.
    browser.timerCallback();

    EXPECT_FALSE (browser.isTimerRunning()) << "one shot";
    const auto state = settings.getFileBrowserOpennessState();
    EXPECT_TRUE (state.hasType ("OPEN"));
    // In the identifier below the root's own name "/" turns into a backslash, so /a/Room.wav is
    // stored as "/\/\a\Room.wav". Joining the ids also shows that exactly one item is selected.
    EXPECT_EQ (state["CurrentRoot"].toString(), model.user.getFullPathName());
    // JUCE's item identifier: the unique names from the root down, their "/" written as backslashes.
    EXPECT_EQ (selectedItemIds (state).joinIntoString ("|"),
               "/\\/" + room.getFullPathName().replaceCharacter ('/', '\\'));
    EXPECT_TRUE (state.hasProperty ("scrollPos"));
    EXPECT_EQ (settingsChanges.dispatch(), 1);

    browser.timerCallback();
    // The counter keeps its total: still 1 means that the second callback added no change message.
    EXPECT_EQ (settingsChanges.dispatch(), 1) << "the same state again sends nothing";

    // The callback has stopped the timer, so if it were running after this, opening the folder
    // would have armed it.
    findItem (model.tree(), model.user.getChildFile ("Halls"))->setOpen (true);
    EXPECT_FALSE (browser.isTimerRunning()) << "opening a folder is no selection";
}

TEST (ImpulseBrowserState, aSecondBrowserRestoresTheOpenFoldersTheSelectionAndTheRoot)
{
    BrowserOnModel model;
    const auto halls = model.user.getChildFile ("Halls");
    const auto large = halls.getChildFile ("Large");
    const auto bigHall = writeImpulse (large.getChildFile ("Big Hall.wav"));
    writeImpulse (model.user.getChildFile ("Rooms/Small.wav"));

    {
        auto& first = model.makeBrowser();
        model.tree().setRoot (model.user);
        ASSERT_TRUE (model.waitForListings());
        // A folder's contents are listed only once it is open. "Large" has no row to find until
        // the listing of "Halls" has arrived, hence the wait after each step.
        findItem (model.tree(), halls)->setOpen (true);
        ASSERT_TRUE (model.waitForListings());
        findItem (model.tree(), large)->setOpen (true);
        ASSERT_TRUE (model.waitForListings());
        model.tree().getFileTree().setSelectedFile (bigHall);
        // Saves at once. No click came before, so this relies on the callback storing the state
        // whether or not the timer was armed.
        first.timerCallback();
        // The state outlives the browser because the settings are held by the main data, from
        // which the next browser reads it.
        model.browser.reset();
    }

    model.makeBrowser();
    EXPECT_EQ (model.tree().getRoot(), model.user) << "the stored root, not the factory folder";
    // The restore is only pending here: the folders can't be opened before their rows are listed.
    EXPECT_TRUE (model.tree().isRestoring());
    EXPECT_TRUE (SelectionTimer::getLiveTimers().isEmpty()) << "no selection of the impulse in use";

    ASSERT_TRUE (model.waitForListings());
    ASSERT_TRUE (model.runRestore());

    // The nested folder must be open too, which takes a further listing after "Halls" has been
    // opened again.
    EXPECT_EQ (openFolders (*model.tree().getFileTree().getRootItem()), fullPathsOf ({halls, large}));
    EXPECT_EQ (model.tree().getFileTree().getSelectedFile(), bigHall);
    EXPECT_EQ (model.tree().getFileTree().getNumSelectedFiles(), 1);
}

TEST (ImpulseBrowserState, aStoredRootIsTakenOnlyWhenItNamesAnExistingFolder)
{
    struct Case
    {
        const char* what;
        // A function rather than a value, because the folders belong to the model that each case
        // creates anew.
        std::function<juce::var (BrowserOnModel&)> storedRoot;
        bool usesStoredRoot;
    };

    const Case cases[] = {
        {"an existing folder", [] (BrowserOnModel& m) { return m.user.getFullPathName(); }, true},
        {"none", [] (BrowserOnModel&) { return juce::var(); }, false},
        {"empty", [] (BrowserOnModel&) { return juce::String(); }, false},
        {"a vanished folder",
         [] (BrowserOnModel& m) { return m.user.getChildFile ("Gone").getFullPathName(); }, false},
        {"a file",
         [] (BrowserOnModel& m) { return writeImpulse (m.user.getChildFile ("Room.wav")).getFullPathName(); },
         false},
        {"no absolute path", [] (BrowserOnModel&) { return juce::String ("User"); }, false},
    };

    for (const auto& c : cases)
    {
        BrowserOnModel model;
        // Must run before the browser is made, as one case first writes the file whose path it
        // returns.
        const auto stored = c.storedRoot (model);
        model.mainData.getBrowserSettings().setFileBrowserOpennessState (opennessStateWithRoot (stored));
        model.makeBrowser();

        EXPECT_EQ (model.tree().getRoot(), c.usesStoredRoot ? model.user : model.factory) << c.what;
        // A refused root doesn't cancel the restore: the state is still of type "OPEN", so its
        // folders and selection are pursued in the factory folder.
        EXPECT_TRUE (model.tree().isRestoring()) << c.what;
    }
}

TEST (ImpulseBrowserState, withoutAStateTheBrowserShowsAndSelectsTheImpulseInUse)
{
    struct Case
    {
        const char* what;
        std::function<juce::File (BrowserOnModel&)> impulse; // none: an empty arrangement
        bool inUserFolder;
    };

    const Case cases[] = {
        {"a factory impulse",
         [] (BrowserOnModel& m) { return writeImpulse (m.factory.getChildFile ("Halls/Large/Church.wav")); },
         false},
        {"a user impulse",
         [] (BrowserOnModel& m) { return writeImpulse (m.user.getChildFile ("Mine/Room.wav")); }, true},
        {"no impulse", [] (BrowserOnModel&) { return juce::File(); }, false},
    };

    for (const auto& c : cases)
    {
        BrowserOnModel model;
        const auto impulse = c.impulse (model);

        // The arrangement has to be filled before the browser is made, because the constructor
        // picks the root and starts the selection from it.
        if (impulse != juce::File())
            model.load ({impulse});

        model.makeBrowser();
        EXPECT_EQ (model.tree().getRoot(), c.inUserFolder ? model.user : model.factory) << c.what;
        EXPECT_FALSE (model.tree().isRestoring()) << c.what;
        // One timer per browser with an impulse to find and none for an empty arrangement, so
        // nothing keeps looking for a file that isn't there.
        EXPECT_EQ (SelectionTimer::getLiveTimers().size(), impulse != juce::File() ? 1 : 0) << c.what;

        for (auto* timer : SelectionTimer::getLiveTimers())
            EXPECT_EQ (timer->getTimerInterval(), 100);

        ASSERT_TRUE (model.waitForListings());
        // The impulse lies below closed folders, two deep for "Halls/Large/Church.wav", so
        // selecting it takes more than the first listing. With no timer alive this must succeed as
        // well.
        ASSERT_TRUE (model.runSelectionTimers()) << c.what;

        // With no impulse, both sides are the empty file.
        EXPECT_EQ (model.tree().getFileTree().getSelectedFile(), impulse) << c.what;
        EXPECT_EQ (model.tree().getFileTree().getNumSelectedFiles(), impulse != juce::File() ? 1 : 0)
            << c.what;
    }
}

TEST (ImpulseBrowserState, aStoredStateThatIsNoTreeStateOrNamesVanishedItemsRestoresNothing)
{
    struct Case
    {
        const char* what;
        std::function<juce::ValueTree (BrowserOnModel&)> state;
        bool restores;
    };

    // A well-formed state whose items are gone from disk. The restore does start, and must come to
    // an end without opening or selecting anything.
    const auto vanished = [] (BrowserOnModel& m)
    {
        auto state = opennessStateWithRoot (m.user.getFullPathName());
        juce::ValueTree open ("OPEN");
        open.setProperty ("id", m.user.getChildFile ("Gone").getFullPathName(), nullptr);
        state.appendChild (open, nullptr);
        juce::ValueTree selected ("SELECTED");
        selected.setProperty ("id", m.user.getChildFile ("Gone/Hall.wav").getFullPathName(), nullptr);
        state.appendChild (selected, nullptr);
        return state;
    };

    const Case cases[] = {
        {"another kind of tree",
         [] (BrowserOnModel& m)
         {
             // The root property names an existing folder and an "OPEN" child is present, so the
             // type of the top node alone has to rule this state out.
             juce::ValueTree state ("Settings");
             state.setProperty ("CurrentRoot", m.user.getFullPathName(), nullptr);
             state.appendChild (juce::ValueTree ("OPEN"), nullptr);
             return state;
         },
         false},
        {"a closed root",
         [] (BrowserOnModel& m)
         {
             juce::ValueTree state ("CLOSED");
             state.setProperty ("id", "/", nullptr);
             state.setProperty ("CurrentRoot", m.user.getFullPathName(), nullptr);
             return state;
         },
         false},
        {"vanished folders", vanished, true},
    };

    for (const auto& c : cases)
    {
        BrowserOnModel model;
        writeImpulse (model.user.getChildFile ("Room.wav"));
        ASSERT_TRUE (model.user.getChildFile ("Halls").createDirectory());
        model.mainData.getBrowserSettings().setFileBrowserOpennessState (c.state (model));
        model.makeBrowser();
        EXPECT_EQ (model.tree().isRestoring(), c.restores) << c.what;

        // The browser shows the stored root for a restore, else the factory folder; the rows are
        // there either way.
        model.tree().setRoot (model.user);
        ASSERT_TRUE (model.waitForListings()) << c.what;
        // Run for the cases without a restore too, where there is nothing to wait for and it must
        // still report success.
        ASSERT_TRUE (model.runRestore()) << c.what;

        // The two rows are "Room.wav" and "Halls". They prove that the listing arrived, so the
        // empty results below don't merely come from an empty tree.
        EXPECT_EQ (model.tree().getFileTree().getRootItem()->getNumSubItems(), 2) << c.what;
        EXPECT_TRUE (openFolders (*model.tree().getFileTree().getRootItem()).isEmpty()) << c.what;
        EXPECT_EQ (model.tree().getFileTree().getNumSelectedFiles(), 0) << c.what;
    }
}

TEST (ImpulseBrowserState, aWrittenImpulseFileShowsUpWithTheFoldersStillOpen)
{
    BrowserOnModel model;
    const auto mine = model.user.getChildFile ("Mine");
    writeImpulse (mine.getChildFile ("Room.wav"));
    model.makeBrowser();
    model.tree().setRoot (model.user);
    ASSERT_TRUE (model.waitForListings());
    findItem (model.tree(), mine)->setOpen (true);
    ASSERT_TRUE (model.waitForListings());

    const auto written = writeImpulse (mine.getChildFile ("Saved.wav"));
    // Writing to disk alone doesn't change the tree, so the row found at the end must come from
    // the message sent next.
    EXPECT_EQ (findItem (model.tree(), written), nullptr);
    model.mainData.impulseFileWritten.sendChangeMessage();
    // Change messages are delivered asynchronously, so the tree begins its refresh only once the
    // queue has run.
    ASSERT_TRUE (drainPendingMessages());
    // A refresh lists the files afresh and then opens the folders again, through the same restore
    // as a stored state.
    ASSERT_TRUE (model.tree().isRestoring());
    ASSERT_TRUE (model.waitForListings());
    ASSERT_TRUE (model.runRestore());

    EXPECT_NE (findItem (model.tree(), written), nullptr);
    EXPECT_EQ (openFolders (*model.tree().getFileTree().getRootItem()), fullPathsOf ({mine}));
}

TEST (ImpulseBrowserState, newRootsRebuildTheTreeOnlyWhenTheyDiffer)
{
    BrowserOnModel model;
    const auto otherUser = model.processor.folder.getChildFile ("Other User");
    const auto room = writeImpulse (otherUser.getChildFile ("Room.wav"));
    auto& browser = model.makeBrowser();
    auto* first = browser.getTreeBrowser();

    // The same pointer before and after shows that the tree was kept, and with it the user's open
    // folders and selection.
    browser.setRootDirectories (model.user, model.factory);
    EXPECT_EQ (browser.getTreeBrowser(), first);
    browser.setRootDirectories (juce::File (model.user.getFullPathName().toUpperCase()),
                                juce::File (model.factory.getFullPathName().toLowerCase()));
    EXPECT_EQ (browser.getTreeBrowser(), first) << "letter case alone changes nothing";
    EXPECT_EQ (browser.getUserDirectory(), model.user);

    browser.setRootDirectories (otherUser, model.factory);
    ASSERT_NE (browser.getTreeBrowser(), nullptr);
    EXPECT_EQ (browser.getUserDirectory(), otherUser);
    // The new tree opens at the changed user folder. It starts without any setup, so the bounds,
    // path box sizes, look and named roots checked below have to be given to it again.
    EXPECT_EQ (model.tree().getRoot(), otherUser);
    EXPECT_EQ (model.tree().getBounds(), browser.getLocalBounds());
    EXPECT_EQ (model.tree().pathBoxHeight, 30);
    EXPECT_EQ (model.tree().pathBoxGap, 5);
    EXPECT_EQ (&model.tree().getFileTree().getLookAndFeel(),
               static_cast<juce::LookAndFeel*> (&browser.getLook()));
    EXPECT_EQ (model.tree().getPathBox().getItemText (0), "Tovi Factory Impulses");
    EXPECT_EQ (model.tree().getPathBox().getItemText (1), "Tovi User Impulses");

    // The new tree tells the browser of its clicks.
    ASSERT_TRUE (model.waitForListings());
    // Sent through the tree itself instead of calling the browser, so the file is arranged only if
    // the browser listens to the new tree.
    model.tree().getFileTree().sendMouseClickMessage (
        room, tovi::test::faders::mouseEventOn (model.tree().getFileTree(), {}));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (model.arrangedFiles(), fullPathsOf ({room}));
}

TEST (ImpulseBrowserState, twoEmptyFoldersStillGiveATree)
{
    BrowserOnModel model;
    // Constructed directly because the model's own helper takes no folders; both arguments here
    // are empty files.
    IRFileBrowser browser (model.mainData.getBrowserSettings(), model.mainData.getArrangement(), {}, {},
                           model.mainData);

    ASSERT_NE (browser.getTreeBrowser(), nullptr);
    EXPECT_EQ (browser.getTreeBrowser()->getRoot(), juce::File());
    // Both named roots have the empty path; the later one names it.
    EXPECT_EQ (browser.getTreeBrowser()->getPathBox().getText(), "Tovi User Impulses");
}

TEST (ImpulseBrowserState, theTreeListsTheAudioFormatsJuceReadsAndTheImpulseFiles)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::StringArray patterns;

    // One format can bring several extensions, and two formats can share one; duplicates are
    // dropped regardless of letter case. The order of registration is kept, as the joined text is
    // compared as a whole.
    for (auto* format : formats)
        for (auto extension : format->getFileExtensions())
            patterns.addIfNotAlreadyThere ("*" + extension.trim(), true);

    BrowserOnModel model;
    // The impulse files' own patterns come last, giving a text of the form
    // "*.wav;...;*.tovi;*.tovi3".
    EXPECT_EQ (model.makeBrowser().getWildcard(), patterns.joinIntoString (";") + ";*.tovi;*.tovi3");
    // Guards the comparison above, which would also hold if JUCE had been built without FLAC or
    // Ogg support.
    EXPECT_TRUE (patterns.contains ("*.wav") && patterns.contains ("*.flac") && patterns.contains ("*.ogg"));
}
