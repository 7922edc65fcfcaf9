// Opening and closing the editor leaves the plug-in as it was: the saved state byte for byte, the
// preset's "modified" flag, the model's change counter and the kernel requests.

#include "editor/PanelTestSupport.h"
#include "support/ChangeCounter.h"

#include <cmath>

using namespace tovi::test::reverbeditor;

namespace
{
using KernelRequests = VantLib::ConvolutionPluginV2_MainData::KernelProcessor;

/** The host's state chunk, with the fresh-state flag at a fixed value: a new instance's state
    counts as fresh for its first seconds, however long a slow machine takes here, a clock's doing
    and not the editor's. */
juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    auto root = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    EXPECT_TRUE (root.hasProperty ("StateIsFresh"));
    root.setProperty ("StateIsFresh", false, nullptr);

    juce::MemoryOutputStream stream;
    root.writeToStream (stream);
    return stream.getMemoryBlock();
}

juce::String textOf (const juce::MemoryBlock& state)
{
    return juce::ValueTree::readFromData (state.getData(), state.getSize()).toXmlString();
}

bool kernelRequestsIdle (KernelRequests& kernels)
{
    return kernels.getRequestCountdown() < 0 && ! kernels.isFollowUpRequested() &&
           kernels.getNumBuildsRunning() == 0 && kernels.getNumIncomingKernels() == 0 &&
           kernels.getNumStartupKernels() == 0;
}

/** Plays blocks until the kernel requests of a load have run their course. */
bool playUntilKernelRequestsIdle (EditorHarness& harness)
{
    auto& kernels = harness.processor->getMainData().getTransitionProcessor();
    juce::AudioBuffer<float> block (2, 512);

    return tovi::test::pumpMessagesUntil (
        [&]
        {
            block.clear();
            runHostBlock (*harness.processor, block);
            return kernelRequestsIdle (kernels);
        },
        60000);
}

/** Opens the editor, lays it out at the given sizes (none: the size it opens at) and closes it,
    three times over. */
void openAndCloseThreeTimes (EditorHarness& harness, std::initializer_list<juce::Point<int>> sizes = {})
{
    for (int round = 0; round < 3; ++round)
    {
        harness.open();
        drainPendingMessages();

        for (const auto size : sizes)
        {
            harness.wrapper->setSize (size.x, size.y);
            drainPendingMessages();
        }

        // The browser selects the impulse in use once its folders are listed: nothing it would
        // remember, so its save stays unarmed.
        using SelectionTimer = VantLib::FileTreeBrowser::SelectDeeplyNestedFileTimer;
        EXPECT_TRUE (
            tovi::test::pumpMessagesUntil ([] { return SelectionTimer::getLiveTimers().isEmpty(); }, 60000));
        auto* browser = harness.editor().getBrowserFrame().getContent();
        ASSERT_NE (browser, nullptr);
        EXPECT_FALSE (browser->isTimerRunning());

        harness.editor().timerCallback();
        harness.wrapper.reset();
        drainPendingMessages();
    }
}

void expectOpeningChangesNothing (EditorHarness& harness, const char* what)
{
    auto& processor = *harness.processor;
    auto& parameters = processor.getMainData().getParameters();
    auto& kernels = processor.getMainData().getTransitionProcessor();
    // The load's own requests, and those of its messages, run their course first.
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE (playUntilKernelRequestsIdle (harness)) << what;
        drainPendingMessages();
    }

    ASSERT_TRUE (kernelRequestsIdle (kernels)) << what;

    // As after saving the preset: from here on only an edit may set the flag.
    processor.setActivePresetModified (false);

    const auto before = stateOf (processor);
    const auto changes = parameters.changeCount.load();

    tovi::test::ChangeCounter parameterMessages (parameters),
        arrangementMessages (processor.getMainData().getArrangement());
    openAndCloseThreeTimes (harness);
    EXPECT_EQ (parameterMessages.count, 0) << what;
    EXPECT_EQ (arrangementMessages.count, 0) << what;

    // Every property of the same type and value in its order, every node in its place.
    const auto after = stateOf (processor);
    EXPECT_TRUE (after == before) << what << "\nbefore:\n"
                                  << textOf (before) << "\nafter:\n"
                                  << textOf (after);

    // A resize is the user's or the host's: the last size is stored, and nothing else.
    openAndCloseThreeTimes (harness, {{1020, 768}, {1600, 2040}, {990, 740}});
    auto expected = juce::ValueTree::readFromData (before.getData(), before.getSize());
    auto independent = expected.getChildWithName ("VantAudioProcessorData")
                           .getChildWithName ("PermanentData")
                           .getChildWithName ("PresetIndependentState");
    ASSERT_TRUE (independent.isValid()) << what;
    independent.setProperty ("GuiWidth", 990, nullptr);
    independent.setProperty ("GuiHeight", 740, nullptr);
    juce::MemoryOutputStream expectedStream;
    expected.writeToStream (expectedStream);
    const auto resized = stateOf (processor);
    EXPECT_TRUE (resized == expectedStream.getMemoryBlock()) << what << "\nexpected:\n"
                                                             << expected.toXmlString() << "\nafter:\n"
                                                             << textOf (resized);
    EXPECT_FALSE (processor.isActivePresetModified()) << what;
    EXPECT_EQ (parameters.changeCount.load(), changes) << what;
    EXPECT_TRUE (kernelRequestsIdle (kernels))
        << what << ": a kernel was asked for (countdown " << kernels.getRequestCountdown() << ", follow-up "
        << kernels.isFollowUpRequested() << ", builds " << kernels.getNumBuildsRunning() << ", incoming "
        << kernels.getNumIncomingKernels() << ", starting " << kernels.getNumStartupKernels() << ")";
}
} // namespace

TEST (EditorReopening, aFreshStateAndAFactoryPresetStayAsTheyWere)
{
    EditorHarness harness (false);
    prepareAsHost (*harness.processor, 48000.0, 512);
    expectOpeningChangesNothing (harness, "fresh state");

    // Factory presets with settings between the sliders' steps ("Pitch" -3.4 and the like).
    juce::Array<VantLib::VantAudioProcessor::FactoryPreset> presets;

    for (const auto& preset : harness.processor->getFactoryPresetNames())
    {
        const auto parameters = juce::ValueTree::readFromData (preset.data.getData(), preset.data.getSize())
                                    .getChildWithName ("ConvolutionPluginMainData")
                                    .getChildWithName ("Parameters");
        const auto pitch = (double) parameters.getProperty ("Pitch", 0.0);

        if (presets.size() < 3 && pitch != std::round (pitch))
            presets.add (preset);
    }

    ASSERT_FALSE (presets.isEmpty());

    for (const auto& preset : presets)
    {
        harness.processor->setStateInformation (preset.data.getData(), (int) preset.data.getSize());
        drainPendingMessages();
        expectOpeningChangesNothing (harness, preset.name.toRawUTF8());

        if (::testing::Test::HasFailure())
            break;
    }

    harness.processor->releaseResources();
}
