// The host hears of every change the user or a load makes to the stored state outside its
// parameters, once for each, so that it saves the project again; and of nothing the editor does to
// its own window, nor of the state it loaded itself.

#include "editor/PanelTestSupport.h"
#include "impulse_edits/Envelope.h"
#include "support/WaveFileWriter.h"

#include <cmath>
#include <functional>

using namespace tovi::test::reverbeditor;

namespace
{
/** VST 2's audioMasterUpdateDisplay, as the interface numbers it. */
constexpr juce::int32 vst2UpdateDisplay = 42;

/** What the hosts hear: JUCE's non-parameter state changes (a VST3 host's "set dirty") and the
    VST 2 display updates through the host's callback. */
struct HostReports : public juce::AudioProcessorListener
{
    explicit HostReports (Tovi3AudioProcessorWithEditor& processorToUse)
        : processor (processorToUse)
    {
        processor.addListener (this);
        processor.handleVstHostCallbackAvailable (
            [this] (juce::int32 opcode, juce::int32, juce::pointer_sized_int, void*, float)
            {
                if (opcode == vst2UpdateDisplay)
                    ++vstDisplayUpdates;

                return juce::pointer_sized_int{0};
            });
    }

    ~HostReports() override
    {
        processor.removeListener (this);
        processor.handleVstHostCallbackAvailable ({});
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateChanges;
    }

    Tovi3AudioProcessorWithEditor& processor;
    int stateChanges = 0;
    int vstDisplayUpdates = 0;
};

/** Plays blocks until the kernels the change asked for are built and every message they and the
    change posted has been delivered. */
void settle (EditorHarness& harness)
{
    auto& kernels = harness.processor->getMainData().getTransitionProcessor();
    juce::AudioBuffer<float> block (2, 512);

    for (int round = 0; round < 3; ++round)
    {
        EXPECT_TRUE (tovi::test::pumpMessagesUntil (
            [&]
            {
                block.clear();
                runHostBlock (*harness.processor, block);
                return kernels.getRequestCountdown() < 0 && ! kernels.isFollowUpRequested() &&
                       kernels.getNumBuildsRunning() == 0 && kernels.getNumIncomingKernels() == 0;
            },
            60000));
        drainPendingMessages();
    }
}

juce::MemoryBlock factoryPresetData (EditorHarness& harness, int index)
{
    const auto presets = harness.processor->getFactoryPresetNames();
    EXPECT_GT (presets.size(), index);
    return presets[index].data;
}

void openLayOutAndCloseThreeTimes (EditorHarness& harness)
{
    for (int round = 0; round < 3; ++round)
    {
        harness.open();
        drainPendingMessages();

        for (const auto size : {juce::Point<int> (1600, 1200), juce::Point<int> (990, 740)})
        {
            harness.wrapper->setSize (size.x, size.y);
            drainPendingMessages();
        }

        // The user folds and unfolds panels and opens folders in the browser.
        harness.setKey ("ShowMixPanel", round % 2 == 0);
        harness.setKey ("EQMaximized", round % 2 != 0);
        juce::ValueTree openness ("TreeViewState");
        openness.setProperty ("round", round, nullptr);
        harness.processor->getMainData().getBrowserSettings().setFileBrowserOpennessState (openness);
        drainPendingMessages();

        harness.wrapper.reset();
        drainPendingMessages();
    }
}

struct Case
{
    const char* what;
    std::function<void (EditorHarness&)> act;
    int expectedReports;
};
} // namespace

TEST (HostStateReport, eachChangeOfTheStoredStateIsReportedOnceAndTheEditorsOwnLayoutNever)
{
    EditorHarness harness (false);
    prepareAsHost (*harness.processor, 48000.0, 512);
    settle (harness);

    const auto otherImpulse = tovi::test::makeTemporaryFolder ("impulses").getChildFile ("Plate.wav");
    ASSERT_TRUE (tovi::test::writeFloatWave (
        otherImpulse, 2, 4800, 48000.0,
        [] (int channel, int index) { return (channel == 0 ? 0.5f : 0.4f) * std::exp (-index / 600.0f); }));

    const auto presetFile = tovi::test::makeTemporaryFolder ("presets").getChildFile ("Hall.Tovi3Preset");
    ASSERT_TRUE (presetFile.replaceWithData (factoryPresetData (harness, 3).getData(),
                                             factoryPresetData (harness, 3).getSize()));

    using EnvelopeKind = VantLib::ConvolutionParameters::EnvelopeKind;

    const Case cases[] = {
        {"an impulse chosen",
         [&] (EditorHarness& h)
         { h.processor->getMainData().loadImpulseFiles ({otherImpulse.getFullPathName()}); },
         1},
        {"a routing change",
         [] (EditorHarness& h)
         {
             auto& mainData = h.processor->getMainData();
             const auto code = mainData.getParameters().getChannelLayoutCode() == 2000 ? 1000 : 2000;
             mainData.setChannelLayout (code, false, true);
         },
         1},
        {"an envelope edit",
         [] (EditorHarness& h)
         {
             auto& parameters = h.processor->getMainData().getParameters();
             VantLib::Envelope envelope (parameters.getEnvelope (EnvelopeKind::volume));
             envelope.addPoint (false, false, 0.5, 0.25);
             ASSERT_TRUE (parameters.setEnvelope (EnvelopeKind::volume, envelope.toValueTree()));
         },
         1},
        {"a preset load",
         [&] (EditorHarness& h) { ASSERT_TRUE (h.processor->loadStateFile (presetFile, true)); }, 1},
        {"the editor opened, laid out and closed three times", openLayOutAndCloseThreeTimes, 0},
        {"a state the host loads",
         [&] (EditorHarness& h)
         {
             const auto chunk = factoryPresetData (h, 7);
             h.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
         },
         0},
    };

    for (const auto& testCase : cases)
    {
        HostReports reports (*harness.processor);
        testCase.act (harness);
        settle (harness);

        EXPECT_EQ (reports.stateChanges, testCase.expectedReports) << testCase.what;
        EXPECT_EQ (reports.vstDisplayUpdates, testCase.expectedReports) << testCase.what;
    }

    harness.processor->releaseResources();
}
