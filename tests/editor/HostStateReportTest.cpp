// The host hears of every change the user or a load makes to the stored state outside its
// parameters, once for each, so that it saves the project again; and of nothing the editor does to
// its own window, nor of the state it loaded itself, nor of what the plug-in moves by itself: the
// analyser's range as audio plays, and an instance's own start-up.

#include "editor/PanelTestSupport.h"
#include "impulse_edits/Envelope.h"
#include "support/WaveFileWriter.h"

#include <cmath>
#include <functional>

using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;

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

/** Plays noise of the given peak level, one block per turn of the message loop, until the
    condition holds. */
bool playUntil (EditorHarness& harness, float peak, const std::function<bool()>& condition)
{
    juce::Random random (7);
    juce::AudioBuffer<float> block (2, 512);

    return tovi::test::pumpMessagesUntil (
        [&]
        {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (channel, i, peak * (2.0f * random.nextFloat() - 1.0f));

            runHostBlock (*harness.processor, block);
            return condition();
        },
        60000);
}

/** The analyser's range as the next saved chunk stores it. */
juce::Range<double> savedDisplayRange (EditorHarness& harness)
{
    juce::MemoryBlock chunk;
    harness.processor->getStateInformation (chunk);
    const auto analyzer = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize())
                              .getChildWithName ("SpectrumAnalyzerConfiguration");
    return {analyzer["DisplayMinDb"], analyzer["DisplayMaxDb"]};
}

juce::File writeImpulse (const juce::String& name, float decaySamples)
{
    const auto file = tovi::test::makeTemporaryFolder ("impulses").getChildFile (name);
    EXPECT_TRUE (tovi::test::writeFloatWave (file, 2, 4800, 48000.0,
                                             [=] (int channel, int index) {
                                                 return (channel == 0 ? 0.5f : 0.4f) *
                                                        std::exp (-index / decaySamples);
                                             }));
    return file;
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

    const auto otherImpulse = writeImpulse ("Plate.wav", 600.0f);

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

TEST (HostStateReport, aFreshInstanceReportsNothingAsItSettlesOnAnyBusesAndAnImpulseTheUserChoosesOnce)
{
    const auto impulse = writeImpulse ("Room.wav", 300.0f);
    const auto later = writeImpulse ("Hall.wav", 900.0f);
    const auto choose = [] (EditorHarness& h, const juce::File& file)
    { h.processor->getMainData().loadImpulseFiles ({file.getFullPathName()}); };
    const auto impulseFiles = [] (EditorHarness& h)
    { return h.processor->getMainData().getArrangement().getDistinctFilePaths(); };

    // The default impulse's stereo sibling, which a fresh instance takes on a mono input, as the
    // installed library has it.
    const auto defaultImpulse = [&]
    {
        EditorHarness harness (false);
        return juce::File (impulseFiles (harness)[0]);
    }();
    const auto stereoSibling = defaultImpulse.getSiblingFile ("Church stereo.tovi3");
    juce::String error;
    ASSERT_TRUE (ContentLibrary::writeLibrary (defaultImpulse.getParentDirectory().getParentDirectory(),
                                               {stereoSibling.getFileName()}, error))
        << error;
    const juce::ScopeGuard removeSibling{[&] { stereoSibling.deleteFile(); }};
    ASSERT_EQ (stereoSibling.getParentDirectory(), defaultImpulse.getParentDirectory());

    struct Buses
    {
        const char* what;
        juce::AudioChannelSet input, output;
    };

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const Buses allBuses[] = {
        {"stereo", stereo, stereo}, {"mono", mono, mono}, {"mono to stereo", mono, stereo}};

    // The first preparation picks the channel count and, on a mono input, the default impulse's
    // stereo sibling and the routing of one input; the impulse is built for the rate.
    const Case cases[] = {
        {"left alone", [] (EditorHarness&) {}, 0},
        {"an impulse chosen right after the first preparation",
         [&] (EditorHarness& h) { choose (h, impulse); }, 1},
    };

    for (const auto& buses : allBuses)
    {
        for (const auto& testCase : cases)
        {
            SCOPED_TRACE (juce::String (buses.what) + ", " + testCase.what);
            EditorHarness harness (false);
            ASSERT_TRUE (harness.processor->setBusesLayout ({{buses.input}, {buses.output}}));
            HostReports reports (*harness.processor);
            prepareAsHost (*harness.processor, 48000.0, 512);
            testCase.act (harness);
            settle (harness);

            EXPECT_EQ (reports.stateChanges, testCase.expectedReports);
            EXPECT_EQ (reports.vstDisplayUpdates, testCase.expectedReports);

            // What the instance settled into is saved.
            if (testCase.expectedReports == 0)
            {
                const auto settledOn = buses.input == mono ? stereoSibling : defaultImpulse;
                EXPECT_EQ (impulseFiles (harness), juce::StringArray (settledOn.getFullPathName()));

                juce::MemoryBlock chunk;
                harness.processor->getStateInformation (chunk);
                EXPECT_TRUE (juce::ValueTree::readFromData (chunk.getData(), chunk.getSize())
                                 .toXmlString()
                                 .contains (settledOn.getFileName()));
            }

            choose (harness, later);
            settle (harness);

            EXPECT_EQ (reports.stateChanges, testCase.expectedReports + 1);
            EXPECT_EQ (reports.vstDisplayUpdates, testCase.expectedReports + 1);

            harness.processor->releaseResources();
        }
    }
}

TEST (HostStateReport, listeningWithTheEditorOpenReportsNothingButARangeSetByHandOnce)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    prepareAsHost (*harness.processor, 48000.0, 512);
    settle (harness);

    auto& configuration = harness.processor->getAnalyzerConfiguration();
    auto& adjuster = eqPanelOf (harness).getDiagram().getSpectrumDisplay().getRangeAdjuster();
    HostReports reports (*harness.processor);

    // A loud passage lifts the range and a quiet one lowers it again.
    const float top = configuration.getDisplayMaxDb();
    ASSERT_TRUE (playUntil (harness, 0.9f, [&] { return configuration.getDisplayMaxDb() >= top + 3.0f; }));
    const float lifted = configuration.getDisplayMaxDb();
    ASSERT_TRUE (
        playUntil (harness, 0.0005f, [&] { return configuration.getDisplayMaxDb() <= lifted - 2.0f; }));
    settle (harness);

    EXPECT_EQ (reports.stateChanges, 0);
    EXPECT_EQ (reports.vstDisplayUpdates, 0);

    // The range the analyser moved to is the one saved.
    EXPECT_EQ (savedDisplayRange (harness),
               juce::Range<double> (configuration.getDisplayMinDb(), configuration.getDisplayMaxDb()));

    // The user's own range from the menu, then moved by the analyser once more.
    eqPanelOf (harness).menuItemChosen (EQPanel::displayRangeBase + 36);
    settle (harness);
    EXPECT_EQ (reports.stateChanges, 1);

    const float chosenTop = configuration.getDisplayMaxDb();
    ASSERT_TRUE (playUntil (harness, 0.9f, [&] { return configuration.getDisplayMaxDb() > chosenTop; }));
    settle (harness);
    EXPECT_EQ (reports.stateChanges, 1);

    // One step of a held range button, in silence, where the analyser moves nothing by itself.
    adjuster.stopTimer();
    const float steppedFrom = configuration.getDisplayMaxDb();
    adjuster.manualStep = 1;
    adjuster.timerCallback();
    adjuster.manualStep = 0;
    EXPECT_EQ (configuration.getDisplayMaxDb(), steppedFrom + 1.0f);
    settle (harness);

    EXPECT_EQ (reports.stateChanges, 2);
    EXPECT_EQ (reports.vstDisplayUpdates, 2);

    harness.processor->releaseResources();
}
