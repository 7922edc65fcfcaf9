/*
 * Drives the plugin editor from outside and checks what a user would see or find stored: menu,
 * default panel layout, dropped files, the notice for a cut impulse, the hidden side panel and the
 * opening size. A test builds an EditorHarness, calls the editor's callbacks directly or clicks
 * through a DesktopHost, and lets pending messages run where the result arrives later. The layout
 * tests share one stored value, "PanelLayout" in the properties file, which outlives a processor.
 * They therefore declare a DefaultLayoutReset first, so that it is destroyed last, after the
 * harnesses of the test.
 */
#include "editor/ReverbEditorTestSupport.h"

#include "gui/frame/AboutBox.h"
#include "support/ComponentSnapshot.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;

namespace
{
/** The menu's entries in order: "id text", "header text", "sub text" or "separator". */
juce::StringArray describeEditorMenu (const juce::PopupMenu& menu)
{
    juce::StringArray entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        // The checks run from the most special kind to the plainest, so an item that carries an
        // action is listed by it and its id is not shown. Only plain items show the id that
        // menuItemChosen receives.
        const auto& item = it.getItem();

        if (item.isSeparator)
            entries.add ("separator");
        else if (item.isSectionHeader)
            entries.add ("header " + item.text);
        else if (item.subMenu != nullptr)
            entries.add ("sub " + item.text);
        else if (item.action != nullptr)
            entries.add ("action " + item.text);
        else
            entries.add (juce::String (item.itemID) + " " + item.text);
    }

    return entries;
}

/** A mono WAV impulse of a few samples. */
juce::File writeEditorTestImpulse (const juce::File& folder, const juce::String& name)
{
    const auto file = folder.getChildFile (name);
    juce::AudioBuffer<float> samples (1, 64);
    // A new JUCE buffer holds undefined samples. Clearing it makes the 0.5 at sample 3 the one
    // value that is not zero.
    samples.clear();
    samples.setSample (0, 3, 0.5f);
    juce::WavAudioFormat wav;
    // The writer takes over the stream and closes it when it is destroyed at the return, so the
    // caller gets a finished file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    // ASSERT_NE returns without a value and so cannot stand in a function that returns a file. The
    // check is therefore made twice, once to report and once to skip the writing.
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());

    return file;
}

// Returns the first alert among the modal components, counted from the front, or null if none is
// open. The window is not owned by the caller and may go as soon as messages run, so search again
// instead of keeping the pointer.
juce::AlertWindow* findAlertWindow()
{
    auto* manager = juce::ModalComponentManager::getInstance();

    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (i)))
            return alert;

    return nullptr;
}

/** Removes the stored default layout when the test ends, so that no later test starts from it. */
struct DefaultLayoutReset
{
    // Works through a processor of its own, with no editor, because the test's harness is already
    // gone when this runs. A declaration further down in a test would reverse that order.
    ~DefaultLayoutReset()
    {
        EditorHarness harness (false);
        harness.processor->getProperties().propertiesFile->removeValue ("PanelLayout");
    }
};

// Opens the dialog, checks its title and buttons, and ends it with the given result: 1 stores the
// current layout, 2 writes the factory default, 0 cancels. A failed ASSERT leaves only this
// helper, so the calling test goes on.
void answerLayoutDialog (Tovi3AudioProcessorEditor& editor, int result)
{
    editor.askPanelLayoutDefault();
    auto* alert = findAlertWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Default Panel Layout");
    juce::StringArray buttons;

    // The buttons are found as children of the alert, so the comparison below also fixes their
    // order.
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button->getButtonText());

    EXPECT_EQ (buttons, juce::StringArray ({"Yes, set current layout as default",
                                            "Use the factory default for new Tovi3 instances", "Cancel"}));
    // JUCE hands the result to the dialog's callback through the message loop. Until the messages
    // are drained, nothing has been stored.
    alert->exitModalState (result);
    EXPECT_TRUE (tovi::test::drainPendingMessages());
}
} // namespace

TEST (EditorMenu, theEntriesInTheirOrder)
{
    EditorHarness harness;
    const auto entries = describeEditorMenu (harness.editor().createMenu());

    // The numbers are the ids that the next test passes to menuItemChosen. "Default Panel Layout"
    // has none here because it runs through its own action.
    EXPECT_EQ (entries.joinIntoString ("|"),
               "3 Restore Default Settings|5 Preferences|header View|sub Zoom|"
               "sub Appearance|action Default Panel Layout|separator|4 Manual|2 About");
}

TEST (EditorMenu, chosenIdsShowThePanelsOpenTheManualAndRestoreTheDefaultState)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    auto& switcher = editor.getFrame().switcher;

    // The callback is static and takes the editor as an argument, so the test can choose an id
    // without showing a menu.
    Tovi3AudioProcessorEditor::menuItemChosen (5, &editor);
    EXPECT_EQ (switcher.getCurrentComponent(), &editor.getPreferencesPanel());

    Tovi3AudioProcessorEditor::menuItemChosen (2, &editor);
    EXPECT_EQ (switcher.getCurrentComponent(), editor.getFrame().aboutBox.get());

    juce::StringArray launched;
    // The replaced launcher records the command instead of starting a program, so the test opens
    // nothing on the desktop.
    editor.launcher = VantLib::Platform::DesktopLauncher (
        [&launched] (const juce::StringArray& command)
        {
            launched = command;
            return true;
        });
    Tovi3AudioProcessorEditor::menuItemChosen (4, &editor);
    EXPECT_EQ (launched, juce::StringArray ({"xdg-open", Tovi3AudioProcessorEditor::manualAddress}));

    // Nothing for a dismissed menu or a closed editor.
    launched.clear();
    Tovi3AudioProcessorEditor::menuItemChosen (0, &editor);
    Tovi3AudioProcessorEditor::menuItemChosen (4, nullptr);
    EXPECT_TRUE (launched.isEmpty());

    // The first parameter only gives the pointer a starting value. The loop puts the one with the
    // id EQBYPASS in its place.
    auto* eqBypass = harness.processor->getParameters()[0];

    for (auto* parameter : harness.processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            withId->paramID == "EQBYPASS")
            eqBypass = parameter;

    // Bypass is switched on first so that restoring the defaults has something to undo. The value
    // falls below 0.5 only once messages have run, hence the wait with a limit.
    eqBypass->setValueNotifyingHost (1.0f);
    Tovi3AudioProcessorEditor::menuItemChosen (3, &editor);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([eqBypass] { return eqBypass->getValue() < 0.5f; }, 5000));
}

TEST (EditorPanelLayoutDefault, yesStoresThePresentKeysWhichANewInstanceApplies)
{
    DefaultLayoutReset reset;
    EditorHarness harness;
    // Two of these keys belong to the stored layout and must come back. SidePanelSize is set as
    // well to show that it is left out although it has a value.
    harness.setKey ("ShowRoutingPanel", false);
    harness.setKey ("IrBrowserSize", 300);
    harness.setKey ("SidePanelSize", 222);
    // A key missing from the state must be missing from the stored layout too, not filled in with
    // its default.
    harness.state().tree.removeProperty ("ShowImagePanel", nullptr);

    answerLayoutDialog (harness.editor(), 1);

    // JUCE's own text form of a memory block: the byte count, a full stop, the encoded bytes.
    auto& properties = harness.processor->getProperties();
    const auto text = properties.propertiesFile->getValue ("PanelLayout");
    EXPECT_TRUE (text.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789")) << text;
    const auto stored = properties.getValueTree ("PanelLayout");
    ASSERT_TRUE (stored.isValid());
    EXPECT_EQ (stored.getType().toString(), "PanelLayout");
    EXPECT_EQ (stored.getNumChildren(), 0);

    for (const auto* never : {"SidePanelSize", "GuiWidth", "GuiHeight", "ShowImagePanel", "ShowDelayPanel"})
        EXPECT_FALSE (stored.hasProperty (never)) << never;

    EXPECT_EQ (stored["ShowRoutingPanel"], juce::var (false));
    EXPECT_EQ (stored["IrBrowserSize"], juce::var (300));
    // The damping frame shows open as the damping is on: stored as the user sees it. The keys no
    // one set keep their defaults.
    EXPECT_EQ (stored["ShowDampingPanel"], juce::var (true));
    // The two keys set above and the damping key make three. The count catches a further key that
    // the list of excluded names does not mention.
    EXPECT_EQ (stored.getNumProperties(), 3);

    // A new instance takes the stored keys; those the default lacks keep their built-in defaults.
    auto second = std::make_unique<Tovi3AudioProcessorWithEditor>();
    // The keys are expected right after construction, before an editor exists. The reference
    // points into the second processor, which must outlive it.
    const auto& tree = second->getPresetIndependentState()->tree;
    EXPECT_EQ (tree["ShowRoutingPanel"], juce::var (false));
    EXPECT_EQ (tree["IrBrowserSize"], juce::var (300));
    EXPECT_FALSE (tree.hasProperty ("ShowImagePanel"));
    EXPECT_FALSE (tree.hasProperty ("SidePanelSize"));

    // The running instance keeps its layout.
    EXPECT_EQ (harness.state().getInt ("SidePanelSize", 0), 222);
}

TEST (EditorPanelLayoutDefault, theFactoryDefaultAndCancel)
{
    DefaultLayoutReset reset;
    EditorHarness harness;
    auto& file = *harness.processor->getProperties().propertiesFile;

    // Cancelling comes first, while the file holds no layout, so a key found afterwards could only
    // come from this answer.
    answerLayoutDialog (harness.editor(), 0);
    EXPECT_FALSE (file.containsKey ("PanelLayout"));

    harness.setKey ("ShowRoutingPanel", false);
    // A real layout is stored before the factory default is chosen, so the second answer has
    // something to replace.
    answerLayoutDialog (harness.editor(), 1);
    answerLayoutDialog (harness.editor(), 2);

    // The factory default is written (an invalid tree), not deleted; new instances use the
    // built-in defaults.
    EXPECT_TRUE (file.containsKey ("PanelLayout"));
    EXPECT_FALSE (harness.processor->getProperties().getValueTree ("PanelLayout").isValid());
    // ShowRoutingPanel was stored as false by the first answer. Its absence here shows that
    // nothing of that layout reaches a new instance.
    Tovi3AudioProcessorWithEditor second;
    EXPECT_FALSE (second.getPresetIndependentState()->tree.hasProperty ("ShowRoutingPanel"));
}

TEST (EditorPanelLayoutDefault, unreadableStoredLayoutsApplyNothing)
{
    DefaultLayoutReset reset;

    // The texts break the stored form in different ways: "garbage" has no full stop, and
    // "400.AQID" announces 400 bytes but has four characters after the stop.
    for (const auto* text : {"garbage", "5.abc", "400.AQID", ""})
    {
        {
            // The inner scope ends this processor before the next one is built, so the text is in
            // place when the new instance looks for its default layout.
            EditorHarness storing (false);
            storing.processor->getProperties().propertiesFile->setValue ("PanelLayout", text);
        }

        EditorHarness harness;
        EXPECT_TRUE (harness.editor().getDampingFrame().isOpen()) << text; // opened as the damping is on
        EXPECT_TRUE (harness.editor().getMixFrame().isOpen()) << text;
        // 260 is the frame's width at the default IrBrowserSize of 265.
        EXPECT_EQ (harness.editor().getBrowserFrame().getWidth(), 260) << text;
    }
}

TEST (EditorPanelLayoutDefault, theDialogAnswerAfterTheEditorClosedDoesNothing)
{
    DefaultLayoutReset reset;
    EditorHarness harness;
    auto& file = *harness.processor->getProperties().propertiesFile;
    harness.editor().askPanelLayoutDefault();
    auto* alert = findAlertWindow();
    ASSERT_NE (alert, nullptr);

    // Closes the editor while its dialog is still open.
    harness.wrapper.reset();
    // The dialog may have closed with the editor or may have stayed, and both are accepted. It is
    // searched for again because the earlier pointer may no longer be valid. Result 1 is used as
    // it is the answer that would store a layout.
    if (auto* stillThere = findAlertWindow())
        stillThere->exitModalState (1);

    EXPECT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_FALSE (file.containsKey ("PanelLayout"));
}

//==============================================================================
TEST (EditorDrop, droppedFilesBecomeTheImpulseInTheirOrder)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    const auto folder = tovi::test::makeTemporaryFolder ("drop");
    // The names sort against the order of the drop: "b second" is dropped before "a first".
    // Sorting the files by name would therefore fail the test.
    const auto second = writeEditorTestImpulse (folder, "b second.wav");
    const auto first = writeEditorTestImpulse (folder, "a first.wav");

    editor.fileDragEnter ({second.getFullPathName(), first.getFullPathName()}, 10, 10);
    // JUCE may send no fileDragExit after a drop, so the drop itself has to hide the overlay.
    editor.filesDropped ({second.getFullPathName(), first.getFullPathName()}, 10, 10);
    EXPECT_FALSE (editor.getDraggingOverlay().isVisible());

    auto& arrangement = harness.processor->getMainData().getArrangement();
    // The impulse is loaded after filesDropped has returned, so the test waits until a name
    // appears. If "a first" were missing, its index would be -1 and the comparison below would
    // fail as well.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return arrangement.getFileNamesText().contains ("second"); }, 5000));
    const auto names = arrangement.getFileNamesText();
    EXPECT_LT (names.indexOf ("b second"), names.indexOf ("a first")) << names;
}

TEST (EditorDrop, aFolderATextFileOrNothingIsReportedAndTheEditorStaysUsable)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    auto& arrangement = harness.processor->getMainData().getArrangement();
    const auto before = arrangement.getFileNamesText();
    const auto folder = tovi::test::makeTemporaryFolder ("drop");
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not an impulse"));

    for (const auto& files : {juce::StringArray (folder.getFullPathName()),
                              juce::StringArray (text.getFullPathName()), juce::StringArray()})
    {
        editor.fileDragEnter (files, 5, 5);
        editor.filesDropped (files, 5, 5);
        EXPECT_FALSE (editor.getDraggingOverlay().isVisible());
    }

    // Gives work that was started by the drops a chance to run before the names are compared.
    tovi::test::drainPendingMessages();
    EXPECT_EQ (arrangement.getFileNamesText(), before);

    // Still folds and lays out.
    tovi::test::drainPendingMessages();
    harness.setKey ("ShowMixPanel", false);
    // 30 is the width of a folded frame.
    EXPECT_EQ (editor.getMixFrame().getWidth(), 30);
}

TEST (EditorDrop, aRedFiveFrameShowsWhileFilesAreDraggedOver)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    // The test does not create this file: the overlay has to appear on the drag alone.
    const juce::StringArray files ("/tmp/none.wav");

    editor.fileDragEnter (files, 100, 100);
    ASSERT_TRUE (editor.getDraggingOverlay().isVisible());
    EXPECT_EQ (editor.getDraggingOverlay().getBounds(), editor.getLocalBounds());
    bool clicks = true, childClicks = true;
    // Both flags start as true, so the check passes only if the call clears them. The overlay
    // covers the whole editor and would otherwise take its mouse clicks.
    editor.getDraggingOverlay().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    const auto picture = tovi::test::takeSnapshot (editor.getDraggingOverlay(), "drag-frame");
    const auto red = juce::Colours::red;

    // The editor is 1020 x 768, so a frame of five pixels covers x 0 to 4 and 1015 to 1019, and y
    // 0 to 4 and 763 to 767. The points lie on its inner and outer edges.
    for (const auto& inFrame :
         {juce::Point<int> (0, 0), juce::Point<int> (4, 400), juce::Point<int> (1015, 767),
          juce::Point<int> (500, 4), juce::Point<int> (500, 763)})
        EXPECT_EQ (picture.getPixelAt (inFrame.x, inFrame.y), red) << inFrame.toString();

    // These points include the first pixel inside the frame at two opposite corners, (5, 5) and
    // (1014, 762).
    for (const auto& inside :
         {juce::Point<int> (5, 5), juce::Point<int> (500, 400), juce::Point<int> (1014, 762)})
        EXPECT_EQ (picture.getPixelAt (inside.x, inside.y).getAlpha(), 0) << inside.toString();

    editor.fileDragMove (files, 200, 200);
    EXPECT_TRUE (editor.getDraggingOverlay().isVisible());
    editor.fileDragExit (files);
    EXPECT_FALSE (editor.getDraggingOverlay().isVisible());
}

//==============================================================================
TEST (EditorTimer, aCutImpulseShowsTheWholeSecondsItWasCutTo)
{
    // The seconds are cut off, not rounded: 12.9 gives 12.
    EXPECT_EQ (Tovi3AudioProcessorEditor::getCutNotice (12.9), "IR was cut to 12 sec.");
    EXPECT_EQ (Tovi3AudioProcessorEditor::getCutNotice (60.0), "IR was cut to 60 sec.");

    EditorHarness harness;
    auto& editor = harness.editor();
    // The timer callback does its work only while the editor is showing, so the wrapper needs a
    // window here.
    DesktopHost host (*harness.wrapper);
    harness.processor->getMainData().setImpulseTruncated (true);

    // The notice is updated on each tenth tick. Nine calls stop just before it, and the single
    // call below is the tenth.
    for (int i = 0; i < 9; ++i)
        editor.timerCallback();

    EXPECT_FALSE (editor.getCutLabel().isVisible());
    editor.timerCallback();
    ASSERT_TRUE (editor.getCutLabel().isVisible());
    EXPECT_EQ (editor.getCutLabel().getText(), "IR was cut to 60 sec.");
    // The label starts at x = 200 and ends at 335.
    EXPECT_EQ (editor.getCutLabel().getBounds(), juce::Rectangle<int> (340 - 140, 46, 135, 18));

    harness.processor->getMainData().setImpulseTruncated (false);

    // Hiding waits for a tenth tick too: these calls go from tick 10 to tick 20.
    for (int i = 0; i < 10; ++i)
        editor.timerCallback();

    EXPECT_FALSE (editor.getCutLabel().isVisible());
}

TEST (EditorTimer, aHiddenEditorOnlyCountsItsTicks)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    // The precondition of the test: without a DesktopHost the editor is not on the screen.
    ASSERT_FALSE (editor.isShowing());
    harness.processor->getMainData().setImpulseTruncated (true);
    const auto ticks = editor.getTickCount();

    for (int i = 0; i < 20; ++i)
        editor.timerCallback();

    // Twenty ticks include two on which a showing editor would update the notice.
    EXPECT_EQ (editor.getTickCount(), ticks + 20);
    EXPECT_FALSE (editor.getCutLabel().isVisible());
}

TEST (EditorTimer, anEditorInAHiddenWindowWaitsAndWorksAgainOnTheFirstTickShown)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    DesktopHost host (*harness.wrapper);
    harness.processor->getMainData().setImpulseTruncated (true);
    // Only the wrapper is hidden. The editor's own visible flag stays as it was, so the timer has
    // to ask whether it is really showing.
    harness.wrapper->setVisible (false);

    for (int i = 0; i < 30; ++i)
        editor.timerCallback();

    EXPECT_FALSE (editor.getCutLabel().isVisible());

    // The notice comes every tenth tick: the next one after showing again must bring it.
    harness.wrapper->setVisible (true);

    // Moves on to a count ending in 9 whatever the count was, so the next call is a tenth tick.
    // After the 30 hidden ticks that means 39, then 40.
    while (editor.getTickCount() % 10 != 9)
        editor.timerCallback();

    editor.timerCallback();
    EXPECT_TRUE (editor.getCutLabel().isVisible());
}

//==============================================================================
TEST (EditorSidePanel, theFifthClickIntoTheBottomLeftCornerShowsIt)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    DesktopHost host (*harness.wrapper);

    // Neither x = 10 nor y = height - 10 is in the corner.
    host.click ({10.0f, 765.0f});
    // The corner takes x below 10 and y above 758. This click and the one before it each miss by
    // one edge. If they counted, the four clicks that follow would already show the panel.
    host.click ({3.0f, 758.0f});

    for (int i = 0; i < 4; ++i)
        host.click ({9.0f, 759.0f});

    EXPECT_FALSE (editor.getSidePanel().isVisible());
    host.click ({0.0f, 767.0f});
    ASSERT_TRUE (editor.getSidePanel().isVisible());
    EXPECT_EQ (editor.getSidePanel().getBounds(), juce::Rectangle<int> (875, 40, 145, 713));
    // A further click must not hide the panel again.
    host.click ({0.0f, 767.0f});
    EXPECT_TRUE (editor.getSidePanel().isVisible());
}

TEST (EditorSize, theEditorOpensAtTheStoredSizeOrTheDefault)
{
    struct Case
    {
        // A void value stands for a key that is not in the state.
        juce::var width, height;
        int expectedWidth, expectedHeight;
    };

    // The editor's own sizing; the wrapper's zoom then keeps it within its limits and the display.
    const Case cases[] = {
        {{}, {}, 1020, 768},         {700, 500, 700, 500},     {5, 5, 1020, 768},
        {"wide", "high", 1020, 768}, {5000, 3000, 1600, 2040}, {11, 2040, 11, 2040},
    };

    // A size of 5 or a text falls back to the default, while 11 is taken as it is. Sizes that are
    // too large are limited for each side on its own: 5000 x 3000 becomes 1600 x 2040.
    for (const auto& c : cases)
    {
        EditorHarness harness (false);
        auto& tree = harness.state().tree;

        for (const auto& [key, value] :
             {std::pair<const char*, juce::var> ("GuiWidth", c.width), {"GuiHeight", c.height}})
        {
            if (value.isVoid())
                tree.removeProperty (key, nullptr);
            else
                tree.setProperty (key, value, nullptr);
        }

        // Built directly, without the wrapper, so that its zoom does not change the size. The
        // editor is declared after the harness and so is destroyed before its processor, as JUCE
        // requires.
        Tovi3AudioProcessorEditor editor (harness.processor.get());
        EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.width.toString();
        EXPECT_EQ (editor.getHeight(), c.expectedHeight) << c.height.toString();
    }
}
