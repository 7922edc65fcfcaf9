/*
 * Checks the modulation panel: its defaults, its layout, the choice of effect and the rows of the
 * tremolo and random modulation panels it builds. Most tests keep the harness's editor closed and
 * build a ModulationPanel directly on the processor, after freshModulationSettings has removed the
 * stored modulation settings. Changes go through setModulationEffect and
 * setModulationParameterNow, which drain the message loop, so the panel has followed by the time
 * they return. Choosing another effect replaces the drop-in panel, so pointers to it or its rows
 * must be fetched again afterwards. The last test looks at the panel inside the open editor.
 */
#include "editor/ReverbEditorTestSupport.h"

#include "editor/ModulationPanel.h"
#include "editor/PanelRowsTestSupport.h"
#include "editor/RandomModulationDropInPanel.h"
#include "editor/TremoloDropInPanel.h"
#include "support/ComponentSnapshot.h"

#include <cmath>
#include <limits>

using namespace tovi::test::reverbeditor;
using tovi::test::drainPendingMessages;
using tovi::test::widgets::DesktopHost;

namespace
{
// Shared by freshModulationSettings, which removes these settings, and by the first test, which
// checks that showing the panel has not brought them back.
const char* const modulationKeys[] = {"ModulationTarget", "ModulationEffect", "ModulationDelayMs",
                                      "ModulationRise", "ModulationInsertPosition"};

// Removes the modulation settings from a copy of the state and puts the copy in place as a whole,
// so a panel built afterwards must fall back on its defaults. The returned reference belongs to
// the harness's processor and must not outlive it.
VantLib::Settings& freshModulationSettings (EditorHarness& harness)
{
    auto& parameters = harness.processor->getMainData().getParameters();
    auto tree = parameters.getStateCopy();

    for (const auto* key : modulationKeys)
        tree.removeProperty (key, nullptr);

    parameters.replaceState (tree);
    // Delivers the notices of the exchange now, so they cannot reach a panel or a change count
    // that a test sets up next.
    drainPendingMessages();
    return parameters;
}

// Formats the current value with the slider's own text function, so the unit and the number of
// decimals are tested too.
juce::String modulationSliderText (VantLib::ParameterSlider& control)
{
    auto& slider = control.getSlider();
    return slider.getTextFromValue (slider.getValue());
}

// Takes the way of a stored setting instead of the effect box. The drain lets the panel build,
// keep or drop its effect panel before the caller asks for it.
void setModulationEffect (VantLib::Settings& parameters, int effect)
{
    parameters.setIntProperty ("ModulationEffect", effect);
    drainPendingMessages();
}

// Expects the normalised value from 0 to 1. Callers with a plain value convert it with
// convertTo0to1 first.
void setModulationParameterNow (juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.setValueNotifyingHost (normalised);
    drainPendingMessages();
}
} // namespace

TEST (ModulationPanel, freshStateShowsTheDefaultsWithoutCountingThemAndNoEffectPanel)
{
    EditorHarness harness (false);
    auto& parameters = freshModulationSettings (harness);
    // Taken after the settings were removed and before the panel is built, so it covers everything
    // the constructor and the first layout do.
    const auto changes = parameters.changeCount.load();
    ModulationPanel panel (*harness.processor);
    panel.setSize (600, 180);

    EXPECT_EQ (panel.getTargetBox().getText(), "Off");
    EXPECT_EQ (panel.getEffectBox().getText(), "Off");
    EXPECT_EQ (panel.getInsertPositionButton().getButton().getButtonText(), "Post");
    EXPECT_EQ (modulationSliderText (panel.getStartSlider()), "250ms");
    EXPECT_EQ (modulationSliderText (panel.getDepthSlider()), "3.0db/s");
    EXPECT_EQ (panel.getGainSlider().getControlName(), "Gain");
    EXPECT_EQ (panel.getDropInPanel(), nullptr);

    // Shown, not written: opening the panel changes nothing stored.
    for (const auto* key : modulationKeys)
        EXPECT_FALSE (parameters.getStateCopy().hasProperty (key)) << key;

    EXPECT_EQ (parameters.changeCount.load(), changes);

    // Targets outside the list select nothing; effects outside it show no panel.
    for (const int target : {0, 9})
    {
        parameters.setIntProperty ("ModulationTarget", target);
        drainPendingMessages();
        // JUCE's combo box returns the id 0 when no item is selected.
        EXPECT_EQ (panel.getTargetBox().getSelectedId(), 0) << target;
    }

    // The order matters: 2 builds a panel after two unknown effects, and 1 must then take it away
    // again.
    for (const int effect : {0, 7, 2, 1})
    {
        setModulationEffect (parameters, effect);
        EXPECT_EQ (panel.getDropInPanel() != nullptr, effect == 2) << effect;
    }

    // A stored number that is not finite shows the default and stays until the user moves.
    parameters.setDouble ("ModulationDelayMs", std::numeric_limits<double>::quiet_NaN());
    parameters.setDouble ("ModulationRise", -std::numeric_limits<double>::infinity());
    drainPendingMessages();
    EXPECT_EQ (modulationSliderText (panel.getStartSlider()), "250ms");
    EXPECT_EQ (modulationSliderText (panel.getDepthSlider()), "3.0db/s");
    // NaN is unequal to itself, so isnan is the way to see that the stored value is still there.
    // The fallback 0.0 would fail this check.
    EXPECT_TRUE (std::isnan (parameters.getDoubleProperty ("ModulationDelayMs", 0.0)));
    EXPECT_TRUE (std::isinf (parameters.getDoubleProperty ("ModulationRise", 0.0)));
}

TEST (ModulationPanel, effectChoiceBuildsItsPanelOnceAndALoadRebuildsOnlyForAnotherEffect)
{
    EditorHarness harness (false);
    auto& parameters = freshModulationSettings (harness);
    ModulationPanel panel (*harness.processor);
    panel.setSize (600, 180);

    setModulationEffect (parameters, 2);
    // The pointer is kept to recognise this very panel below. It is valid for as long as the
    // effect stays 2.
    auto* tremolo = dynamic_cast<TremoloDropInPanel*> (panel.getDropInPanel());
    ASSERT_NE (tremolo, nullptr);
    EXPECT_EQ (tremolo->getParentComponent(), &panel);

    // Storing the effect already chosen must not rebuild the panel, so the address stays the same.
    setModulationEffect (parameters, 2);
    EXPECT_EQ (panel.getDropInPanel(), tremolo);

    // A load with the same effect keeps the panel, with another one rebuilds it.
    auto tree = parameters.getStateCopy();
    parameters.replaceState (tree);
    drainPendingMessages();
    EXPECT_EQ (panel.getDropInPanel(), tremolo);

    tree.setProperty ("ModulationEffect", 3, nullptr);
    parameters.replaceState (tree);
    drainPendingMessages();
    // A cast to the expected class shows that the panel was replaced. The old pointer is not used
    // any more, since the panel it named has gone.
    EXPECT_NE (dynamic_cast<RandomModulationDropInPanel*> (panel.getDropInPanel()), nullptr);
    EXPECT_EQ (panel.getEffectBox().getText(), "Random Modulation & Delay");

    // The user's pick in the box.
    panel.getEffectBox().setSelectedId (2);
    // JUCE's combo box reports a new selection asynchronously, so the setting and the panel follow
    // only once messages have run.
    drainPendingMessages();
    EXPECT_EQ (parameters.getInt ("ModulationEffect", 0), 2);
    EXPECT_NE (dynamic_cast<TremoloDropInPanel*> (panel.getDropInPanel()), nullptr);

    // The right part of the panel below the boxes.
    EXPECT_EQ (panel.getDropInPanel()->getBounds(), juce::Rectangle<int> (209, 35, 391, 145));
}

TEST (ModulationPanel, leftColumnHoldsTwoLinesOfTwoAndIsLeftAloneWhenAThirdIsNothing)
{
    EditorHarness harness (false);
    freshModulationSettings (harness);
    ModulationPanel panel (*harness.processor);
    panel.setSize (600, 180);

    // A third of 600 is 199 (factor 0.3333), the gap 10.
    EXPECT_EQ (panel.getTargetBox().getBounds(), juce::Rectangle<int> (0, 0, 199, 30));
    // The right part starts at 199 + 10 = 209 and takes the remaining 600 - 209 = 391 pixels.
    EXPECT_EQ (panel.getEffectBox().getBounds(), juce::Rectangle<int> (209, 0, 391, 30));

    auto& insert = panel.getInsertPositionButton();
    auto& start = panel.getStartSlider();
    auto& depth = panel.getDepthSlider();
    auto& gain = panel.getGainSlider();
    EXPECT_EQ (insert.getY(), start.getY());
    EXPECT_EQ (depth.getY(), gain.getY());
    EXPECT_LT (insert.getX(), start.getX());
    EXPECT_LT (depth.getX(), gain.getX());
    // Bottom less than y + 1 means that the two lines may touch but not overlap.
    EXPECT_LT (insert.getBottom(), depth.getY() + 1);
    EXPECT_EQ (insert.getX(), 0);
    // The boxes are 30 high, and a gap of 5 puts the first line at 35.
    EXPECT_EQ (insert.getY(), 35);
    EXPECT_LE (start.getRight(), 199);

    // A copy of the bounds at the normal size, to compare with after the panel has shrunk.
    const auto column = start.getBounds();
    // A third of 2 pixels is 0.67, which is cut to 0. Without a column width the sliders keep
    // their last bounds, and the effect box, which would start at 10, is held at the panel's right
    // edge with no width.
    panel.setSize (2, 180);
    EXPECT_EQ (start.getBounds(), column);
    EXPECT_EQ (panel.getTargetBox().getBounds(), juce::Rectangle<int> (0, 0, 0, 30));
    EXPECT_EQ (panel.getEffectBox().getBounds(), juce::Rectangle<int> (2, 0, 0, 30));
}

TEST (ModulationPanel, tremoloRowsFollowSyncInTwoLines)
{
    EditorHarness harness (false);
    auto& parameters = freshModulationSettings (harness);
    auto& tremolo = harness.processor->getTremoloDropIn();
    ModulationPanel panel (*harness.processor);
    panel.setSize (900, 260);
    setModulationEffect (parameters, 2);
    auto* rows = panel.getDropInPanel();
    ASSERT_NE (rows, nullptr);
    // All rows exist from the start, and sync only changes which are visible. Without sync, "Note"
    // and "Offset" are hidden, which leaves 7 of 9. With sync, "Frequency" is hidden, which leaves
    // 8.
    EXPECT_EQ (rows->getRows().size(), 9);

    // The numbers in "lines" are the visible rows on each line: seven rows split into 4 and 3,
    // eight into 4 and 4.
    const struct
    {
        float sync;
        juce::StringArray visible;
        juce::Array<int> lines;
    } cases[] = {
        {0.0f, {"Sync", "Frequency", "Depth", "Stereo", "Log. Gain", "Type", "Smoothing"}, {4, 3}},
        {1.0f, {"Sync", "Note", "Depth", "Offset", "Stereo", "Log. Gain", "Type", "Smoothing"}, {4, 4}},
    };

    for (const auto& c : cases)
    {
        setModulationParameterNow (*tremolo.syncToBeat, c.sync);
        EXPECT_EQ (visibleRowNames (*rows), c.visible);
        EXPECT_EQ (visibleRowsPerLine (*rows), c.lines);
    }
}

TEST (ModulationPanel, randomModulationRowsStagesLimitAndSkews)
{
    EditorHarness harness (false);
    auto& parameters = freshModulationSettings (harness);
    auto& random = harness.processor->getRandomModulationDropIn();
    ModulationPanel panel (*harness.processor);
    panel.setSize (1000, 260);
    setModulationEffect (parameters, 3);
    auto* rows = panel.getDropInPanel();
    ASSERT_NE (rows, nullptr);
    EXPECT_EQ (rows->getRows().size(), 11);

    for (const float sync : {0.0f, 1.0f})
    {
        setModulationParameterNow (*random.feedbackSync, sync);
        const auto visible = visibleRowNames (*rows);
        // "Time" and "Note" take turns, so one of the 11 rows is hidden in either state, and the
        // other 10 fill two lines of five.
        EXPECT_EQ (visible.size(), 10);
        EXPECT_EQ (visible.contains ("Time"), sync < 0.5f);
        EXPECT_EQ (visible.contains ("Note"), sync >= 0.5f);
        EXPECT_EQ (visibleRowsPerLine (*rows), juce::Array<int> ({5, 5}));
    }

    // Finds the slider of a parameter by way of its row. The parameter must have a row in this
    // panel, and its control must be a slider.
    auto sliderOf = [rows] (juce::AudioProcessorParameter* parameter)
    { return dynamic_cast<VantLib::ParameterSlider*> (rows->getRowFor (parameter)->getControl()); };

    // A skew below 1 gives low values more of the slider's travel: with 0.4, a tenth of the range
    // already lies at about 40 % of the way.
    for (auto* skewed : {random.fmRate, random.fmDepth})
        EXPECT_DOUBLE_EQ (sliderOf (skewed)->getSlider().getSkewFactor(), 0.4);

    EXPECT_DOUBLE_EQ (sliderOf (random.amRate)->getSlider().getSkewFactor(), 1.0);

    // Dragged far up through the window, "Stages" stops at 4 though the parameter reaches 8.
    auto& stages = *sliderOf (random.numStages);
    // The panel stands in its own window here, so the mouse positions below are relative to the
    // panel and not to the editor.
    DesktopHost host (panel);
    // Grabs the slider in the middle of its width, 20 pixels below its top, converted to panel
    // coordinates.
    const auto knob =
        panel.getLocalPoint (&stages.getSlider(), stages.getSlider().getLocalBounds().getCentre().withY (20));
    host.drag (knob.toFloat(), knob.toFloat() - juce::Point<float> (0.0f, 600.0f), 30);
    drainPendingMessages();
    // Both the parameter and the slider's maximum are checked, so the limit must come from the
    // range and not from a drag that was too short.
    EXPECT_EQ (random.numStages->get(), 4);
    EXPECT_DOUBLE_EQ (stages.getSlider().getMaximum(), 4.0);
}

TEST (ModulationPanel, effectSlidersShowFrequencyAndMillisecondTexts)
{
    EditorHarness harness (false);
    auto& parameters = freshModulationSettings (harness);
    auto& random = harness.processor->getRandomModulationDropIn();
    auto& tremolo = harness.processor->getTremoloDropIn();
    ModulationPanel panel (*harness.processor);
    panel.setSize (900, 260);

    struct Case
    {
        int effect;
        juce::RangedAudioParameter* parameter;
        float plain;
        const char* text;
    };

    // The number of decimals falls as the value grows: 37.50Hz but 150.0Hz, and 1.00ms, 12.5ms,
    // 1000ms. 24000 Hz is shown in kHz. The effect number must fit the parameter, because its row
    // exists only in that effect's panel.
    const Case cases[] = {
        {3, random.highCut, 24000.0f, "24.00kHz"},    {3, random.amRate, 0.7f, "0.70Hz"},
        {3, random.fmRate, 150.0f / 4.0f, "37.50Hz"}, {3, random.highCut, 150.0f, "150.0Hz"},
        {3, random.highCut, 200.0f, "200.0Hz"},       {2, tremolo.frequency, 0.7f, "0.70Hz"},
        {2, tremolo.smoothing, 1000.0f, "1000ms"},    {2, tremolo.smoothing, 12.5f, "12.5ms"},
        {2, tremolo.smoothing, 1.0f, "1.00ms"},
    };

    for (const auto& c : cases)
    {
        // Adds the parameter's name and value to a failure message, since the checks below do not
        // name the case.
        SCOPED_TRACE (c.parameter->getName (50) + " " + juce::String (c.plain));
        setModulationEffect (parameters, c.effect);
        // The plain value goes through the parameter's range in both directions before it is
        // shown, so the text also shows that the range keeps it.
        setModulationParameterNow (*c.parameter, c.parameter->convertTo0to1 (c.plain));
        // Looked up anew in each case, because a change of effect replaces the panel and its rows.
        auto* slider = dynamic_cast<VantLib::ParameterSlider*> (
            panel.getDropInPanel()->getRowFor (c.parameter)->getControl());
        ASSERT_NE (slider, nullptr);
        EXPECT_EQ (modulationSliderText (*slider), c.text);
    }
}

TEST (ModulationPanel, noteRowSaysMaxReachedWhileTheSyncedDelayIsTooLong)
{
    EditorHarness harness (false);
    auto& parameters = freshModulationSettings (harness);
    auto& processor = *harness.processor;
    auto& random = processor.getRandomModulationDropIn();
    parameters.setIntProperty ("ModulationTarget", 3);
    ModulationPanel panel (processor);
    panel.setSize (900, 260);
    setModulationEffect (parameters, 3);
    auto* rows = dynamic_cast<RandomModulationDropInPanel*> (panel.getDropInPanel());
    ASSERT_NE (rows, nullptr);
    auto* noteRow = rows->getRowFor (random.feedbackDelayNote);
    // With sync on, the delay follows the note and the tempo. This is the state in which "Note" is
    // visible.
    setModulationParameterNow (*random.feedbackSync, 1.0f);
    processor.prepareToPlay (48000.0, 512);

    // Blocks go through until the kernel with the random modulation, once built, reports the
    // delay asked for.
    const auto processUntilFlagIs = [&] (bool reached)
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        // Each try processes one silent block between messages. Both are needed: the flag comes
        // from processing, and the change of effect may still be on its way through the message
        // loop.
        return tovi::test::pumpMessagesUntil (
            [&]
            {
                // Holds the processor's callback lock during the block, as the audio callback
                // would, so changes made under this lock cannot fall into the middle of it.
                const juce::ScopedLock sl (processor.getCallbackLock());
                block.clear();
                processor.processBlock (block, midi);
                return random.delayLimitReached.load() == reached;
            },
            30000);
    };

    // "double" at the 120 BPM of a host without tempo lasts 4 s, "1/4" half a second.
    const struct
    {
        int note;
        bool reached;
        const char* caption;
    } cases[] = {{0, true, "max. reached"}, {9, false, ""}, {1, true, "max. reached"}};

    for (const auto& c : cases)
    {
        setModulationParameterNow (*random.feedbackDelayNote,
                                   random.feedbackDelayNote->convertTo0to1 ((float) c.note));
        // A wait that runs out ends the test, as the caption checks would then say nothing.
        ASSERT_TRUE (processUntilFlagIs (c.reached)) << c.note;
        // The flag alone does not alter the row: until the poll, the caption is still that of the
        // case before. This works because the cases alternate and the row starts without a
        // caption.
        EXPECT_EQ (noteRow->getCaption(), c.reached ? "" : "max. reached") << "before the poll";
        // Polled by hand, so that the states before and after the poll can be told apart.
        rows->timerCallback();
        EXPECT_EQ (noteRow->getCaption(), c.caption) << c.note;
        // The label is checked as well as the stored caption, so the text must also have reached
        // the component that shows it.
        EXPECT_EQ (noteRow->getCaptionLabel().getText(), c.caption) << c.note;
    }

    processor.releaseResources();
}

TEST (ModulationPanel, openFrameShowsTheChosenEffectsRowsBesideTheColumn)
{
    EditorHarness harness;
    auto& parameters = harness.processor->getMainData().getParameters();
    // The frame is opened by way of its setting, and the content is then checked to be a visible
    // ModulationPanel.
    harness.setKey ("ShowModulationPanel", true);
    auto& frame = harness.editor().getModulationFrame();
    auto* panel = dynamic_cast<ModulationPanel*> (frame.getContent());
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->isVisible());

    const struct
    {
        int effect;
        const char* name;
    } views[] = {{2, "Modulation Tremolo"}, {3, "Modulation Random"}};

    for (const auto& view : views)
    {
        setModulationEffect (parameters, view.effect);
        frame.setSize (700, 230);
        // Fetched after each change of effect, since the rows of the previous view no longer
        // exist.
        auto* rows = panel->getDropInPanel();
        ASSERT_NE (rows, nullptr);
        EXPECT_TRUE (rows->isVisible());
        // The effect's rows may begin at the right edge of the start slider but must not cover it.
        EXPECT_GE (rows->getX(), panel->getStartSlider().getRight());
        tovi::test::takeSnapshot (frame, view.name);
    }
}
