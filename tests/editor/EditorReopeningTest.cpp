// Opening and closing the editor leaves the plug-in as it was: the saved state byte for byte (but
// for the editor's own layout), the preset's "modified" flag, the model's change counter and the
// kernel requests.

#include "editor/PanelTestSupport.h"
#include "support/ChangeCounter.h"

#include <cmath>

using namespace tovi::test::reverbeditor;

namespace
{
using KernelRequests = VantLib::ConvolutionPluginV2_MainData::KernelProcessor;

/** The host's state chunk as a tree, but for the editor's own window and panel layout (its size,
    the open frames, the column widths), which the editor keeps in the preset-independent state,
    and the fresh-state flag. */
juce::ValueTree stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    auto root = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    auto permanent = root.getChildWithName ("VantAudioProcessorData").getChildWithName ("PermanentData");
    EXPECT_TRUE (permanent.isValid());
    permanent.removeChild (permanent.getChildWithName ("PresetIndependentState"), nullptr);

    // A new instance's state counts as fresh for its first seconds, however long a slow machine
    // takes here: a clock's doing, not the editor's.
    root.removeProperty ("StateIsFresh", nullptr);
    return root;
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

/** Opens the editor, lays it out at three sizes and closes it, three times over. */
void openAndCloseThreeTimes (EditorHarness& harness)
{
    for (int round = 0; round < 3; ++round)
    {
        harness.open();
        drainPendingMessages();

        for (const auto size :
             {juce::Point<int> (1020, 768), juce::Point<int> (1600, 2040), juce::Point<int> (960, 740)})
        {
            harness.wrapper->setSize (size.x, size.y);
            drainPendingMessages();
        }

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

    // Every property of the same type and value, every node in its place.
    const auto after = stateOf (processor);
    EXPECT_TRUE (after.isEquivalentTo (before)) << what << "\nbefore:\n"
                                                << before.toXmlString() << "\nafter:\n"
                                                << after.toXmlString();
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
