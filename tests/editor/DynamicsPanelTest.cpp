/*
 * Tests the dynamics panel, in which the mode parameter chooses between a compressor page with a
 * reduction meter and a gate page with a lamp in the frame's header. The layout and click tests
 * open the frame inside a hosted editor, so clicks pass through the real component tree. The meter
 * and lamp tests instead send audio blocks through the processor and call the timer callbacks by
 * hand, which fixes the moment of each update. Parameter changes reach the panel through messages,
 * so the queue is drained before the display is checked.
 */
#include "editor/ReverbEditorTestSupport.h"

#include "editor/DynamicsPanel.h"
#include "editor/PanelRowsTestSupport.h"
#include "gui/widgets/ParameterChoiceButton.h"
#include "support/CheckedAccess.h"
#include "support/ComponentSnapshot.h"

using namespace tovi::test::reverbeditor;
using tovi::test::drainPendingMessages;
using tovi::test::widgets::DesktopHost;
using tovi::test::widgets::ProcessorEvents;

namespace
{
// Turns a parameter's string ID into the index that ProcessorEvents takes. An unknown ID records a
// failure without stopping the test, and the result is then -1.
int dynamicsParameterIndex (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            withId != nullptr && withId->paramID == id)
            return parameter->getParameterIndex();

    ADD_FAILURE() << id;
    return -1;
}

/** The dynamics frame open in a hosted editor. */
struct DynamicsEditor
{
    DynamicsEditor()
    {
        // The key is set before the wrapper goes on the desktop; the drain then lets the frame
        // react before a test looks at it.
        harness.setKey ("ShowDynamicsPanel", true);
        host = std::make_unique<DesktopHost> (*harness.wrapper);
        drainPendingMessages();
    }

    DynamicsPanel& panel()
    {
        auto* content = dynamic_cast<DynamicsPanel*> (harness.editor().getDynamicsFrame().getContent());
        EXPECT_NE (content, nullptr);
        return *content;
    }

    // The mode row comes first on both pages, so index 0 serves the compressor and the gate alike.
    juce::Button& modeButton (VantLib::ParameterPanel& rows)
    {
        auto* button = dynamic_cast<VantLib::ParameterChoiceButton*> (
            tovi::test::objectAt (rows.getRows(), 0).getControl());
        EXPECT_NE (button, nullptr);
        return button->getButton();
    }

    // The host takes points relative to the wrapper it was given, so the component's centre is
    // converted first. Draining here means callers see the click's effect as soon as this returns.
    void click (juce::Component& component)
    {
        host->click (
            harness.wrapper->getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat());
        drainPendingMessages();
    }

    // Members are destroyed in reverse order, so declaring the harness first makes the host go
    // before the wrapper it refers to.
    EditorHarness harness;
    std::unique_ptr<DesktopHost> host;
};
} // namespace

TEST (DynamicsPanel, freshInstanceShowsTheCompressorWithItsMeterAndTheFrameSwitchedOff)
{
    DynamicsEditor editor;
    auto& panel = editor.panel();
    auto& frame = editor.harness.editor().getDynamicsFrame();

    EXPECT_TRUE (panel.getCompressorPanel().isVisible());
    EXPECT_FALSE (panel.getGatePanel().isVisible());
    EXPECT_TRUE (panel.getReductionMeter().isVisible());
    EXPECT_FALSE (panel.getGateIndicator().isVisible());
    ASSERT_NE (frame.getOnOffButton(), nullptr);
    // The button shows the opposite of the bypass parameter, so an instance that starts bypassed
    // shows it off.
    EXPECT_FALSE (frame.getOnOffButton()->getToggleState());
    EXPECT_EQ (tovi::test::objectAt (panel.getCompressorPanel().getRows(), 0).getControl()->getControlName(),
               "Mode");
    EXPECT_EQ (editor.modeButton (panel.getCompressorPanel()).getButtonText(), "Comp");

    // The meter takes the right fifth, the rows the rest.
    const struct
    {
        int width, height;
    } sizes[] = {{400, 150}, {503, 120}, {4, 50}};

    // The meter's width is an integer division and the rows take the remainder, so no pixel is
    // lost: 503 px splits into 403 for the rows and 100 for the meter. At 4 px the meter is 0 wide
    // and the rows keep all 4.
    for (const auto& s : sizes)
    {
        panel.setSize (s.width, s.height);
        EXPECT_EQ (panel.getReductionMeter().getBounds(),
                   juce::Rectangle<int> (s.width - s.width / 5, 0, s.width / 5, s.height));
        EXPECT_EQ (panel.getCompressorPanel().getBounds(),
                   juce::Rectangle<int> (0, 0, s.width - s.width / 5, s.height));
    }

    frame.setSize (500, 170);
    tovi::test::takeSnapshot (frame, "Dynamics Comp");
}

TEST (DynamicsPanel, theReductionMeterPollsOnlyWhileTheFrameIsOpen)
{
    DynamicsEditor editor;
    auto& meter = editor.panel().getReductionMeter();
    auto& frame = editor.harness.editor().getDynamicsFrame();
    ASSERT_TRUE (frame.isOpen());
    const auto openBounds = meter.getBounds();

    // The frame starts open, so each round is a real change, and the second pair shows that
    // closing and reopening can be repeated.
    for (const auto open : {false, true, false, true})
    {
        SCOPED_TRACE (open);
        editor.harness.setKey ("ShowDynamicsPanel", open);
        drainPendingMessages();
        ASSERT_EQ (frame.isOpen(), open);
        EXPECT_EQ (meter.isVisible(), open);
        EXPECT_EQ (meter.isTimerRunning(), open);
    }

    // After two rounds of closing and reopening, the meter must be back exactly where it was.
    EXPECT_EQ (meter.getBounds(), openBounds);
}

TEST (DynamicsPanel, modeButtonSwitchesBetweenCompressorAndGateWithTheLampInTheHeader)
{
    DynamicsEditor editor;
    auto& panel = editor.panel();
    auto& frame = editor.harness.editor().getDynamicsFrame();

    const juce::StringArray compressorRows{"Mode", "Sidechain", "Threshold", "Ratio", "Attack", "Release"};
    const juce::StringArray gateRows{"Mode",   "Sidechain", "Threshold", "Reduction",
                                     "Attack", "Hold",      "Release"};
    // Each page holds one row more than the names listed above, 7 against 6 and 8 against 7, so
    // one row per page stays out of the visible names.
    EXPECT_EQ (panel.getCompressorPanel().getRows().size(), 7);
    EXPECT_EQ (panel.getGatePanel().getRows().size(), 8);

    for (int step = 0; step < 3; ++step)
    {
        // The click at the end of each step moves the mode on, so the compressor is expected at
        // steps 0 and 2 and the gate at step 1.
        const auto gate = step % 2 == 1;
        SCOPED_TRACE (step);
        EXPECT_EQ (panel.getGatePanel().isVisible(), gate);
        EXPECT_EQ (panel.getGateIndicator().isVisible(), gate);
        EXPECT_EQ (panel.getCompressorPanel().isVisible(), ! gate);
        EXPECT_EQ (panel.getReductionMeter().isVisible(), ! gate);
        // Names and line breaks are checked on both pages in each step, so the page that is hidden
        // must stay correctly laid out too.
        EXPECT_EQ (visibleRowNames (panel.getCompressorPanel()), compressorRows);
        EXPECT_EQ (visibleRowNames (panel.getGatePanel()), gateRows);
        EXPECT_EQ (visibleRowsPerLine (panel.getCompressorPanel()), juce::Array<int> ({3, 3}));
        EXPECT_EQ (visibleRowsPerLine (panel.getGatePanel()), juce::Array<int> ({4, 3}));

        if (gate)
        {
            // The lamp is a child of the frame and not of the panel, so its bounds are in the
            // frame's coordinates.
            const auto strip = frame.getHeaderStrip();
            EXPECT_EQ (panel.getGateIndicator().getBounds(),
                       juce::Rectangle<int> (strip.getWidth() - 15, strip.getY() + 4, 15, 15));
            EXPECT_EQ (panel.getGateIndicator().getParentComponent(), &frame);
            frame.setSize (500, 170);
            tovi::test::takeSnapshot (frame, "Dynamics Gate");
            // Undoes the size set for the snapshot, so the click below finds the frame in its
            // normal place.
            editor.harness.editor().layoutContent();
        }

        // The casts give both branches the common base type, which the conditional needs to yield
        // a single reference. The page picked is the visible one, since a mouse click cannot reach
        // the other.
        auto& rows = gate ? static_cast<VantLib::ParameterPanel&> (panel.getGatePanel())
                          : static_cast<VantLib::ParameterPanel&> (panel.getCompressorPanel());
        editor.click (editor.modeButton (rows));
    }
}

TEST (DynamicsPanel, onOffButtonTogglesTheBypassInOneGesturePerClick)
{
    DynamicsEditor editor;
    auto& processor = *editor.harness.processor;
    auto& bypass = processor.getDynamicsBypassParameter();
    const auto before = bypass.getValue();
    // Recording starts once the editor is set up, so the list checked at the end holds only what
    // the clicks caused.
    ProcessorEvents events (processor, dynamicsParameterIndex (processor, "DYNBYPASS"));
    auto* button = editor.harness.editor().getDynamicsFrame().getOnOffButton();
    ASSERT_NE (button, nullptr);

    editor.click (*button);
    EXPECT_EQ (bypass.getValue(), 0.0f);
    EXPECT_TRUE (button->getToggleState());

    editor.click (*button);
    EXPECT_EQ (bypass.getValue(), before);
    EXPECT_FALSE (button->getToggleState());
    // Each click needs its own begin and end around a single value: the first clears the bypass
    // with 0 and the second sets it again with 1. A host then sees two separate gestures.
    EXPECT_EQ (events.events, juce::StringArray ({"begin", "0.0000", "end", "begin", "1.0000", "end"}));
}

TEST (DynamicsPanel, reservedModeFromTheHostEmptiesTheFrameAndAClickGoesToTheGate)
{
    DynamicsEditor editor;
    auto& panel = editor.panel();
    auto& mode = editor.harness.processor->getDynamicsModeParameter();

    // Index 2 belongs to neither page. setValueNotifyingHost takes a normalised value, so the
    // index is converted first.
    mode.setValueNotifyingHost (mode.convertTo0to1 (2.0f));
    drainPendingMessages();

    EXPECT_FALSE (panel.getCompressorPanel().isVisible());
    EXPECT_FALSE (panel.getGatePanel().isVisible());
    EXPECT_FALSE (panel.getReductionMeter().isVisible());
    EXPECT_FALSE (panel.getGateIndicator().isVisible());

    // The hidden mode button still reads the choice; a click steps within the first two.
    auto& button = editor.modeButton (panel.getGatePanel());
    EXPECT_EQ (button.getButtonText(), "Reservered3");
    // The button's page is hidden, so a mouse click could not reach it. triggerClick posts the
    // click as a message, which is why the queue is drained before the result is read.
    button.triggerClick();
    drainPendingMessages();
    EXPECT_EQ (mode.getIndex(), 1);
    EXPECT_EQ (button.getButtonText(), "Gate");
    EXPECT_TRUE (panel.getGatePanel().isVisible());
}

namespace
{
/** Blocks of a constant level (0 for silence) through the processor, as a host sends them. */
void processDynamicsBlocks (juce::AudioProcessor& processor, float level, int numBlocks)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // Held over the whole run, so code that takes the same lock cannot get in between two blocks.
    const juce::ScopedLock sl (processor.getCallbackLock());

    for (int i = 0; i < numBlocks; ++i)
    {
        // The processor writes its output into the same buffer, so each block is filled again;
        // otherwise later blocks would be fed the processed signal.
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), level, block.getNumSamples());

        processor.processBlock (block, midi);
    }
}
} // namespace

TEST (DynamicsPanel, reductionMeterHangsFromZeroByTheCompressorsGainChange)
{
    EditorHarness harness (false);
    auto& processor = *harness.processor;
    processor.prepareToPlay (48000.0, 512);
    DynamicsPanel panel (processor);
    panel.setSize (400, 150);

    auto& bypass = processor.getDynamicsBypassParameter();
    bypass.setValueNotifyingHost (0.0f);
    // The level is -10 dB, about 0.316. 94 blocks of 512 samples are 48128 samples, just over one
    // second at 48 kHz, which gives the compressor time to act.
    processDynamicsBlocks (processor, std::pow (10.0f, -10.0f / 20.0f), 94);

    const auto gainDb = processor.getCompressor().getGainDb();
    // Without real reduction the bar would sit at its zero position and the meter check would
    // prove little.
    EXPECT_LT (gainDb, -1.0f);

    auto& meter = panel.getReductionMeter();
    ASSERT_TRUE (meter.isVisible());
    meter.timerCallback();
    ASSERT_NE (meter.getBar (0), nullptr);
    // The scale maps -30 to 0 dB onto 0 to 1, so a gain change of -6 dB would put the level at (-6
    // + 30) / 30 = 0.8, while 0 dB lies at 1.
    EXPECT_NEAR (meter.getBar (0)->getLevelPosition(), (gainDb + 30.0f) / 30.0f, 1.0e-4f);
    EXPECT_NEAR (meter.getBar (0)->getZeroDbPosition(), 1.0f, 1.0e-6f);
    processor.releaseResources();
}

TEST (DynamicsPanel, gateLampLightsWhileTheGateIsOpenAndFadesAfterwards)
{
    EditorHarness harness (false);
    auto& processor = *harness.processor;
    processor.prepareToPlay (48000.0, 512);
    auto& mode = processor.getDynamicsModeParameter();
    mode.setValueNotifyingHost (mode.convertTo0to1 (1.0f));
    processor.getDynamicsBypassParameter().setValueNotifyingHost (0.0f);
    drainPendingMessages();

    // The frame owns the panel and holds its lamp.
    VantLib::FoldableComponent<VantLib::FoldableComponentContent> frame;
    frame.openState = true;
    auto* panel = new DynamicsPanel (processor);
    frame.setContent (panel, "Dynamics");
    auto& indicator = panel->getGateIndicator();
    ASSERT_TRUE (indicator.isVisible());

    // 20 blocks are 10240 samples, about 213 ms at 48 kHz, at a level of about -6 dB.
    processDynamicsBlocks (processor, 0.5f, 20);
    indicator.timerCallback();
    EXPECT_TRUE (indicator.getLED().isLit());

    // Lit, the lamp in the header shows the skin's green.
    frame.setSize (500, 170);
    const auto picture = tovi::test::takeSnapshot (frame, "Dynamics Gate lit");
    const VantLib::SkinColourReference green (VantLib::SkinColourIds::FlatDesign_Level_Meter_Green);
    EXPECT_GT (
        tovi::test::countPixels (picture, indicator.getBounds(), tovi::test::isColour (green.getColour(), 8)),
        20);
    // An equally large patch 40 px to the left must hold no such green, so the pixels counted
    // above come from the lamp and not from the header around it.
    EXPECT_EQ (tovi::test::countPixels (picture, indicator.getBounds().translated (-40, 0),
                                        tovi::test::isColour (green.getColour(), 8)),
               0);

    // Past the gate's hold and release.
    processDynamicsBlocks (processor, 0.0f, 200);
    // The 200 silent blocks last about 2.1 s at 48 kHz. This poll is what tells the lamp that the
    // gate has closed.
    indicator.timerCallback();
    auto& led = indicator.getLED();
    EXPECT_FALSE (processor.getGate().isOpen());
    // Closing does not darken the lamp at once: the fade starts from its full number of steps.
    EXPECT_EQ (led.getFadeSteps(), VantLib::LEDComponent::numFadeSteps);

    // Each callback takes one step off the fade, so exactly numFadeSteps calls bring it to 0.
    for (int step = 0; step < VantLib::LEDComponent::numFadeSteps; ++step)
        led.timerCallback();

    EXPECT_EQ (led.getFadeSteps(), 0);
    processor.releaseResources();
}
