// The delay between the referenced-files view finding a missing file and the editor showing it,
// measured on the clock. Everything else about it is tested in tests/editor with the delay stepped.

#include "editor/ReverbEditorTestSupport.h"

#include "support/WaveFileWriter.h"

using namespace tovi::test;
using namespace tovi::test::reverbeditor;

TEST (ReferencedFilesTiming, theViewComesHalfASecondAfterAMissingFileIsFound)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    auto& view = editor.getReferencedFilesView();

    const auto file = makeTemporaryFolder ("timing").getChildFile ("Gone.wav");
    ASSERT_TRUE (writeFloatWave (file, 1, 64, 48000.0, [] (int, int i) { return (float) i / 64.0f; }));
    harness.processor->getMainData().loadImpulseFiles ({file.getFullPathName()});
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_TRUE (file.getParentDirectory().deleteRecursively());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    harness.processor->getMainData().getArrangement().sendSynchronousChangeMessage();
    ASSERT_TRUE (
        pumpMessagesUntil ([&] { return editor.getFrame().switcher.getCurrentComponent() == &view; }, 10000));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    // JUCE's timer thread takes the time since its own last wake off every countdown, a timer just
    // started included: with the editor's 40 ms timer running, the first call may come up to that
    // much early. A busy machine may only add to the delay.
    EXPECT_GE (elapsed, 500.0 - Tovi3AudioProcessorEditor::timerIntervalMs);
    EXPECT_LT (elapsed, 900.0);
}
