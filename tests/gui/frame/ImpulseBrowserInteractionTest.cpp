/*
 * Drives the impulse browser with real clicks and keys on a desktop window and checks what it
 * loads, selects, opens and remembers. The tests write small impulse files first, wait until the
 * folder listings are complete, and only then look up rows, because a row exists only once its
 * folder has been listed. Clicks are delivered through the message queue, so it is drained before
 * the results are read.
 */
#include "ImpulseBrowserTestSupport.h"
#include "MenuTestSupport.h"

#include "gui/WidgetTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;

namespace
{
/** The browser on the desktop over the user folder, listed. */
struct HostedBrowser
{
    // The files come before the root is set, so that the listing waited for at the end contains
    // them.
    HostedBrowser()
    {
        writeImpulse (model.user.getChildFile ("Room L.wav"));
        writeImpulse (model.user.getChildFile ("Room R.wav"));
        writeImpulse (model.user.getChildFile ("Halls/Big.wav"));
        model.makeBrowser ({260, 446});
        model.tree().setRoot (model.user);
        host = std::make_unique<DesktopHost> (*model.browser);
        // EXPECT, not ASSERT: the ASSERT macros return from the function, which does not compile
        // in a constructor.
        EXPECT_TRUE (model.waitForListings());
    }

    /** An item's row in the browser's coordinates. */
    juce::Rectangle<int> rowOf (const juce::File& file)
    {
        auto* item = findItem (model.tree(), file);
        EXPECT_NE (item, nullptr) << file.getFullPathName();

        // The failure is already noted. The empty rectangle only keeps the test from using a null
        // item.
        if (item == nullptr)
            return {};

        // JUCE's item position covers the open sub-items too, so its height is replaced by that of
        // the item's own row. It is relative to the tree view, whose position is added.
        return item->getItemPosition (true).withHeight (item->getItemHeight()) +
               model.tree().getFileTree().getPosition();
    }

    BrowserOnModel model;
    // Declared after the model, so the window goes before the browser it shows.
    std::unique_ptr<DesktopHost> host;
};
} // namespace

TEST (ImpulseBrowserInteraction, aClickOnARowLoadsTheSetOfItsFile)
{
    HostedBrowser hosted;
    auto& model = hosted.model;

    hosted.host->click (hosted.rowOf (model.user.getChildFile ("Room R.wav")).getCentre().toFloat());
    ASSERT_TRUE (drainPendingMessages());

    // Clicking the right channel loads both files of the pair, the left one first.
    EXPECT_EQ (model.arrangedFiles(),
               juce::StringArray (model.user.getChildFile ("Room L.wav").getFullPathName(),
                                  model.user.getChildFile ("Room R.wav").getFullPathName()));
    EXPECT_EQ (model.tree().getFileTree().getSelectedFile(), model.user.getChildFile ("Room R.wav"));
    EXPECT_TRUE (model.browser->isTimerRunning()) << "the selection is remembered a second later";
}

TEST (ImpulseBrowserInteraction, aClickOnAFolderRowLoadsNothingAndItsArrowOpensIt)
{
    HostedBrowser hosted;
    auto& model = hosted.model;
    const auto halls = model.user.getChildFile ("Halls");
    const auto row = hosted.rowOf (halls);

    hosted.host->click (row.getCentre().toFloat());
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (model.arrangedFiles().isEmpty());
    EXPECT_FALSE (findItem (model.tree(), halls)->isOpen());

    const auto indent = model.tree().getFileTree().getIndentSize();
    // An item's position begins after its indent, and the arrow lies in that indent, so half an
    // indent to the left of the row hits it.
    hosted.host->click ({(float) (row.getX() - indent / 2), (float) row.getCentreY()});
    ASSERT_TRUE (model.waitForListings());

    EXPECT_TRUE (findItem (model.tree(), halls)->isOpen());
    EXPECT_NE (findItem (model.tree(), halls.getChildFile ("Big.wav")), nullptr);
    EXPECT_TRUE (model.arrangedFiles().isEmpty());
}

TEST (ImpulseBrowserInteraction, thePathBoxIsChosenByMouse)
{
    HostedBrowser hosted;
    auto& model = hosted.model;
    // Written after the browser was listed on the user folder. The listing made when the factory
    // folder is chosen finds it.
    writeImpulse (model.factory.getChildFile ("Church.wav"));
    auto& pathBox = model.tree().getPathBox();
    EXPECT_EQ (pathBox.getText(), "Tovi User Impulses");

    hosted.host->click (pathBox.getBounds().getCentre().toFloat());
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_TRUE (chooseMenuItem ("Tovi Factory Impulses"));

    EXPECT_EQ (model.tree().getRoot(), model.factory);
    EXPECT_EQ (pathBox.getText(), "Tovi Factory Impulses");
    ASSERT_TRUE (model.waitForListings());
    EXPECT_NE (findItem (model.tree(), model.factory.getChildFile ("Church.wav")), nullptr);
}

TEST (ImpulseBrowserInteraction, theArrowKeysMoveTheSelectionAndArmItsSaveAsAClickDoes)
{
    BrowserOnModel model;
    const auto first = writeImpulse (model.user.getChildFile ("A Room.wav"));
    const auto second = writeImpulse (model.user.getChildFile ("B Hall.wav"));
    // Loaded before the browser is made, since opening it selects the impulse already in use.
    model.load ({first});
    auto& browser = model.makeBrowser();
    DesktopHost host (browser);
    auto& tree = model.tree().getFileTree();

    // Opening selects the impulse in use: nothing to remember.
    ASSERT_TRUE (model.waitForListings());
    ASSERT_TRUE (model.runSelectionTimers());
    ASSERT_EQ (tree.getSelectedFile(), first);
    EXPECT_FALSE (browser.isTimerRunning());

    // Key presses reach the tree only while it has the focus.
    tree.grabKeyboardFocus();
    ASSERT_TRUE (tree.hasKeyboardFocus (true));

    host.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (tree.getSelectedFile(), second);
    EXPECT_TRUE (browser.isTimerRunning());
    EXPECT_EQ (browser.getTimerInterval(), 1000);

    // Called by hand in place of the one-second wait. It stores the selection and stops the timer,
    // which the next arrow key starts again.
    browser.timerCallback();
    EXPECT_FALSE (browser.isTimerRunning());
    // JUCE's item identifier: the unique names from the root down, their "/" written as backslashes.
    const auto state = model.mainData.getBrowserSettings().getFileBrowserOpennessState();
    // For a file /a/B.wav the identifier is /\/\a\B.wav: the root's name, a separator, then the
    // path with its slashes turned.
    EXPECT_EQ (state.getChildWithName ("SELECTED")["id"].toString(),
               "/\\/" + second.getFullPathName().replaceCharacter ('/', '\\'));

    host.pressKey (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (tree.getSelectedFile(), first);
    EXPECT_TRUE (browser.isTimerRunning());
}
