// The referenced-files view inside the reverb editor: shown a moment after it finds a missing
// impulse file (the delay stepped here), switched off by its own "Close " button.

#include "editor/ReverbEditorTestSupport.h"

#include "support/WaveFileWriter.h"

using namespace tovi::test;
using namespace tovi::test::reverbeditor;

namespace
{
/** Makes a WAV file of a temporary folder the impulse, then deletes the file. */
juce::File loadVanishingImpulse (Tovi3AudioProcessor& processor)
{
    const auto file = makeTemporaryFolder ("vanishing").getChildFile ("Gone.wav");
    EXPECT_TRUE (writeFloatWave (file, 1, 64, 48000.0, [] (int, int i) { return (float) i / 64.0f; }));
    processor.getMainData().loadImpulseFiles ({file.getFullPathName()});
    EXPECT_TRUE (drainPendingMessages());
    EXPECT_TRUE (file.getParentDirectory().deleteRecursively());
    processor.getMainData().getArrangement().sendSynchronousChangeMessage();
    return file;
}
} // namespace

TEST (ReferencedFilesInEditor, aMissingFileShowsTheViewAfterTheDelayAndCloseSwitchesItOff)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    auto& view = editor.getReferencedFilesView();
    auto& switcher = editor.getFrame().switcher;
    auto& delay = editor.getReferencedFilesDelay();
    ASSERT_EQ (view.getParentComponent(), &editor);
    ASSERT_FALSE (delay.isTimerRunning());

    loadVanishingImpulse (*harness.processor);
    ASSERT_EQ (view.getRows().size(), 1);
    EXPECT_EQ (view.getRows()[0]->getStateLabel().getText(), "File not found");
    EXPECT_NE (switcher.getCurrentComponent(), &view);
    EXPECT_TRUE (delay.isTimerRunning());
    EXPECT_EQ (delay.getTimerInterval(), 500);

    delay.timerCallback();
    EXPECT_EQ (switcher.getCurrentComponent(), &view);
    EXPECT_FALSE (delay.isTimerRunning());

    // Already shown: a further rebuild with the file still missing starts no delay.
    view.update();
    EXPECT_FALSE (delay.isTimerRunning());

    const auto area = editor.getLocalBounds().reduced (100);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return view.getBounds() == area; }, 5000));
    takeSnapshot (view, "missing file");

    view.getCloseButton().triggerClick();
    drainPendingMessages();
    EXPECT_EQ (switcher.getCurrentComponent(), nullptr);
}

TEST (ReferencedFilesInEditor, foundFilesShowNothing)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    auto& view = editor.getReferencedFilesView();

    ASSERT_GE (view.getRows().size(), 1);

    for (auto* row : view.getRows())
        EXPECT_EQ (row->getStateLabel().getText(), "Found");

    EXPECT_FALSE (editor.getReferencedFilesDelay().isTimerRunning());
    EXPECT_EQ (editor.getFrame().switcher.getCurrentComponent(), nullptr);
}
