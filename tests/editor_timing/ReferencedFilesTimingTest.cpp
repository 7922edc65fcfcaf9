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
        pumpMessagesUntil ([&] { return editor.getFrame().switcher.getCurrentComponent() == &view; }, 60000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 500.0);
}
