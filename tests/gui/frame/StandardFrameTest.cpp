/*
 * Exercises the standard frame around an editor: the order and geometry of its children, the
 * default look it shares, and what its start-up check reports. The check stays pending until a
 * test calls delayEnded() by hand; settleFrame() then lets the outcome arrive before the boxes are
 * read. What appears depends on whether the data folder can be written, on the product's pending
 * OpenGL notice and on lines already queued in the product. DataHome changes the environment of
 * the whole process, so it has to be in place before the check runs and only one may live at a
 * time.
 */
#include "FrameTestSupport.h"

#include "gui/frame/SharedDefaultLookAndFeel.h"

#include "support/ChangeCounter.h"
#include "support/UnprivilegedUser.h"

#include <cstdlib>

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using VantLib::StandardBasicGuiElements;

namespace
{
/** Points XDG_DATA_HOME (the folder of "~/Music/Audio Music Apps") at a folder of the test while it
    lives, read-only when asked. */
struct DataHome
{
    // The old value is copied into a juce::String before setenv() runs, since the pointer from
    // getenv() need not survive a change of the environment.
    explicit DataHome (bool readOnly)
        : previous (std::getenv ("XDG_DATA_HOME"))
    {
        ScopedUnprivilegedUser::makeReachable (folder);
        ::setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);

        if (readOnly)
        {
            // A check that does not abort, because the fatal ASSERT macros cannot be used in a
            // constructor.
            EXPECT_TRUE (folder.setReadOnly (true));
        }
    }

    ~DataHome()
    {
        // The folder is made writable again first, so that it can be emptied and removed later.
        folder.setReadOnly (false);
        ::setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    }

    juce::File folder = makeTemporaryFolder ("data");
    juce::String previous;
};

/** The frame's one-second check, as an ordinary user (not the folder's owner) meets the
    permissions of a read-only folder. */
bool runStartUpCheckAsAnotherUser (FramedEditor& editor)
{
    {
        // Root is not held back by file permissions and would find a read-only folder writable,
        // hence the change of user. It lasts for the check alone; the inner block ends it before
        // settleFrame(). When the change is not possible the check has not run, and false tells
        // the caller to skip.
        const ScopedUnprivilegedUser user;

        if (! user.isActive())
            return false;

        editor.frame->delayEnded();
    }

    settleFrame (editor);
    return true;
}
} // namespace

TEST (StandardFrame, addsTheTopBarAndTheHiddenOverlaysToTheEditorInOrder)
{
    PresetProduct product;

    for (const auto flags : {0, 0x1000})
    {
        FramedEditor editor (product, {flags, true});
        auto& frame = *editor.frame;
        // In JUCE a later child lies in front of an earlier one, so this order also says what
        // covers what: the top bar is at the back, the ad hoc message box in front.
        const juce::Array<juce::Component*> expected{frame.topBar.get(), frame.aboutBox.get(),
                                                     frame.presetContainer.get(), frame.messageBox.get(),
                                                     frame.adHocMessageBox.get()};

        ASSERT_EQ (editor.getNumChildComponents(), expected.size());

        for (int i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (editor.getChildComponent (i), expected[i]) << i;
            // Only the top bar starts visible, and with 0x1000 not even that; it is still made and
            // keeps its place in the list.
            EXPECT_EQ (expected[i]->isVisible(), i == 0 && flags == 0) << i << " with flags " << flags;
        }

        EXPECT_EQ (frame.topBarHeight, 40);
        EXPECT_EQ (frame.topBarMargin, 3);
        EXPECT_EQ (editor.shown(), nullptr);
        EXPECT_TRUE (frame.isStartUpCheckPending());
    }
}

TEST (StandardFrame, placesEachOverlayOverTheEditorAndNeverGivesANegativeSize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> about, messageBox, strip;
    };

    // The about box leaves 50 pixels on each side: 1020 - 100 = 920 and 768 - 100 = 668. The
    // message box is centred, (1020 - 500) / 2 = 260 and (768 - 300) / 2 = 234. The strip shares
    // its x and width and starts 100 above the bottom. At 60 x 80 the width of 60 - 100 is held at
    // 0, whereas the strip's y may go negative: 80 - 100 = -20.
    const Case cases[] = {
        {1020, 768, {50, 50, 920, 668}, {260, 234, 500, 300}, {260, 668, 500, 50}},
        {300, 500, {50, 50, 200, 400}, {50, 150, 200, 200}, {50, 400, 200, 50}},
        {1200, 400, {50, 50, 1100, 300}, {350, 50, 500, 300}, {350, 300, 500, 50}},
        {60, 80, {50, 50, 0, 0}, {30, 40, 0, 0}, {30, -20, 0, 50}},
    };

    PresetProduct product;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        FramedEditor editor (product, {}, c.width, c.height);
        auto& frame = *editor.frame;

        EXPECT_EQ (frame.topBar->getBounds(), juce::Rectangle<int> (0, 0, c.width, 40));
        // Checked without showing it: the strip is not among the overlays that go through the
        // switcher below.
        EXPECT_EQ (frame.adHocMessageBox->getBounds(), c.strip);

        const std::pair<juce::Component*, juce::Rectangle<int>> switched[] = {
            {frame.aboutBox.get(), c.about},
            {frame.messageBox.get(), c.messageBox},
            {frame.presetContainer.get(), {0, 0, c.width, c.height}}};

        for (const auto& [overlay, area] : switched)
        {
            frame.switcher.showComponent (overlay);
            settle (frame.switcher);
            EXPECT_EQ (overlay->getBounds(), area);
            EXPECT_TRUE (overlay->isVisible());
            // Showing the overlay that is already shown hides it again, which also leaves the
            // switcher empty for the next one.
            frame.switcher.showComponent (overlay);
            settle (frame.switcher);
            EXPECT_FALSE (overlay->isVisible());
        }

        for (auto* child : editor.overlay().getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
    }
}

TEST (StandardFrame, twoFramesShareOneDefaultLookThatListsThePresetExtensionOnce)
{
    PresetProduct product;
    // Remembered before any frame exists, for the check after the inner block, where both frames
    // and the shared pointer are gone.
    auto* lookBefore = &juce::LookAndFeel::getDefaultLookAndFeel();

    {
        FramedEditor first (product);
        FramedEditor second (product);
        const juce::SharedResourcePointer<VantLib::SharedDefaultLookAndFeel> shared;

        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &shared->getLookAndFeel());
        // Two frames are alive here, yet the extension is listed once.
        EXPECT_EQ (shared->getLookAndFeel().hiddenExtensions, juce::StringArray ("Tovi3Preset"));
        EXPECT_EQ (&first.topBar().getLookAndFeel(), &shared->getLookAndFeel());
    }

    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), lookBefore) << "the last frame gives it back";
}

TEST (StandardFrame, aReadOnlySettingsFolderIsReportedAndTheOpenGLNoticeWaitsForTheNextEditor)
{
    PresetProduct product;
    product.openGLFailureNoticePending = true;

    {
        // Declared before the editor, so the variable is set while the editor is built and
        // restored only after it is gone.
        const DataHome dataHome (true);
        FramedEditor editor (product);

        // GTEST_SKIP() returns from the test at this point; the destructors still put the
        // environment back.
        if (! runStartUpCheckAsAnotherUser (editor))
            GTEST_SKIP() << "cannot act as an ordinary user";

        EXPECT_FALSE (editor.frame->isStartUpCheckPending());
        EXPECT_EQ (editor.shown(), &editor.messageBox());
        EXPECT_EQ (editor.messageBox().getTextView().getText(),
                   "This plug-in needs write access\nto the folder\n" + dataHome.folder.getFullPathName() +
                       ".\n\nMore info at: https://www.kelvarn.com/faq");
        EXPECT_EQ (editor.messageBox().getButton1().getButtonText(), "Continue");
        EXPECT_FALSE (editor.messageBox().getButton2().isVisible());
        EXPECT_EQ (editor.messageBox().getNumQueuedMessages(), 0) << "no OpenGL notice behind it";
        // The folder message takes precedence and the notice is not used up: the flag stays set
        // for the editor opened below.
        EXPECT_TRUE (product.openGLFailureNoticePending);
    }

    const DataHome writable (false);
    FramedEditor editor (product);
    // The folder is writable this time, so the check can run as the current user.
    editor.frame->delayEnded();
    settleFrame (editor);

    EXPECT_EQ (editor.messageBox().getTextView().getText(),
               "There was a problem with the OpenGL initialization, so OpenGL was disabled.");
    EXPECT_EQ (editor.messageBox().getButton1().getButtonText(), "Continue without");
    EXPECT_EQ (editor.messageBox().getButton2().getButtonText(), "Reactivate");
    EXPECT_FALSE (product.openGLFailureNoticePending);
}

TEST (StandardFrame, reactivateStoresOpenGLEnabledAndTellsTheSettingsListenersWhileContinueWithoutDoesNot)
{
    for (const auto* button : {"Continue without", "Reactivate"})
    {
        SCOPED_TRACE (button);
        PresetProduct product;
        auto& properties = *product.pluginProperties.propertiesFile;
        // Starts without the key, so that its presence afterwards shows that a choice was written.
        properties.removeValue ("OpenGLEnabled");
        product.openGLFailureNoticePending = true;
        ChangeCounter settingChanges (product.getShared().openGLSettingBroadcaster);

        // With a writable folder the OpenGL notice is the message shown, and its two buttons are
        // the ones clicked.
        const DataHome writable (false);
        FramedEditor editor (product);
        DesktopHost host (editor);
        editor.frame->delayEnded();
        settleFrame (editor);

        auto& box = editor.messageBox();
        auto& target = juce::String (button) == "Reactivate" ? box.getButton2() : box.getButton1();
        // The button's bounds are relative to the message box, while the host is clicked in the
        // editor's coordinates.
        host.click (editor.getLocalArea (&box, target.getBounds()).getCentre().toFloat());
        ASSERT_TRUE (drainPendingMessages());

        const bool reactivated = &target == &box.getButton2();
        // "Continue without" leaves the key absent instead of storing false, and the listeners
        // hear nothing.
        EXPECT_EQ (properties.containsKey ("OpenGLEnabled"), reactivated);
        EXPECT_EQ (properties.getBoolValue ("OpenGLEnabled", false), reactivated);
        EXPECT_EQ (settingChanges.count, reactivated ? 1 : 0);
    }
}

TEST (StandardFrame, withAWritableFolderAndNoOpenGLTroubleNothingIsShown)
{
    PresetProduct product;
    const DataHome writable (false);
    FramedEditor editor (product);
    editor.frame->delayEnded();
    settleFrame (editor);

    // Neither cause of a message is present, so the check must finish without showing or queueing
    // one.
    EXPECT_EQ (editor.shown(), nullptr);
    EXPECT_TRUE (editor.messageBox().isIdle());
    EXPECT_FALSE (editor.frame->isStartUpCheckPending());
}

TEST (StandardFrame, linesQueuedBeforeTheCheckReachTheBoxesOnceTheRelayConnects)
{
    PresetProduct product;
    // Both lines are added before there is an editor, so they wait in the product's own lists.
    product.addErrorMessage ("waited in the error list");
    product.addMessage ("waited in the notice list");
    const DataHome writable (false);
    FramedEditor editor (product);
    DesktopHost host (editor);
    // Gives a relay that connected too early the chance to deliver, so that the idle check below
    // means something.
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_TRUE (editor.messageBox().isIdle()) << "not before the check";
    EXPECT_FALSE (editor.frame->adHocMessageBox->isVisible());

    editor.frame->delayEnded();
    settleFrame (editor);

    EXPECT_EQ (editor.messageBox().getTextView().getText(), "waited in the error list");
    EXPECT_EQ (editor.frame->adHocMessageBox->getText(), "waited in the notice list");

    product.addErrorMessage ("came later");
    ASSERT_TRUE (drainPendingMessages());
    // While a message is on display, a new error stays in the product's list and is not moved to
    // the box's queue.
    EXPECT_EQ (editor.messageBox().getNumQueuedMessages(), 0) << "not before the one shown is answered";
    EXPECT_EQ (product.getErrors().getLines(), juce::StringArray ("came later"));

    auto& box = editor.messageBox();
    host.click (editor.getLocalArea (&box, box.getButton1().getBounds()).getCentre().toFloat());
    // Answering the first message lets the box take over the line that was waiting in the product.
    EXPECT_EQ (box.getNumQueuedMessages(), 1) << "the relay stays connected";
}

TEST (StandardFrame, aSnapshotShowsTheTopBarOverTheEditorWithThePresetOverlayOpen)
{
    PresetProduct product;
    product.writePreset ("Big Hall #vocal #long.Tovi3Preset");
    product.writePreset ("Factory Presets/Room.Tovi3Preset");
    FramedEditor editor (product);
    editor.frame->switcher.showComponent (&editor.overlay());
    settleFrame (editor);

    const auto picture = takeSnapshot (editor, "frame");
    // The overlay covers the whole editor and comes after the top bar in the child list, so logo
    // pixels in the top 40 rows show that it leaves the bar visible.
    EXPECT_GT (countPixels (picture, {0, 0, 1020, 40}, isColour (extraLogoColour)), 0);
    // The area has 510 x 708 = 361080 pixels and more than 350000 must be painted, about 97 %,
    // which leaves room for small gaps.
    EXPECT_GT (countPixels (picture, {505, 40, 510, 708}, widgets::isVisible()), 500 * 700);
}
