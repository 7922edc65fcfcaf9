// A preset picked from the plug-in's own preset box: the load's own changes (the model's change
// messages, the equaliser's and the refresh's announcements) keep coming after the pick, and a
// host that saves meanwhile must store the preset unmodified unless the user changed something.
// Reopened from that save, the preset still reads unmodified.

#include "editor/ReverbEditorTestSupport.h"

#include "editor/DynamicsPanel.h"
#include "editor/RandomModulationDropInPanel.h"
#include "editor/TremoloDropInPanel.h"
#include "equalizer/EqualizerCore.h"
#include "gui/frame/PluginPresetBox.h"
#include "gui/frame/StandardBasicGuiElements.h"
#include "gui/frame/StandardTopComponent.h"
#include "gui/widgets/ParameterChoiceButton.h"
#include "gui/widgets/ParameterToggle.h"
#include "impulse/ImpulseContainer.h"
#include "support/HostSave.h"

#include <functional>
#include <memory>
#include <thread>

using namespace tovi::test;
using namespace tovi::test::reverbeditor;

namespace
{
const juce::String presetName ("Club small #small #pure");
const juce::String presetFile (presetName + ".Tovi3Preset");

/** A listener that counts every parameter announcement. */
struct Announcements : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::atomic<int> count{0};
};

/** The editor on a processor whose preset folder holds a preset that differs from the state in
    two parameters and a setting of its model, with both settlings on a held clock. */
struct PickFixture
{
    PickFixture()
    {
        auto& processor = *harness.processor;

        // Pre-Delay and Stereo-In.
        for (auto* parameter :
             {processor.getParameters().getUnchecked (2), processor.getParameters().getUnchecked (3)})
            parameter->setValueNotifyingHost (0.5f * parameter->getValue() + 0.25f);

        processor.getMainData().getParameters().setDouble ("DampingLow", -6.0);
        const auto chunk = saveOnHostThread (processor);
        const auto file = processor.getPresetFolder().getChildFile (presetFile);
        EXPECT_TRUE (file.replaceWithData (chunk.getData(), chunk.getSize()));

        // The state before the pick: the defaults (their refresh announced), modified.
        processor.addListener (&announcements);
        processor.restoreDefaultState();
        EXPECT_TRUE (pumpMessagesUntil (
            [&] { return announcements.count >= processor.getParameters().size(); }, 60000));
        EXPECT_TRUE (drainPendingMessages());
        processor.setActivePresetModified (true);

        box().refreshPresetList();
        box().settleTimer.setClock (clock.function());
        processor.getPresetSettleTimer().setClock (clock.function());
    }

    ~PickFixture() { harness.processor->removeListener (&announcements); }

    VantLib::PluginPresetBox& box() { return harness.editor().getFrame().presetContainer->getPresetBox(); }

    /** Picks the preset and lets every change its load causes arrive: the model's messages come
        before the load's end, the refresh announces every parameter, the equaliser's deferred
        announcements go out at its next tick. */
    void pick()
    {
        const auto index = findIndex();
        ASSERT_GE (index, 0);
        const auto numParameters = harness.processor->getParameters().size();
        announcements.count = 0;

        box().selectPreset (index);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return box().isReadyToLoad(); }, 60000));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return announcements.count >= numParameters; }, 60000));
        ASSERT_TRUE (pumpMessagesPastTimerInterval (VantLib::Equalizer::Core::deferredMessageIntervalMs));
        ASSERT_TRUE (drainPendingMessages());
        ASSERT_EQ (harness.processor->getActivePreset(), presetFile);
    }

    int findIndex()
    {
        for (int i = 0; i < box().getNumPresets(); ++i)
            if (box().getPresetRelativePath (i) == presetFile)
                return i;

        return -1;
    }

    /** Both settlings end, each by a step of its own timer as its tick would. */
    void settle()
    {
        clock.advance (2000.0);
        box().settleTimer.timerCallback();
        harness.processor->getPresetSettleTimer().timerCallback();
    }

    EditorHarness harness;
    SteppedClock clock;
    Announcements announcements;
};

/** A knob of the editor turned ("Dry Gain"): its control opens a change gesture around the new
    value. */
void turnKnob (Tovi3AudioProcessorWithEditor& processor)
{
    auto& knob = *processor.getParameters().getUnchecked (0);
    knob.beginChangeGesture();
    knob.setValueNotifyingHost (knob.getValue() > 0.5f ? 0.1f : 0.9f);
    knob.endChangeGesture();
}

/** An impulse picked in the browser, which hands the files to the model. */
void pickImpulse (Tovi3AudioProcessorWithEditor& processor)
{
    const auto file = makeTemporaryFolder ("impulses").getChildFile ("Room true stereo.tovi3");
    VantLib::AudioSampleBufferVant impulse (4, 480, 48000.0);
    impulse.samples.clear();

    for (int c = 0; c < 4; ++c)
        impulse.samples.setSample (c, 10 * c, 1.0f);

    juce::String error;
    VantLib::writeImpulseContainer (file, impulse, VantLib::ImpulseFileAttributes(), {}, error);
    ASSERT_TRUE (error.isEmpty()) << error;
    processor.getMainData().loadImpulseFiles ({file.getFullPathName()});
}
} // namespace

TEST (PresetSettling, aPresetPickedAndSavedASecondLaterIsSavedUnmodifiedUnlessTheUserChangedSomething)
{
    struct Case
    {
        const char* what;
        std::function<void (Tovi3AudioProcessorWithEditor&)> change;
        bool modified;
    };

    const Case cases[] = {
        {"nothing changed", {}, false},
        {"a knob turned", turnKnob, true},
        {"an impulse picked", pickImpulse, true},
    };

    for (const auto& c : cases)
    {
        PickFixture fixture;
        auto& processor = *fixture.harness.processor;
        fixture.pick();
        fixture.clock.advance (1000.0);

        if (c.change)
        {
            c.change (processor);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return processor.isActivePresetModified(); }, 60000))
                << c.what;
        }

        EXPECT_EQ (savedPresetModifiedFlag (processor), c.modified) << c.what << ": saved 1 s after the pick";

        fixture.settle();
        ASSERT_TRUE (drainPendingMessages());
        EXPECT_EQ (processor.isActivePresetModified(), c.modified) << c.what << ": settled";
        EXPECT_EQ (savedPresetModifiedFlag (processor), c.modified) << c.what << ": saved settled";
    }
}

namespace
{
/** The button of the control a panel of the editor made for the parameter: a toggle's or a
    choice button's. */
juce::Button* buttonFor (VantLib::ParameterPanel& panel, juce::AudioProcessorParameter& parameter)
{
    auto* row = panel.getRowFor (&parameter);

    if (row == nullptr)
        return nullptr;

    if (auto* toggle = dynamic_cast<VantLib::ParameterToggle*> (row->getControl()))
        return &toggle->getButton();

    if (auto* choice = dynamic_cast<VantLib::ParameterChoiceButton*> (row->getControl()))
        return &choice->getButton();

    return nullptr;
}

/** The editor panels whose rows hold toggles and choice buttons, made on the processor as the
    editor makes them. */
struct SwitchPanels
{
    explicit SwitchPanels (Tovi3AudioProcessorWithEditor& processor)
        : tremolo (processor.getTremoloDropIn(), processor)
        , randomModulation (processor.getRandomModulationDropIn(), processor)
        , dynamics (processor)
    {
    }

    TremoloDropInPanel tremolo;
    RandomModulationDropInPanel randomModulation;
    DynamicsPanel dynamics;
};
} // namespace

TEST (PresetSettling, aClickOnAToggleOrChoiceButtonRightAfterThePickIsTheUsersChangeInAHeldGesture)
{
    enum class Action
    {
        none,
        click,
        hostAutomation
    };

    struct Case
    {
        const char* what;
        std::function<VantLib::ParameterPanel&(SwitchPanels&)> panel;
        std::function<juce::AudioProcessorParameter&(Tovi3AudioProcessorWithEditor&)> parameter;
        Action action;
    };

    const auto tremolo = [] (SwitchPanels& panels) -> VantLib::ParameterPanel& { return panels.tremolo; };
    const auto logGain = [] (Tovi3AudioProcessorWithEditor& processor) -> juce::AudioProcessorParameter&
    { return *processor.getTremoloDropIn().logGain; };

    const Case cases[] = {
        {"the tremolo's \"Log. Gain\" toggle", tremolo, logGain, Action::click},
        {"the random modulation's \"Sync\" toggle",
         [] (SwitchPanels& panels) -> VantLib::ParameterPanel& { return panels.randomModulation; },
         [] (Tovi3AudioProcessorWithEditor& processor) -> juce::AudioProcessorParameter&
         { return *processor.getRandomModulationDropIn().feedbackSync; },
         Action::click},
        {"the compressor's \"Sidechain\" choice button",
         [] (SwitchPanels& panels) -> VantLib::ParameterPanel&
         { return panels.dynamics.getCompressorPanel(); },
         [] (Tovi3AudioProcessorWithEditor& processor) -> juce::AudioProcessorParameter&
         { return processor.getDynamicsSidechainParameter(); },
         Action::click},
        {"the tremolo's \"Type\" choice button", tremolo,
         [] (Tovi3AudioProcessorWithEditor& processor) -> juce::AudioProcessorParameter&
         { return *processor.getTremoloDropIn().oscillatorType; },
         Action::click},
        {"panels opened, nothing clicked", tremolo, logGain, Action::none},
        {"the host's automation of a toggle", tremolo, logGain, Action::hostAutomation},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PickFixture fixture;
        auto& processor = *fixture.harness.processor;
        fixture.pick();
        fixture.clock.advance (1000.0);

        auto panels = std::make_unique<SwitchPanels> (processor);
        auto& parameter = c.parameter (processor);
        auto* button = buttonFor (c.panel (*panels), parameter);
        ASSERT_NE (button, nullptr);
        ASSERT_TRUE (drainPendingMessages());

        const auto before = parameter.getValue();
        widgets::ProcessorEvents events (processor, parameter.getParameterIndex());
        // The host's automation moves the value away from the preset's: the user's change too.
        const auto modified = c.action != Action::none;

        if (c.action == Action::click)
        {
            button->triggerClick();
            ASSERT_TRUE (drainPendingMessages());
            ASSERT_NE (parameter.getValue(), before) << "the click set the parameter";
            EXPECT_TRUE (processor.isActivePresetModified());
        }
        else if (c.action == Action::hostAutomation)
        {
            // As JUCE's wrappers set a value from the host's automation: without a gesture.
            std::thread host ([&] { parameter.setValueNotifyingHost (before < 0.5f ? 1.0f : 0.0f); });
            host.join();
            ASSERT_TRUE (drainPendingMessages());
        }

        EXPECT_EQ (savedPresetModifiedFlag (processor), modified) << "saved 1 s after the pick";

        if (c.action == Action::click)
        {
            // The host hears the new value inside a gesture that the processor ends later.
            if (events.events.contains ("begin"))
            {
                EXPECT_TRUE (pumpMessagesUntil ([&] { return events.events.contains ("end"); }, 60000));
            }

            EXPECT_EQ (events.events.joinIntoString (" "),
                       "begin " + juce::String (parameter.getValue(), 4) + " end");
        }
        else if (c.action == Action::hostAutomation)
        {
            EXPECT_FALSE (events.events.contains ("begin")) << events.events.joinIntoString (" ");
        }
        else
        {
            EXPECT_TRUE (events.events.isEmpty()) << events.events.joinIntoString (" ");
        }

        panels.reset();
        fixture.settle();
        ASSERT_TRUE (drainPendingMessages());
        EXPECT_EQ (processor.isActivePresetModified(), modified) << "settled";
    }
}

TEST (PresetSettling, aProjectSavedWhileThePresetSettledReopensWithThePresetUnmodified)
{
    juce::MemoryBlock saved;

    {
        PickFixture fixture;
        fixture.pick();
        fixture.clock.advance (500.0);
        saved = saveOnHostThread (*fixture.harness.processor);
    }

    // The host opens the project: a new instance gets the chunk on the host's thread, and the
    // load's own changes (and a host sending the values back) arrive before the editor opens.
    EditorHarness reopened (false);
    auto& processor = *reopened.processor;
    SteppedClock clock;
    processor.getPresetSettleTimer().setClock (clock.function());

    std::thread host ([&] { processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
    host.join();
    ASSERT_TRUE (pumpMessagesPastTimerInterval (VantLib::Equalizer::Core::deferredMessageIntervalMs));

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getValue());

    ASSERT_TRUE (drainPendingMessages());
    clock.advance (3000.0);
    processor.getPresetSettleTimer().timerCallback();

    EXPECT_EQ (processor.getActivePreset(), presetFile);
    EXPECT_FALSE (processor.isActivePresetModified());

    reopened.open();
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (reopened.editor().getFrame().topBar->presetNameButton.getButtonText(), "Club small");
}
