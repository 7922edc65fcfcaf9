// The referenced-files view on temporary folders of WAV files: its rows, the chooser's buttons,
// the folder search and the replacement of a file's location, driven through the window's peer.

#include "gui/impulse/AudioFileArrangementFileSelector.h"
#include "gui/impulse/AudioFileArrangementFileSelectorDialog.h"

#include "gui/WidgetTestSupport.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/UnprivilegedUser.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tovi::test;
using tovi::test::widgets::DesktopHost;
using Selector = VantLib::AudioFileArrangementFileSelector;
using VantLib::MultiPlatformFileLocation;

namespace
{
/** A file library over a folder of its own. */
struct ReferencedFolderLibrary : public VantLib::FileAccessCallback
{
    // The view shows a file under this folder as the library id and the path below the folder,
    // such as "[UserLib]:sub/Gone.wav".
    juce::String getBaseDirectoryPath() override { return folder.getFullPathName(); }
    juce::String getLibraryId() override { return "UserLib"; }

    // Not removed by this struct; the fixture's destructor deletes it.
    juce::File folder = makeTemporaryFolder ("referenced");
};

// Callers pass paths in folders that do not exist yet, such as "sub/Gone.wav", and count on these
// being made. A failed write marks the test as failed, but the file is still returned.
juce::File writeReferencedImpulse (const juce::File& file, int numChannels = 1)
{
    EXPECT_TRUE (
        writeFloatWave (file, numChannels, 32, 48000.0, [] (int, int i) { return (float) i / 100.0f; }));
    return file;
}

/** A view on an arrangement of the library, put on the desktop at 900 x 600. */
struct ReferencedFilesFixture
{
    // The two functions given to the view only count their calls, so nothing closes or reacts by
    // itself during a test.
    ReferencedFilesFixture()
    {
        view = std::make_unique<Selector> (
            arrangement, [this] { ++missingCalls; }, [this] { ++closeCalls; });
        view->setSize (900, 600);
        host = std::make_unique<DesktopHost> (*view);
    }

    // The host goes before the view it shows, and the folder last, once nothing can be searching
    // it. A test may have reset both pointers already; a second reset does nothing.
    ~ReferencedFilesFixture()
    {
        host.reset();
        view.reset();
        library.folder.deleteRecursively();
    }

    /** Makes these files the arrangement, one item per channel, then lets the view rebuild. */
    void load (const juce::StringArray& paths)
    {
        juce::String error;
        EXPECT_TRUE (arrangement.setFiles (paths, true, &error)) << error;
        EXPECT_TRUE (drainPendingMessages());
    }

    // Puts in locations as they are, so a test can have an item whose file never existed.
    void restore (const std::vector<VantLib::AudioFileArrangement::Item>& items)
    {
        arrangement.restore ({}, items);
        EXPECT_TRUE (drainPendingMessages());
    }

    /** A click on the centre of a child somewhere inside the view. */
    void clickOn (juce::Component& child)
    {
        // A failure leaves only this method; the test itself goes on.
        ASSERT_TRUE (child.isShowing());
        // The host takes points in the view's coordinates, so the child's bounds are converted
        // first, however deeply the child is nested.
        host->click (view->getLocalArea (&child, child.getLocalBounds()).getCentre().toFloat());
        drainPendingMessages();
    }

    // Opens the dialog by the row's own button, as a user would. The dialog goes with the view, so
    // the reference must not be used after the view is reset.
    Selector::ChooseFileDialog& openChooser (int row)
    {
        clickOn (view->getRows()[row]->getSelectButton());
        EXPECT_NE (view->getChooser(), nullptr);
        return *view->getChooser();
    }

    // Declared before the arrangement, which is given a pointer to it, so the library is built
    // first and destroyed last.
    ReferencedFolderLibrary library;
    VantLib::AudioFileArrangement arrangement{{&library}};
    int missingCalls = 0, closeCalls = 0;
    std::unique_ptr<Selector> view;
    std::unique_ptr<DesktopHost> host;
};

// Gives the state texts in row order, so comparing the list also checks the number of rows.
juce::StringArray rowStateTexts (const Selector& view)
{
    juce::StringArray texts;

    for (auto* row : view.getRows())
        texts.add (row->getStateLabel().getText());

    return texts;
}

/** Selects an entry of the chooser's browser as a typed file name does (the browser tells of it
    asynchronously). */
void selectChooserEntry (Selector::ChooseFileDialog& chooser, const juce::File& entry)
{
    // The root must be the parent, because the name is then looked up in it. This way a folder is
    // selected as an entry of its parent rather than opened.
    chooser.getBrowser().setRoot (entry.getParentDirectory());
    chooser.getBrowser().setFileName (entry.getFileName());
    EXPECT_TRUE (drainPendingMessages());
}

/** Every text a label shows, in order: the label's text value is replaced by this one, which
    keeps each text set. Shared with the label, so that a text set while the label goes finds it. */
class ShownTextRecorder : public juce::Value::ValueSource
{
public:
    // Starts from the label's present text, so that text is not recorded as newly shown.
    explicit ShownTextRecorder (juce::Label& label)
        : current (label.getText())
    {
        // The label's value now holds a counted reference to this object, so a recorder must be
        // created with new and never live on the stack.
        label.getTextValue().referTo (juce::Value (this));
    }

    juce::var getValue() const override { return current; }

    void setValue (const juce::var& newValue) override
    {
        // Setting the same text again is neither recorded nor announced.
        if (newValue.toString() != current)
        {
            current = newValue.toString();
            shown.add (current);
            // False makes the message asynchronous: the text is recorded at once, while listeners
            // hear of it from the message loop.
            sendChangeMessage (false);
        }
    }

    juce::StringArray shown;

private:
    juce::String current;
};

juce::ReferenceCountedObjectPtr<ShownTextRecorder> recordStatus (Selector::ChooseFileDialog& chooser)
{
    // Owned jointly by the label and the returned pointer, so the recorded texts can still be read
    // whichever lets go first.
    return new ShownTextRecorder (chooser.getStatusLabel());
}

/** Whether the status texts shown, less the search's progress ("Search in: ..."), are the expected
    ones in their order and end with the last; a text replaced before the label showed it may be
    missing. */
bool showsInOrder (const juce::StringArray& shown, const juce::StringArray& expected)
{
    // Position in expected. It is not advanced past a match, so the same text may be shown twice
    // in a row.
    int next = 0;
    juce::String last;

    for (const auto& text : shown)
    {
        if (text.startsWith ("Search in: "))
            continue;

        // Skips expected texts that were not shown. With "Search finished", a found text and ""
        // expected, showing only the first and the last moves from 0 to 2 and passes.
        while (next < expected.size() && expected[next] != text)
            ++next;

        // The text is unknown or came out of order: a found text fails here when only "Search
        // finished" and "" are expected.
        if (next == expected.size())
            return false;

        last = text;
    }

    // Skipped texts are allowed in between but not at the end: the last one shown must be the last
    // expected.
    return ! expected.isEmpty() && last == expected[expected.size() - 1];
}

/** Runs the message loop until the search has ended, its delayed actions have run and the status
    they left is shown. The search posts what starts the delayed actions before it ends. */
bool waitForChooserSearchEnd (Selector::ChooseFileDialog& chooser)
{
    const auto actionsPending = [&chooser]
    { return chooser.getFoundAction().isTimerRunning() || chooser.getClearAction().isTimerRunning(); };

    // The order matters. Once the thread has ended, the first delivery lets its posted messages
    // start the timers; without it, the second wait could see no timer running and return too
    // early. The last delivery brings the final status to the label.
    return pumpMessagesUntil ([&chooser] { return ! chooser.isThreadRunning(); }, 20000) &&
           drainPendingMessages() && pumpMessagesUntil ([&] { return ! actionsPending(); }, 20000) &&
           drainPendingMessages();
}
} // namespace

// Runs the same two-file arrangement with and without the second file, and checks texts, the
// missing-file calls and the painted state.
TEST (ReferencedFilesView, rowsTellFoundAndMissingFilesApartInTheirColours)
{
    struct Case
    {
        const char* name;
        bool deleteFile;
        const char* state;
        juce::uint32 stateColour;
        int missingCalls;
    };

    const Case cases[] = {
        {"all files there", false, "Found", 0xff008000, 0},
        {"one file gone", true, "File not found", 0xffff0000, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ReferencedFilesFixture fixture;
        const auto kept = writeReferencedImpulse (fixture.library.folder.getChildFile ("Kept.wav"));
        const auto gone = writeReferencedImpulse (fixture.library.folder.getChildFile ("sub/Gone.wav"));
        fixture.load ({kept.getFullPathName(), gone.getFullPathName()});
        // Cleared after loading, so that only calls caused by the later update count.
        fixture.missingCalls = 0;

        if (c.deleteFile)
        {
            gone.deleteFile();
            // The view is told to look again, since deleting the file does not change the
            // arrangement.
            fixture.view->update();
        }

        ASSERT_EQ (fixture.view->getRows().size(), 2);
        EXPECT_EQ (rowStateTexts (*fixture.view), juce::StringArray ("Found", c.state));
        EXPECT_EQ (fixture.missingCalls, c.missingCalls);

        auto& row = *fixture.view->getRows()[1];
        // Both paths are expected in either case: a missing file still shows where it was.
        EXPECT_EQ (row.getRelativeLabel().getText(), "[UserLib]:sub/Gone.wav");
        EXPECT_EQ (row.getAbsoluteLabel().getText(), gone.getFullPathName());

        const auto picture = takeSnapshot (*fixture.view, c.deleteFile ? "missing" : "found");
        const auto stateArea = fixture.view->getLocalArea (&row.getStateLabel(),
                                                           row.getStateLabel().getLocalBounds().reduced (2));
        // More than half of the area must have the state colour, which makes it the background;
        // the check after it looks for the near-white text on top.
        EXPECT_GT (countPixels (picture, stateArea, isColour (juce::Colour (c.stateColour))),
                   stateArea.getWidth() * stateArea.getHeight() / 2);
        EXPECT_GT (countPixels (picture, stateArea, isColour (juce::Colours::white, 60)), 0);
    }
}

TEST (ReferencedFilesView, oneFileOfSeveralItemsAndAFileWithoutLibraryEachGiveOneRow)
{
    ReferencedFilesFixture fixture;
    // Two channels give two items in the arrangement, but they name one file and so share a row.
    const auto stereo = writeReferencedImpulse (fixture.library.folder.getChildFile ("Room stereo.wav"), 2);
    fixture.load ({stereo.getFullPathName()});
    ASSERT_EQ (fixture.arrangement.getNumChannels(), 2);
    EXPECT_EQ (rowStateTexts (*fixture.view), juce::StringArray ("Found"));

    // No library id is set, hence the empty brackets in the label. The state text also differs
    // from that of a file which resolves but is gone.
    MultiPlatformFileLocation::Fields orphan;
    orphan.absolutePath = "/nowhere/Orphan.wav";
    orphan.relativePath = "Orphan.wav";
    fixture.restore ({{MultiPlatformFileLocation (orphan), 0}});

    ASSERT_EQ (fixture.view->getRows().size(), 1);
    auto& row = *fixture.view->getRows()[0];
    EXPECT_EQ (row.getRelativeLabel().getText(), "[]:Orphan.wav");
    EXPECT_EQ (row.getStateLabel().getText(), "Couldn't resolve filename.");
    EXPECT_TRUE (row.isMissing());
    EXPECT_EQ (fixture.missingCalls, 1);
}

TEST (ReferencedFilesView, theChooserOffersSearchForAFolderAndUseForAFile)
{
    ReferencedFilesFixture fixture;
    // Quotes and a non-ASCII letter test that the name reaches the title and button unchanged.
    // fromUTF8 is needed because a plain literal is taken as ASCII.
    const auto name = juce::String::fromUTF8 ("Plate \"wide\" Ä.wav");
    const auto file = writeReferencedImpulse (fixture.library.folder.getChildFile (name));
    fixture.load ({file.getFullPathName()});

    auto& chooser = fixture.openChooser (0);
    EXPECT_EQ (chooser.getTitleText(), "Select new file for \"" + name + "\"");
    EXPECT_TRUE (chooser.isVisible());

    struct Case
    {
        const char* name;
        juce::File entry;
        bool search, open;
        juce::String text;
    };

    // The order matters too: the last entry does not exist, and follows a file, so the Use button
    // must disappear again.
    const Case cases[] = {
        {"a folder", fixture.library.folder, true, false,
         "Search in \"" + fixture.library.folder.getFileName() + "\""},
        {"a file", file, false, true, "Use \"" + name + "\""},
        {"nothing", fixture.library.folder.getChildFile ("not there.wav"), false, false, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        selectChooserEntry (chooser, c.entry);
        EXPECT_EQ (chooser.getSearchButton().isVisible(), c.search);
        EXPECT_EQ (chooser.getOpenButton().isVisible(), c.open);

        if (c.search)
        {
            EXPECT_EQ (chooser.getSearchButton().getButtonText(), c.text);
        }

        if (c.open)
        {
            EXPECT_EQ (chooser.getOpenButton().getButtonText(), c.text);
        }
    }

    // Cancelling only hides the dialog; the object is still there to be asked.
    fixture.clickOn (chooser.getCancelButton());
    EXPECT_FALSE (chooser.isVisible());
}

TEST (ReferencedFilesView, theSearchFindsTheExactNameAtAnyDepthAndUseRelocatesEveryItem)
{
    ReferencedFilesFixture fixture;
    const auto name = juce::String::fromUTF8 ("Hall «big» 1.wav");
    const auto original = writeReferencedImpulse (fixture.library.folder.getChildFile (name));
    // The same file is listed twice, giving two items behind one row, so the test can tell whether
    // Use relocates both.
    fixture.load ({original.getFullPathName(), original.getFullPathName()});
    ASSERT_EQ (fixture.arrangement.getNumChannels(), 2);

    const auto moved = fixture.library.folder.getChildFile ("moved/a/b c/d").getChildFile (name);
    moved.getParentDirectory().createDirectory();
    ASSERT_TRUE (original.moveFileTo (moved));
    // A decoy higher up than the real file, with the same name in capitals; the search must pass
    // it by.
    writeReferencedImpulse (
        fixture.library.folder.getChildFile ("moved/a").getChildFile (name.toUpperCase()));
    fixture.view->update();
    ASSERT_EQ (rowStateTexts (*fixture.view), juce::StringArray ("File not found"));

    auto& chooser = fixture.openChooser (0);
    selectChooserEntry (chooser, fixture.library.folder.getChildFile ("moved"));
    // Attached after the selection and before the search, so only texts from here on are recorded.
    const auto status = recordStatus (chooser);
    fixture.clickOn (chooser.getSearchButton());
    ASSERT_TRUE (waitForChooserSearchEnd (chooser));

    // The found action comes first and the clear action after it: the status ends empty.
    const auto foundText =
        "\"" + name + "\" found in \"" + moved.getParentDirectory().getFullPathName() + "\"";
    EXPECT_TRUE (showsInOrder (status->shown, {"Search finished", foundText, ""}))
        << status->shown.joinIntoString ("\n");
    EXPECT_EQ (chooser.getStatusLabel().getText(), "");
    // The search selected the file it found, and that in turn swaps the Search button for Use.
    EXPECT_EQ (chooser.getSelectedEntry(), moved);
    EXPECT_TRUE (chooser.getOpenButton().isVisible());
    EXPECT_FALSE (chooser.getSearchButton().isVisible());

    fixture.clickOn (chooser.getOpenButton());
    EXPECT_FALSE (chooser.isVisible());
    EXPECT_TRUE (drainPendingMessages());

    // Goes over the arrangement's locations instead of the single row, so that an item left at the
    // old path would be noticed.
    for (const auto& location : fixture.arrangement.getFileLocations (false))
        EXPECT_EQ (location.getFields().absolutePath, moved.getFullPathName());

    EXPECT_EQ (rowStateTexts (*fixture.view), juce::StringArray ("Found"));
}

TEST (ReferencedFilesView, anotherLetterCaseIsNotFoundAndUseOnAFolderChangesNothing)
{
    ReferencedFilesFixture fixture;
    const auto original = writeReferencedImpulse (fixture.library.folder.getChildFile ("Echo.wav"));
    fixture.load ({original.getFullPathName()});
    const auto search = fixture.library.folder.getChildFile ("elsewhere");
    // The only candidate differs in case alone, so a search that ignored case would show a found
    // text and fail the order check.
    writeReferencedImpulse (search.getChildFile ("deep/ECHO.wav"));
    original.deleteFile();
    fixture.view->update();

    auto& chooser = fixture.openChooser (0);
    selectChooserEntry (chooser, search);
    const auto status = recordStatus (chooser);
    fixture.clickOn (chooser.getSearchButton());
    ASSERT_TRUE (waitForChooserSearchEnd (chooser));
    EXPECT_TRUE (showsInOrder (status->shown, {"Search finished", ""}))
        << status->shown.joinIntoString ("\n");
    EXPECT_EQ (chooser.getSelectedEntry(), search);

    // The hash stands for the arrangement's content and shows whether pressing Use altered it.
    const auto before = fixture.arrangement.getHashCode();
    // The Use button is hidden while a folder is selected, so a mouse click could not reach it.
    // triggerClick works asynchronously, hence the delivery after it.
    chooser.getOpenButton().triggerClick();
    EXPECT_TRUE (drainPendingMessages());
    EXPECT_EQ (fixture.arrangement.getHashCode(), before);
    EXPECT_FALSE (chooser.isVisible());
}

// Passes only if the search ends by itself: the wait for its thread is bounded, so an endless walk
// fails the test instead of hanging it.
TEST (ReferencedFilesView, aLinkCycleEndsTheSearch)
{
    ReferencedFilesFixture fixture;
    const auto original = writeReferencedImpulse (fixture.library.folder.getChildFile ("Loop.wav"));
    fixture.load ({original.getFullPathName()});
    original.deleteFile();

    const auto tree = fixture.library.folder.getChildFile ("tree");
    ASSERT_TRUE (tree.getChildFile ("a/b").createDirectory());
    // "up" points back to the top, giving paths such as tree/a/b/up/a/b/up without end.
    ASSERT_EQ (symlink (tree.getFullPathName().toRawUTF8(),
                        tree.getChildFile ("a/b/up").getFullPathName().toRawUTF8()),
               0);
    // "side" is a second way into "a", so the same folders can also be reached by another path.
    ASSERT_EQ (symlink (tree.getChildFile ("a").getFullPathName().toRawUTF8(),
                        tree.getChildFile ("side").getFullPathName().toRawUTF8()),
               0);
    writeReferencedImpulse (tree.getChildFile ("a/b/other.wav"));
    fixture.view->update();

    auto& chooser = fixture.openChooser (0);
    selectChooserEntry (chooser, tree);
    const auto status = recordStatus (chooser);
    fixture.clickOn (chooser.getSearchButton());
    ASSERT_TRUE (waitForChooserSearchEnd (chooser));
    EXPECT_TRUE (showsInOrder (status->shown, {"Search finished", ""}))
        << status->shown.joinIntoString ("\n");
    EXPECT_EQ (chooser.getSelectedEntry(), tree);
}

TEST (ReferencedFilesView, aRootThatCannotBeReadEndsTheSearchFindingNothing)
{
    ReferencedFilesFixture fixture;
    const auto original = writeReferencedImpulse (fixture.library.folder.getChildFile ("Locked.wav"));
    fixture.load ({original.getFullPathName()});
    const auto locked = fixture.library.folder.getChildFile ("locked");
    // The sought name does exist inside the locked folder, so a search that managed to read it
    // would show a found text.
    writeReferencedImpulse (locked.getChildFile ("Locked.wav"));
    original.deleteFile();
    fixture.view->update();

    auto& chooser = fixture.openChooser (0);
    // The folder is selected while it can still be read; only the search itself meets the lock.
    selectChooserEntry (chooser, locked);
    ASSERT_TRUE (chooser.getSearchButton().isVisible());
    const auto status = recordStatus (chooser);

    tovi::test::ScopedUnprivilegedUser::makeReachable (fixture.library.folder);
    // Mode 0 alone would not stop a test run as root, which passes permission bits; so the search
    // runs under an unprivileged user below.
    ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    {
        tovi::test::ScopedUnprivilegedUser user;
        ASSERT_TRUE (user.isActive());
        chooser.startSearch();
        EXPECT_TRUE (waitForChooserSearchEnd (chooser));
    }
    // Restored once the privileges are back, so that the fixture can delete the folder with its
    // contents.
    ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0755), 0);

    EXPECT_TRUE (showsInOrder (status->shown, {"Search finished", ""}))
        << status->shown.joinIntoString ("\n");
    EXPECT_EQ (chooser.getSelectedEntry(), locked);
}

TEST (ReferencedFilesView, closingTheViewDuringASearchStopsIt)
{
    ReferencedFilesFixture fixture;
    const auto original = writeReferencedImpulse (fixture.library.folder.getChildFile ("Needle.wav"));
    fixture.load ({original.getFullPathName()});
    original.deleteFile();

    const auto hay = fixture.library.folder.getChildFile ("hay");

    // 2000 files in 40 folders, none of them the sought one, give the search work to do while the
    // view is closed.
    for (int folder = 0; folder < 40; ++folder)
        for (int file = 0; file < 50; ++file)
            ASSERT_TRUE (
                hay.getChildFile (juce::String (folder) + "/" + juce::String (file) + ".txt").create());

    auto& chooser = fixture.openChooser (0);
    selectChooserEntry (chooser, hay);
    chooser.startSearch();
    // Follows the order of the fixture's destructor, but straight after the start and without
    // waiting for the search. The chooser reference must not be used from here on.
    fixture.host.reset();
    fixture.view.reset();

    // The delayed actions of the search find the dialog gone.
    EXPECT_TRUE (drainPendingMessages());
}

TEST (ReferencedFilesView, closeRunsTheCloseFunction)
{
    ReferencedFilesFixture fixture;
    fixture.clickOn (fixture.view->getCloseButton());
    // The trailing space is part of the expected text. The button can still be read after the
    // click because the close function here only counts.
    EXPECT_EQ (fixture.view->getCloseButton().getButtonText(), "Close ");
    EXPECT_EQ (fixture.closeCalls, 1);
}
