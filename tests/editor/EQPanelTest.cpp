/*
 * Drives the editor's equalizer panel through its menu, its frame's buttons, the keys and the
 * pointer, and checks the effect on the state tree, the analyser, the curve display, the bands of
 * the core and the sound. Each test builds its own EditorHarness and reaches the panel through
 * eqPanelOf; where an effect arrives through the message loop, the loop is drained before the
 * expectation. The tests that play a band reset run 240-sample blocks at 48 kHz, because its fade
 * is followed sample by sample. Helpers flatten menus into comparable entries, count the bands in
 * use and stand in for the host. Tests that close the editor early destroy the desktop host before
 * the wrapper it was built on.
 */
#include "editor/PanelTestSupport.h"

#include "equalizer/BandFields.h"
#include "equalizer/EqualizerAudioProcessorParameter.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "gui/analyzer/SpectrumDisplayComponent.h"
#include "gui/equalizer/CurveDisplay.h"
#include "support/ComponentSnapshot.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"

#include <optional>
#include <thread>

using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;

namespace
{
// Holds its own copy of the compared parts of a menu item, so entries stay valid after the
// temporary menu they were read from is gone.
struct EqMenuEntry
{
    int id;
    juce::String text;
    bool enabled, ticked;

    bool operator== (const EqMenuEntry& other) const
    {
        return id == other.id && text == other.text && enabled == other.enabled && ticked == other.ticked;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints readable entries when a comparison
// fails, so it has to stay in the namespace of EqMenuEntry.
std::ostream& operator<< (std::ostream& os, const EqMenuEntry& e)
{
    return os << e.id << " \"" << e.text << "\" " << e.enabled << " " << e.ticked;
}

/** The entries in menu order, those of a sub-menu after its own entry (id 0). */
std::vector<EqMenuEntry> eqMenuEntries (const juce::PopupMenu& menu)
{
    std::vector<EqMenuEntry> entries;

    // The iterator stays on one level by default; the recursion below is what enters the sub-menus
    // and fixes where their entries land.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({item.itemID, item.text, item.isEnabled, item.isTicked});

        if (item.subMenu != nullptr)
            for (const auto& entry : eqMenuEntries (*item.subMenu))
                entries.push_back (entry);
    }

    return entries;
}

/** The bands that have a filter type (the others are off). */
int eqActiveBands (const VantLib::Equalizer::Core& core)
{
    int active = 0;

    for (int i = 0; i < core.getNumBands(); ++i)
        active += core.getBand (i).getParameters().type != 0 ? 1 : 0;

    return active;
}

// Gives the id of the single ticked range, 0 if none is ticked and -1 if several are. Range ids
// are 8000 plus the decibels, so 8048 is 48 dB. Once a second tick has made the result -1, it is
// no longer 0 and further ticks leave it at -1.
int eqTickedRange (const juce::PopupMenu& menu)
{
    int ticked = 0;

    for (const auto& entry : eqMenuEntries (menu))
        if (entry.id >= 8000 && entry.ticked)
            ticked = ticked == 0 ? entry.id : -1;

    return ticked;
}

/** The processor played as a host plays it, with only the dry signal on: its output shows the
    level ramp of a faded operation on a steady input of 0.5. */
struct DryLevelHost
{
    // Divides both ramps of a reset evenly: 2,400 samples are 10 blocks and 7,200 are 30, so each
    // ramp ends exactly at a block's end.
    static constexpr int blockSize = 240;

    explicit DryLevelHost (Tovi3AudioProcessorWithEditor& processorToPlay)
        : processor (processorToPlay)
    {
        // With no wet signal in the output, a sample divided by the input of 0.5 is directly the
        // gain of the fade.
        parameterOf (processor, "WETONOFF").setValueNotifyingHost (1.0f);
        prepareAsHost (processor, 48000.0, blockSize);
    }

    void runBlock()
    {
        // Processing overwrites the buffer in place, so the input is written afresh for each
        // block; otherwise a faded output would be fed back in and faded again.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.5f, blockSize);

        runHostBlock (processor, block);
    }

    // Held by reference, so the processor has to outlive this host.
    Tovi3AudioProcessorWithEditor& processor;
    juce::AudioBuffer<float> block{2, blockSize};
};
} // namespace

TEST (EQPanel, theMenuOffersResetsRangesAndTheAnalyserWithTheirStates)
{
    EditorHarness harness;
    auto& panel = eqPanelOf (harness);
    auto& configuration = harness.processor->getAnalyzerConfiguration();
    auto& state = harness.state();

    // These three settings determine the ticks expected below: the range ticks 8048, the property
    // ticks "Enabled" and the mode ticks "FFT Analyzer".
    configuration.setDisplayRange (48.0f);
    state.setBoolProperty ("AnalyzerOn", true);
    harness.processor->setAnalyzerMode (true);

    const std::vector<EqMenuEntry> expected = {
        {104, "Reset to 4 bands", true, false},
        {105, "Reset to 5 bands", true, false},
        {106, "Reset to 6 bands", true, false},
        {0, "Display Range", true, false},
        {8024, "24 dB", true, false},
        {8036, "36 dB", true, false},
        {8048, "48 dB", true, true},
        {8060, "60 dB", true, false},
        {8072, "72 dB", true, false},
        {8084, "84 dB", true, false},
        {0, "Spectrum Analyzer", true, false},
        {110, "Enabled", true, true},
        {120, "FFT Analyzer", true, true},
        {121, "Band-pass Analyzer", true, false},
    };

    auto entries = eqMenuEntries (panel.createMenu());
    // Stops the test on a wrong count, since the loop and the fixed indices further down would
    // otherwise read past the end.
    ASSERT_EQ (entries.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (entries[i], expected[i]) << i;

    state.setBoolProperty ("AnalyzerOn", false);
    harness.processor->setAnalyzerMode (false);
    // Entries are copies, so the menu has to be built again to see the new state. Indices 11, 12
    // and 13 are "Enabled", "FFT Analyzer" and "Band-pass Analyzer".
    entries = eqMenuEntries (panel.createMenu());
    EXPECT_FALSE (entries[11].ticked);
    EXPECT_FALSE (entries[12].ticked);
    EXPECT_TRUE (entries[13].ticked);

    // Exactly the matching range is ticked; a range none of the six ticks nothing.
    const std::pair<float, int> ranges[] = {{24.0f, 8024}, {84.0f, 8084}, {50.0f, 0}, {36.0f, 8036}};

    for (const auto& [range, ticked] : ranges)
    {
        configuration.setDisplayRange (range);
        EXPECT_EQ (eqTickedRange (panel.createMenu()), ticked) << range;
    }
}

TEST (EQPanel, menuChoicesSwitchTheAnalyserItsKindAndItsRange)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    auto& panel = eqPanelOf (harness);
    auto& state = harness.state();
    auto& configuration = harness.processor->getAnalyzerConfiguration();
    auto& spectrum = panel.getDiagram().getSpectrumDisplay();
    auto& curves = panel.getDiagram().getCurveDisplay();
    prepareAsHost (*harness.processor, 48000.0, 480);

    state.setBoolProperty ("AnalyzerOn", true);
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (spectrum.isVisible());
    // The curves let the spectrum show through while it is visible. With the spectrum hidden they
    // turn opaque, which tells JUCE that nothing behind them needs painting.
    EXPECT_FALSE (curves.isOpaque());

    // The item is a toggle: the same id switches the analyser off here and on again further down.
    panel.menuItemChosen (EQPanel::analyzerEnabledItem);
    tovi::test::drainPendingMessages();
    // The fallback passed is the opposite of the expected value, so a missing property cannot pass
    // for a stored one.
    EXPECT_FALSE (state.getBoolProperty ("AnalyzerOn", true));
    EXPECT_FALSE (spectrum.isVisible());
    EXPECT_TRUE (curves.isVisible());
    EXPECT_TRUE (curves.isOpaque());
    tovi::test::takeSnapshot (harness.editor().getEqualizerFrame(), "equalizer analyser off");

    panel.menuItemChosen (EQPanel::analyzerEnabledItem);
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (state.getBoolProperty ("AnalyzerOn", false));
    EXPECT_TRUE (spectrum.isVisible());
    EXPECT_FALSE (curves.isOpaque());
    EXPECT_TRUE (harness.processor->getAnalyzerThread().isThreadRunning());
    tovi::test::takeSnapshot (harness.editor().getEqualizerFrame(), "equalizer analyser on");

    // Unlike "Enabled", these two ids select a kind instead of toggling: 120 gives mode 1 and 121
    // some other mode. Going back to 120 shows that the choice works in both directions.
    panel.menuItemChosen (120);
    EXPECT_EQ (configuration.getAnalyzerMode(), 1);
    panel.menuItemChosen (121);
    EXPECT_NE (configuration.getAnalyzerMode(), 1);
    panel.menuItemChosen (120);
    EXPECT_EQ (configuration.getAnalyzerMode(), 1);

    // Ends on 24, the range that the check after the ignored ids expects to find unchanged.
    for (const int range : {36, 72, 24})
    {
        panel.menuItemChosen (8000 + range);
        EXPECT_EQ (configuration.getDisplayRange(), (float) range);
    }

    // Dismissed menus and unknown ids change nothing.
    const auto counted = state.changeCount.load();

    // JUCE reports 0 for a dismissed menu. The others lie beside valid ids, and 8000 is the base
    // of the range ids without a range, so it must not be taken as a range of 0 dB.
    for (const int result : {0, 100, 107, 111, 8000})
        panel.menuItemChosen (result);

    EXPECT_EQ (configuration.getDisplayRange(), 24.0f);
    EXPECT_EQ (state.changeCount.load(), counted);
}

TEST (EQPanel, aChangeOfAnalyzerOnFromAnotherEditorShowsOrHidesTheAnalyser)
{
    EditorHarness harness;
    auto& state = harness.state();
    auto& spectrum = eqPanelOf (harness).getDiagram().getSpectrumDisplay();

    // Text reads as JUCE reads a bool from text.
    const std::pair<juce::var, bool> values[] = {{false, false}, {"1", true}, {"0", false}, {true, true}};

    for (const auto& [value, shown] : values)
    {
        // Writes to the tree directly instead of through the menu, so the panel can learn of it
        // only from the property change. The null argument means no undo manager.
        state.tree.setProperty ("AnalyzerOn", value, nullptr);
        tovi::test::drainPendingMessages();
        EXPECT_EQ (spectrum.isVisible(), shown) << value.toString();
    }
}

TEST (EQPanel, theDiagramTakesTheWidthAndAnOddHeight)
{
    EditorHarness harness;
    auto& panel = eqPanelOf (harness);

    // An even height gives up one pixel, so 100 becomes 99 and 2 becomes 1. Zero is even too but
    // has to stay 0 and not become -1.
    for (const auto& [height, diagramHeight] :
         {std::pair (101, 101), std::pair (100, 99), std::pair (1, 1), std::pair (0, 0), std::pair (2, 1)})
    {
        panel.setSize (300, height);
        EXPECT_EQ (panel.getDiagram().getBounds(), juce::Rectangle<int> (0, 0, 300, diagramHeight)) << height;
    }
}

TEST (EQPanel, theFrameOnOffButtonFollowsAndFlipsTheBypass)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    auto& frame = harness.editor().getEqualizerFrame();
    auto& button = *frame.getOnOffButton();
    auto& bypass = parameterOf (*harness.processor, "EQBYPASS");
    tovi::test::widgets::ParameterEvents events (bypass);

    // The button shows the opposite of the parameter: lit means a bypass of 0.
    EXPECT_TRUE (button.getToggleState());
    host.click (centreInWindow (harness, button));
    tovi::test::drainPendingMessages();
    // One click has to be one complete gesture, with the value between its begin and end, since
    // hosts use that pair to record automation.
    EXPECT_EQ (events.events, juce::StringArray ({"begin", "1.0000", "end"}));
    EXPECT_FALSE (button.getToggleState());

    host.click (centreInWindow (harness, button));
    tovi::test::drainPendingMessages();
    EXPECT_EQ (bypass.getValue(), 0.0f);
    EXPECT_TRUE (button.getToggleState());

    // Here the change comes from the parameter and not from the button, which has to follow it in
    // both directions.
    bypass.setValueNotifyingHost (1.0f);
    tovi::test::drainPendingMessages();
    EXPECT_FALSE (button.getToggleState());
    bypass.setValueNotifyingHost (0.0f);
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (button.getToggleState());
}

namespace
{
/** Chooses "Enabled" in the open menu with the keys, as a user can. */
void eqChooseEnabledWithKeys()
{
    auto* window = openMenuWindow();
    // A failed ASSERT returns from this helper only; the calling test carries on with its own
    // expectations.
    ASSERT_NE (window, nullptr);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);

    // Five steps pass the three resets and "Display Range" and land on "Enabled"; the "Spectrum
    // Analyzer" title above it takes no highlight. A new entry further up the menu changes this
    // count.
    for (int i = 0; i < 5; ++i)
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    tovi::test::drainPendingMessages();
}
} // namespace

TEST (EQPanel, theOptionsButtonOpensTheMenuWhoseChoiceActsOnlyWhileThePanelLives)
{
    EditorHarness harness;
    auto& state = harness.state();
    state.setBoolProperty ("AnalyzerOn", true);

    // Optional so that the test can destroy the host before the wrapper while the menu stays open.
    std::optional<DesktopHost> host;
    host.emplace (*harness.wrapper);

    const auto openMenu = [&harness, &host]
    {
        clickForMenu (*host, harness, *harness.editor().getEqualizerFrame().getOptionsButton());
        EXPECT_NE (openMenuWindow(), nullptr);
    };

    openMenu();

    if (auto* window = openMenuWindow())
        tovi::test::takeSnapshot (*window, "Equalizer Menu");

    eqChooseEnabledWithKeys();
    EXPECT_FALSE (state.getBoolProperty ("AnalyzerOn", true));

    // The same choice after the editor closed changes nothing.
    openMenu();

    if (auto* window = openMenuWindow())
        tovi::test::takeSnapshot (*window, "Equalizer Menu analyser off");

    // The analyser is off at this point, so a choice that still took effect would turn it on and
    // raise the count.
    const auto counted = state.changeCount.load();
    host.reset();
    harness.wrapper.reset();
    eqChooseEnabledWithKeys();
    EXPECT_FALSE (state.getBoolProperty ("AnalyzerOn", true));
    EXPECT_EQ (state.changeCount.load(), counted);
    // Closes whatever menu is left, so that a later search for an open menu window does not find
    // this one.
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST (EQPanel, aBandResetFadesOutResetsAtSilenceAndFadesBackIn)
{
    EditorHarness harness;
    auto& processor = *harness.processor;
    auto& core = processor.getEqualizer();
    // Starts from six bands so that the reset to five shows up in the count.
    core.resetToDefaultBands (true, 6);
    ASSERT_EQ (eqActiveBands (core), 6);

    DryLevelHost host (processor);
    const auto blockSize = DryLevelHost::blockSize;
    auto& block = host.block;
    const auto runBlock = [&host] { host.runBlock(); };

    // 40 blocks are 9,600 samples, as long as a whole fade out and in, so the output has time to
    // settle at its level before the reset is chosen.
    for (int i = 0; i < 40; ++i)
        runBlock();

    ASSERT_NEAR (block.getSample (0, blockSize - 1), 0.5f, 1e-4f);

    eqPanelOf (harness).menuItemChosen (EQPanel::resetTo5BandsItem);

    std::vector<float> output;
    std::vector<int> bandsAfterBlock;

    // 60 blocks are 14,400 samples: 9,600 of fading, then 4,800 that have to stay at full level.
    for (int i = 0; i < 60; ++i)
    {
        runBlock();

        for (int n = 0; n < blockSize; ++n)
            output.push_back (block.getSample (0, n) / 0.5f);

        bandsAfterBlock.push_back (eqActiveBands (core));
    }

    // Out over 2,400 samples, in over the 7,200 that follow.
    EXPECT_NEAR (output[0], 1.0f, 0.01f);
    // Both ramps are straight lines, so their midpoints, samples 1,200 and 6,000, lie at half
    // level.
    EXPECT_NEAR (output[1200], 0.5f, 0.02f);
    EXPECT_NEAR (output[2399], 0.0f, 0.01f);
    EXPECT_NEAR (output[2400], 0.0f, 0.01f);
    EXPECT_NEAR (output[2400 + 3600], 0.5f, 0.02f);
    // The last sample of the ramp is still short of full level; exactly 1 is reached no earlier
    // than the sample after it.
    EXPECT_LT (output[2400 + 7199], 1.0f);
    EXPECT_NEAR (output[2400 + 7199], 1.0f, 0.01f);

    for (size_t n = 2400 + 7200; n < output.size(); ++n)
        ASSERT_NEAR (output[n], 1.0f, 1e-5f) << n;

    // The way out may never rise; the small margin allows for float rounding.
    for (size_t n = 1; n < 2400; ++n)
        ASSERT_LE (output[n], output[n - 1] + 1e-6f) << n;

    // The core keeps its six bands while anything is heard and holds five from the silent sample on.
    for (size_t k = 0; k < bandsAfterBlock.size(); ++k)
    {
        // Block 8 ends at sample 2,160 and must still have six bands; block 10 ends at 2,640 and
        // must have five. Block 9 ends exactly at 2,400, where the switch happens, so its count is
        // left unchecked.
        const auto blockEnd = (int) (k + 1) * blockSize;

        if (blockEnd < 2400)
        {
            EXPECT_EQ (bandsAfterBlock[k], 6) << k;
        }
        else if (blockEnd > 2400)
        {
            EXPECT_EQ (bandsAfterBlock[k], 5) << k;
        }
    }

    processor.releaseResources();
}

TEST (EQPanel, aBandResetEndsWithTheOutputAtItsLevelThoughTheEditorClosesRightAfter)
{
    EditorHarness harness;
    auto& processor = *harness.processor;
    DryLevelHost host (processor);
    const auto blockSize = DryLevelHost::blockSize;
    auto& block = host.block;
    const auto runBlock = [&host] { host.runBlock(); };

    eqPanelOf (harness).menuItemChosen (EQPanel::resetTo4BandsItem);
    // The editor goes before a single block has run, so the whole fade and the reset have to
    // complete without the panel that asked for them.
    harness.wrapper.reset();
    ASSERT_TRUE (tovi::test::drainPendingMessages());

    // Out over 2,400 samples, in over 7,200: 40 blocks, then the level of a further one.
    for (int i = 0; i < 41; ++i)
        runBlock();

    // The extremes cover every sample of the block, so a ramp still under way anywhere in it would
    // show.
    const auto level = juce::Range<float>::findMinAndMax (block.getReadPointer (0), blockSize);
    EXPECT_NEAR (level.getStart() / 0.5f, 1.0f, 1e-5f);
    EXPECT_NEAR (level.getEnd() / 0.5f, 1.0f, 1e-5f);
    EXPECT_EQ (eqActiveBands (processor.getEqualizer()), 4);

    processor.releaseResources();
}

TEST (EQPanel, aResetChosenWhileNoAudioRunsCompletesThroughTheControlThread)
{
    EditorHarness harness;
    auto& core = harness.processor->getEqualizer();
    // No audio is prepared or played in this test, so the reset cannot rely on a block to carry it
    // along.
    core.resetToDefaultBands (true, 6);

    eqPanelOf (harness).menuItemChosen (EQPanel::resetTo4BandsItem);

    // The control thread runs the queue once the host has stopped calling for a second; the bound
    // only keeps a broken queue from hanging the test (a loaded machine takes well over 10 s).
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return eqActiveBands (core) == 4; }, 120000));
    // Repeats the condition so that a failure prints the actual number of bands, which the wait's
    // result does not.
    EXPECT_EQ (eqActiveBands (core), 4);
}

namespace
{
/** The host: keeps the last value it was told of for every parameter, and whether any came from
    a thread other than the message thread, in room made beforehand (it may be called on the
    audio thread). */
struct EqResetHostListener : public juce::AudioProcessorListener
{
    /** Made on the message thread. */
    explicit EqResetHostListener (int numParameters)
        : lastValues ((size_t) numParameters)
    {
        // Parameter values lie between 0 and 1, so -1 marks a parameter the host was never told
        // of. The vector gets its full size at construction because atomics can be neither copied
        // nor moved.
        for (auto& value : lastValues)
            value = -1.0f;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Only stores into existing atomics, so a call on the audio thread allocates nothing and
        // takes no lock.
        if (index >= 0 && index < (int) lastValues.size())
            lastValues[(size_t) index] = value;

        if (juce::Thread::getCurrentThreadId() != messageThread)
            offMessageThread = true;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Taken when the object is constructed, so building the listener on another thread would make
    // the comparison above meaningless.
    const juce::Thread::ThreadID messageThread = juce::Thread::getCurrentThreadId();
    std::vector<std::atomic<float>> lastValues;
    std::atomic<bool> offMessageThread{false};
};
} // namespace

TEST (EQPanel, aBandResetRunsOnTheAudioThreadWithoutHeapLocksOrWaitsAndTheHostLearnsTheBands)
{
    EditorHarness harness;
    auto& processor = *harness.processor;
    auto& core = processor.getEqualizer();
    auto& panel = eqPanelOf (harness);
    constexpr int blockSize = 240;
    prepareAsHost (processor, 48000.0, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // Reserves room in advance so that MIDI events written during a block need no allocation on
    // the guarded thread.
    midi.ensureSize (256);

    const auto runBlock = [&]
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.5f, blockSize);

        // Taking the callback lock is the host's part, so the guard is paused for it. The pause
        // ends when the lambda returns, while the returned lock, constructed directly in sl, is
        // held to the end of the block. That way processBlock runs both locked and watched.
        const juce::ScopedLock sl = [&]
        {
            const tovi::test::RealtimeGuard::ScopedPause hostSide;
            return juce::ScopedLock (processor.getCallbackLock());
        }();
        processor.processBlock (block, midi);
    };

    // Warm-up on an audio thread: the engine settles and the pools of designs, kernels and jobs
    // fill as a reset's objects come back.
    for (const int layout : {EQPanel::resetTo6BandsItem, EQPanel::resetTo4BandsItem})
    {
        panel.menuItemChosen (layout);
        std::thread warmUp (
            [&]
            {
                for (int i = 0; i < 60; ++i)
                    runBlock();
            });
        warmUp.join();
        // Runs the core's deferred messages before the next layout is chosen, so that the objects
        // of this reset have come back by then.
        ASSERT_TRUE (
            tovi::test::pumpMessagesPastTimerInterval (VantLib::Equalizer::Core::deferredMessageIntervalMs));
    }

    ASSERT_EQ (eqActiveBands (core), 4);

    // Added after the warm-up, so the values it holds come from the measured reset alone.
    EqResetHostListener host (processor.getParameters().size());
    processor.addListener (&host);

    // Blocks run on the audio thread while the message thread chooses the reset, and go on
    // until the whole reset (2,400 samples out, 7,200 in) has played.
    constexpr int blocksBeforeTheChoice = 10, blocksAfterTheChoice = 50;
    // Handshake between the two threads: the audio thread sets 1 once ten blocks have played, and
    // the message thread sets 2 once the reset has been chosen. The choice therefore falls while
    // blocks are running.
    std::atomic<int> stage{0};
    // This string and the count below are plain variables: the audio thread writes them and the
    // test reads them only after the join, which orders the accesses.
    std::string violations;
    int activeBandsAfter = 0;

    std::thread audio (
        [&]
        {
            tovi::test::RealtimeGuard guard;

            for (int i = 0, after = 0; after < blocksAfterTheChoice; ++i)
            {
                if (i == blocksBeforeTheChoice)
                    stage = 1;

                runBlock();

                // Counts only blocks that end after the choice. 50 of them are 12,000 samples,
                // more than the 9,600 of the whole reset, however long the choice took.
                if (stage.load() == 2)
                    ++after;
            }

            // Counting bands and building the report are the test's own work and may allocate, so
            // they must not be recorded as violations.
            const tovi::test::RealtimeGuard::ScopedPause pause;
            activeBandsAfter = eqActiveBands (core);

            if (! guard.isClean())
                violations = guard.describe();
        });

    while (stage.load() != 1)
        std::this_thread::yield();

    panel.menuItemChosen (EQPanel::resetTo5BandsItem);
    stage = 2;
    // Joined before any expectation: leaving the test with the thread still joinable would end the
    // program through std::terminate.
    audio.join();

    EXPECT_TRUE (violations.empty()) << violations;
    EXPECT_EQ (activeBandsAfter, 5);
    EXPECT_FALSE (host.offMessageThread.load());

    // Once the message loop has run, the host holds the five default bands.
    ASSERT_TRUE (
        tovi::test::pumpMessagesPastTimerInterval (VantLib::Equalizer::Core::deferredMessageIntervalMs));
    // The listener is a local destroyed before the harness, so it has to be unregistered while
    // both exist.
    processor.removeListener (&host);

    // Turns the last value the host received into the parameter's own text, at most 100
    // characters, so the bands below can be compared in readable units.
    const auto told = [&] (int band, int field)
    {
        auto* parameter = core.getParameter (band, field);
        const float value = host.lastValues[(size_t) parameter->getParameterIndex()].load();
        return parameter->getText (value, 100);
    };

    using VantLib::Equalizer::filterTypeField, VantLib::Equalizer::frequencyField;
    const std::pair<const char*, const char*> bands[] = {{"Standard Low Shelf", "70.00Hz"},
                                                         {"Standard Bell/Peak", "250.0Hz"},
                                                         {"Standard Bell/Peak", "800.0Hz"},
                                                         {"Standard Bell/Peak", "3.00kHz"},
                                                         {"Standard High Shelf", "10.00kHz"}};

    for (int band = 0; band < 5; ++band)
    {
        EXPECT_EQ (told (band, filterTypeField), bands[band].first) << band;
        EXPECT_EQ (told (band, frequencyField), bands[band].second) << band;
    }

    // Every field of every band, the bands left off included, as the processor holds it.
    for (int band = 0; band < core.getNumBands(); ++band)
        for (int field = 0; field < VantLib::Equalizer::numBandFields; ++field)
        {
            auto* parameter = core.getParameter (band, field);
            // An untold parameter still holds -1 and fails here, so even fields the reset leaves
            // as they were must have been reported.
            EXPECT_EQ (host.lastValues[(size_t) parameter->getParameterIndex()].load(), parameter->getValue())
                << band << " " << field;
        }

    processor.releaseResources();
}

TEST (EQPanel, theReadoutKeepsBelowTheFramesHeaderAndGoesWhenThePanelFoldsOrTheEditorCloses)
{
    EditorHarness harness;
    auto host = std::make_unique<DesktopHost> (*harness.wrapper);
    auto& frame = harness.editor().getEqualizerFrame();
    auto& curves = eqPanelOf (harness).getDiagram().getCurveDisplay();
    auto& base = harness.editor().getEqualizerBase();

    // Low at the left: a gain below 0 dB is read at the top, under the title's end.
    const auto pointer = [&]
    {
        // Converts the point from the curve's coordinates to the wrapper's, in which the host
        // moves the pointer. Three quarters of the way down lies in the lower half, where the gain
        // is negative.
        return harness.wrapper->getLocalPoint (&curves, juce::Point<int> (60, curves.getHeight() * 3 / 4))
            .toFloat();
    };

    // Two steps: the mouse source ignores a move to where it already is.
    const auto hover = [&]
    {
        host->move (pointer() + juce::Point<float> (5.0f, 5.0f));
        host->move (pointer());
    };
    hover();
    // The frequency is -1 while nothing is read out, so a value above 1 shows that the pointer has
    // reached the curve.
    ASSERT_GT (base.readoutFrequency, 1.0f);
    ASSERT_LT (base.readoutGain, 0.0f);

    const auto withReadout = tovi::test::takeSnapshot (frame, "readout");
    curves.clearReadout();
    const auto without = tovi::test::takeSnapshot (frame, "no readout");
    juce::Rectangle<int> readout;

    // Grows a rectangle around the differing pixels, which are those of the readout. Differences
    // at (10, 20) and (14, 22) would give x 10, y 20, width 5 and height 3.
    for (int y = 0; y < without.getHeight(); ++y)
        for (int x = 0; x < without.getWidth(); ++x)
            if (withReadout.getPixelAt (x, y) != without.getPixelAt (x, y))
                readout =
                    readout.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : readout.getUnion ({x, y, 1, 1});

    ASSERT_FALSE (readout.isEmpty());
    // Rows of the snapshot count from the top of the frame, so the first differing row compares
    // directly with the header's height.
    EXPECT_GE (readout.getY(), frame.headerHeight) << readout.toString();

    // Folded away under the pointer, and opened again once the pointer has gone elsewhere.
    hover();
    ASSERT_GT (base.readoutFrequency, 1.0f);
    harness.setKey ("ShowEqPanel", false);
    // Checked without draining messages: folding the panel has to clear the readout at once.
    EXPECT_EQ (base.readoutFrequency, -1.0f);
    host->move ({5.0f, 5.0f});
    harness.setKey ("ShowEqPanel", true);
    EXPECT_EQ (base.readoutFrequency, -1.0f);

    // Closed with the pointer over the curve and opened again.
    hover();
    ASSERT_GT (base.readoutFrequency, 1.0f);
    host.reset();
    harness.wrapper.reset();
    harness.open();
    // Fetched again from the new editor, because base and curves refer to parts of the one just
    // destroyed.
    EXPECT_EQ (harness.editor().getEqualizerBase().readoutFrequency, -1.0f);
}
