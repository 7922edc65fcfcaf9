// The host hears of every change the user or a load makes to the stored state outside its
// parameters, once for each, so that it saves the project again; and of nothing the editor does to
// its own window, nor of the state it loaded itself, nor of what the plug-in moves by itself: the
// analyser's range as audio plays, and an instance's own start-up on whatever thread the host
// runs it.

#include "editor/PanelTestSupport.h"
#include "framework/FreshStateTimer.h"
#include "framework/StateChangeReport.h"
#include "impulse_edits/Envelope.h"
#include "support/HostSave.h"
#include "support/ReadGate.h"
#include "support/WaveFileWriter.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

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

    for (int round = 0; round < 2; ++round)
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
    for (int round = 0; round < 2; ++round)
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

juce::StringArray impulseFiles (EditorHarness& harness)
{
    return harness.processor->getMainData().getArrangement().getDistinctFilePaths();
}

void chooseImpulse (EditorHarness& harness, const juce::File& file)
{
    harness.processor->getMainData().loadImpulseFiles ({file.getFullPathName()});
}

/** The main buses a host sets. */
struct Buses
{
    const char* what;
    juce::AudioChannelSet input, output;
};

/** The default impulse's stereo sibling, which a fresh instance takes on a mono input, written
    beside it as the installed library has it, for as long as this lives. */
struct StereoSibling
{
    StereoSibling()
    {
        EditorHarness harness (false);
        defaultImpulse = juce::File (impulseFiles (harness)[0]);
        file = defaultImpulse.getSiblingFile ("Church stereo.tovi3");
        juce::String error;
        EXPECT_TRUE (ContentLibrary::writeLibrary (defaultImpulse.getParentDirectory().getParentDirectory(),
                                                   {file.getFileName()}, error))
            << error;
        EXPECT_EQ (file.getParentDirectory(), defaultImpulse.getParentDirectory());
    }

    ~StereoSibling() { file.deleteFile(); }

    juce::File defaultImpulse, file;
};

void addEnvelopePoint (EditorHarness& harness)
{
    using EnvelopeKind = VantLib::ConvolutionParameters::EnvelopeKind;
    auto& parameters = harness.processor->getMainData().getParameters();
    VantLib::Envelope envelope (parameters.getEnvelope (EnvelopeKind::volume));
    envelope.addPoint (false, false, 0.5, 0.25);
    EXPECT_TRUE (parameters.setEnvelope (EnvelopeKind::volume, envelope.toValueTree()));
}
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
        {"an envelope edit", addEnvelopePoint, 1},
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
    const StereoSibling sibling;

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const Buses allBuses[] = {
        {"stereo", stereo, stereo}, {"mono", mono, mono}, {"mono to stereo", mono, stereo}};

    // The first preparation picks the channel count and, on a mono input, the default impulse's
    // stereo sibling and the routing of one input; the impulse is built for the rate.
    const Case cases[] = {
        {"left alone", [] (EditorHarness&) {}, 0},
        {"an impulse chosen right after the first preparation",
         [&] (EditorHarness& h) { chooseImpulse (h, impulse); }, 1},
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
                const auto settledOn = buses.input == mono ? sibling.file : sibling.defaultImpulse;
                EXPECT_EQ (impulseFiles (harness), juce::StringArray (settledOn.getFullPathName()));

                juce::MemoryBlock chunk;
                harness.processor->getStateInformation (chunk);
                EXPECT_TRUE (juce::ValueTree::readFromData (chunk.getData(), chunk.getSize())
                                 .toXmlString()
                                 .contains (settledOn.getFileName()));
            }

            chooseImpulse (harness, later);
            settle (harness);

            EXPECT_EQ (reports.stateChanges, testCase.expectedReports + 1);
            EXPECT_EQ (reports.vstDisplayUpdates, testCase.expectedReports + 1);

            harness.processor->releaseResources();
        }
    }
}

// A host sets the buses and prepares on a thread of its own while the message thread looks at the
// state; the editor may open and close before, or stay open until the instance is no longer fresh. Neither
// the host's choice of buses nor what the instance settles into by following them is the user's.
TEST (HostStateReport, nothingAHostDoesToAFreshInstanceOnAnyThreadIsReportedWithOrWithoutTheEditorOpened)
{
    const auto later = writeImpulse ("Hall.wav", 900.0f);
    const StereoSibling sibling;

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const Buses allBuses[] = {
        {"mono to stereo", mono, stereo}, {"mono", mono, mono}, {"stereo", stereo, stereo}};

    enum class Step
    {
        editorOpenedAndClosed,
        editorShownUntilNoLongerFresh,
        busesOnHostThread,
        preparationOnHostThread,
        busesAndPreparationOnMessageThread
    };

    struct Start
    {
        const char* what;
        std::vector<Step> steps;
        int rounds;
    };

    const Start starts[] = {
        {"buses and preparation on a host thread",
         {Step::busesOnHostThread, Step::preparationOnHostThread},
         2},
        {"the editor opened and closed, then buses and preparation on a host thread",
         {Step::editorOpenedAndClosed, Step::busesOnHostThread, Step::preparationOnHostThread},
         2},
        {"the editor opened and closed, then buses and preparation on the message thread",
         {Step::editorOpenedAndClosed, Step::busesAndPreparationOnMessageThread},
         2},
        {"the editor shown until the instance is no longer fresh, then buses and preparation on the "
         "message thread",
         {Step::editorShownUntilNoLongerFresh, Step::busesAndPreparationOnMessageThread},
         1},
    };

    for (const auto& buses : allBuses)
    {
        for (const auto& start : starts)
        {
            for (int round = 0; round < start.rounds; ++round)
            {
                SCOPED_TRACE (juce::String (buses.what) + ", " + start.what + ", round " +
                              juce::String (round));
                EditorHarness harness (false);
                HostReports reports (*harness.processor);
                const auto setBuses = [&] {
                    EXPECT_TRUE (harness.processor->setBusesLayout ({{buses.input}, {buses.output}}));
                };
                const auto prepare = [&] { prepareAsHost (*harness.processor, 48000.0, 512); };

                for (const auto step : start.steps)
                {
                    switch (step)
                    {
                        case Step::editorOpenedAndClosed:
                            harness.open();
                            drainPendingMessages();
                            harness.wrapper.reset();
                            break;

                        case Step::editorShownUntilNoLongerFresh:
                        {
                            // The instance no longer follows its input by itself.
                            harness.open();

                            {
                                const DesktopHost window (*harness.wrapper);
                                ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (
                                    VantLib::VantAudioProcessor::FreshStateTimer::freshStateMs));
                            }

                            ASSERT_FALSE (harness.processor->isStateFresh());
                            harness.wrapper.reset();
                            break;
                        }

                        case Step::busesOnHostThread:
                            // Before the message thread has delivered what the instance's
                            // start-up or the editor posted: the look that asks for meets the
                            // host's buses. The message thread then goes on while the host's
                            // thread is between its calls, and runs a look put off for a busy
                            // state.
                            std::thread (setBuses).join();
                            drainPendingMessages();
                            EXPECT_TRUE (tovi::test::pumpMessagesPastTimerInterval (
                                2 * VantLib::VantAudioProcessor::StateChangeReport::retryMs));
                            break;

                        case Step::preparationOnHostThread:
                            tovi::test::callOnHostThread (prepare);
                            break;

                        case Step::busesAndPreparationOnMessageThread:
                            setBuses();
                            prepare();
                            break;
                    }
                }

                settle (harness);
                EXPECT_EQ (reports.stateChanges, 0);
                EXPECT_EQ (reports.vstDisplayUpdates, 0);

                chooseImpulse (harness, later);
                settle (harness);
                EXPECT_EQ (reports.stateChanges, 1);
                EXPECT_EQ (reports.vstDisplayUpdates, 1);

                harness.processor->releaseResources();
            }
        }
    }
}

// The user adds an envelope point while a fresh instance, prepared on a host's thread, reads the
// stereo sibling of its default impulse for its mono input; the look at the state that the edit
// asks for meets that unreported change. Only the sibling and the routing are the host's: the
// edit is reported once the change ends.
TEST (HostStateReport, aUsersEditWhileAFreshInstanceFollowsItsMonoInputIsReportedOnceEveryTime)
{
    ASSERT_TRUE (tovi::test::ReadGate::seesReads());
    const StereoSibling sibling;
    constexpr int runs = 20;
    int heldRuns = 0;

    // A run whose instance was no longer fresh when prepared (a slow machine) follows nothing.
    for (int attempt = 0; heldRuns < runs && attempt < 2 * runs; ++attempt)
    {
        SCOPED_TRACE ("attempt " + juce::String (attempt));
        EditorHarness harness (false);
        HostReports reports (*harness.processor);
        tovi::test::ReadGate gate (sibling.file, 1);

        std::atomic<bool> prepared{false};
        std::thread host (
            [&]
            {
                EXPECT_TRUE (harness.processor->setBusesLayout (
                    {{juce::AudioChannelSet::mono()}, {juce::AudioChannelSet::stereo()}}));
                prepareAsHost (*harness.processor, 48000.0, 512);
                prepared = true;
            });

        EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return gate.isHolding() || prepared; }, 60000));
        const bool held = gate.isHolding();

        if (held)
        {
            addEnvelopePoint (harness);

            // The edit's change message, then the look it asks for.
            for (int hop = 0; hop < 3; ++hop)
                drainPendingMessages();

            gate.open();
        }

        EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return prepared.load(); }, 60000));
        host.join();

        if (held)
        {
            ++heldRuns;
            settle (harness);

            EXPECT_EQ (reports.stateChanges, 1);
            EXPECT_EQ (reports.vstDisplayUpdates, 1);
            EXPECT_EQ (impulseFiles (harness), juce::StringArray (sibling.file.getFullPathName()));
        }

        harness.processor->releaseResources();
    }

    EXPECT_EQ (heldRuns, runs);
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
