// The equaliser editor's shared state: band selection by hovering (with its delay, stepped
// through the timers' callbacks) and typed values.

#include "gui/equalizer/EqualizerEditorTestSupport.h"

#include "gui/equalizer/FilterBandParameterPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tovi::test;
using namespace tovi::test::equalizer_editor;
using VantLib::NonModalInputBox;
using VantLib::Equalizer::frequencyField;
using VantLib::Equalizer::gainField;
using widgets::ProcessorEvents;

TEST (EqualizerEditorBase, theFirstSelectionIsImmediateAndAnotherBandWaitsForTheHoverDelay)
{
    EqualizerEditor editor;
    auto& base = editor.base;

    // Nothing is selected yet, so there is no selection to protect from a passing pointer and the
    // delay is skipped.
    base.setHoveredBand (2);
    EXPECT_EQ (base.getSelectedBand(), 2) << "the first selection";
    EXPECT_FALSE (base.selectionDelayTimer.isTimerRunning());

    base.setHoveredBand (3);
    EXPECT_EQ (base.getSelectedBand(), 2);
    EXPECT_EQ (base.getPendingBand(), 3);
    ASSERT_TRUE (base.selectionDelayTimer.isTimerRunning());
    EXPECT_EQ (base.selectionDelayTimer.getTimerInterval(), Base::selectionDelayMs);

    // Calling the callback directly stands for the delay running out, so the test neither waits
    // nor depends on the clock.
    base.selectionDelayTimer.timerCallback();
    EXPECT_EQ (base.getSelectedBand(), 3) << "after the delay";
    EXPECT_FALSE (base.selectionDelayTimer.isTimerRunning()) << "one shot";
}

TEST (EqualizerEditorBase, returningToTheSelectedBandDropsThePendingOne)
{
    EqualizerEditor editor;
    auto& base = editor.base;

    base.setHoveredBand (2);
    base.setHoveredBand (4);
    ASSERT_TRUE (base.selectionDelayTimer.isTimerRunning());
    // Band 2 is still the selected one, so hovering it cancels the wait for band 4; otherwise the
    // timer would later select a band the pointer has left.
    base.setHoveredBand (2);
    EXPECT_FALSE (base.selectionDelayTimer.isTimerRunning());
    EXPECT_EQ (base.getSelectedBand(), 2);

    // Hovering the pending band again restarts its wait.
    base.setHoveredBand (4);
    EXPECT_TRUE (base.selectionDelayTimer.isTimerRunning());
}

TEST (EqualizerEditorBase, withoutTheDelayEveryHoverSelectsAtOnce)
{
    EqualizerEditor editor;
    auto& base = editor.base;
    // With the delay off, the step from 1 to 3 and the deselection by -1 take effect inside
    // setHoveredBand, with no timer callback in between.
    base.setDelayedSelection (false);

    for (const int band : {1, 3, -1, 0})
    {
        base.setHoveredBand (band);
        EXPECT_EQ (base.getSelectedBand(), band);
    }
}

TEST (EqualizerEditorBase, hoveringAKnobSelectsItsBandAtOnce)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 200.0, 3.0);
    editor.processor.setBand (1, standardBell, 5000.0, -3.0);
    editor.curves().updateCurves();

    editor.base.setHoveredBand (0);
    ASSERT_EQ (editor.base.getSelectedBand(), 0);

    // 30 px to the left of the knob is close enough to hover band 1 without touching its knob.
    // This move comes first so that a timer is running for the next one to cancel.
    editor.host->move (editor.knobCentre (1) + juce::Point<float> (-30.0f, 0.0f));
    EXPECT_EQ (editor.base.getSelectedBand(), 0) << "near the knob, the delay applies";
    EXPECT_TRUE (editor.base.selectionDelayTimer.isTimerRunning());

    editor.host->move (editor.knobCentre (1));
    EXPECT_EQ (editor.base.getSelectedBand(), 1);
    EXPECT_FALSE (editor.base.selectionDelayTimer.isTimerRunning());

    // The knob's values are the read-out.
    EXPECT_FLOAT_EQ (editor.base.readoutFrequency, 5000.0f);
    EXPECT_FLOAT_EQ (editor.base.readoutGain, -3.0f);
}

TEST (EqualizerEditorBase, knobsMovingUnderAStillPointerNeitherHoverNorCountAsActivity)
{
    EqualizerEditor editor;
    auto& base = editor.base;
    editor.processor.setBand (0, standardBell, 200.0, 3.0);
    editor.processor.setBand (1, standardBell, 5000.0, 3.0);
    editor.curves().updateCurves();
    base.setHoveredBand (0);
    ASSERT_TRUE (drainPendingMessages());

    // Both bands have the same gain, so their knobs are at the same height and only the horizontal
    // distance decides which is nearer.
    const auto pointer = editor.knobCentre (1) + juce::Point<float> (-30.0f, 0.0f);
    editor.host->move (pointer);
    ASSERT_EQ (base.getPendingBand(), 1);
    // Set back by exactly the idle limit: if the repeated move below counted as activity, the
    // refresh at the end would find a fresh time and keep the selection.
    base.lastPointerActivity = juce::Time::currentTimeMillis() - CurveDisplay::deselectAfterMs;

    // Automation moves band 0's knob beside the pointer, nearer to it than band 1's knob; JUCE
    // then repeats the last move at the still pointer.
    editor.processor.band (0).setFrequency (frequencyOfColumn ((int) pointer.x - 20));
    editor.curves().updateCurves();
    // These two checks guard the set-up: band 0's knob has to be the nearer one without lying
    // under the pointer, or the test would pass without trying the case it is for.
    ASSERT_LT (editor.knobCentre (0).getDistanceFrom (pointer),
               editor.knobCentre (1).getDistanceFrom (pointer));
    ASSERT_GT (editor.knobCentre (0).getDistanceFrom (pointer), (float) Knob::knobSize) << "not under it";
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (base.getSelectedBand(), 0);
    EXPECT_EQ (base.getPendingBand(), 1);
    EXPECT_TRUE (base.selectionDelayTimer.isTimerRunning()) << "the hover of band 1 still waits";

    // With the delay on, the idle refresh does not deselect by itself: it makes "no band" the
    // pending choice in place of band 1, and the delay timer's callback then carries it out.
    editor.curves().refreshTimer.timerCallback();
    base.selectionDelayTimer.timerCallback();
    EXPECT_EQ (base.getSelectedBand(), -1) << "eleven idle seconds end the selection";
}

namespace
{
/** What lies under the pointer: "display", "knob <band>", "panel" (or one of its controls). */
juce::String whatLiesUnderThePointer (EqualizerEditor& editor)
{
    const auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const auto* panel = editor.curves().getParameterPanel();

    // Matches the bare display surface only; a pointer over a knob or the panel is told apart
    // below.
    if (under == &editor.curves())
        return "display";

    // The pointer may be over a control inside the panel, so descendants count as the panel too.
    if (panel != nullptr && (under == panel || panel->isParentOf (under)))
        return "panel";

    for (int band = 0; band < numEditorBands; ++band)
        if (under != nullptr && under == editor.knob (band))
            return "knob " + juce::String (band);

    return "something else";
}
} // namespace

TEST (EqualizerEditorBase, knobsAndTheBandPanelMovedOnOrOffAStillPointerNeitherHoverNorCountAsActivity)
{
    using Path = std::vector<juce::Point<float>>;

    struct Case
    {
        const char* what;
        double band1Frequency;
        std::function<Path (EqualizerEditor&)> pointerPath;
        // The two "under" texts are asserted before and after the automation, so a changed layout
        // fails as a broken set-up and not as a wrong hover.
        const char* underBefore;
        int movedBand;
        double newFrequency, newGain;
        const char* underAfter;
    };

    // Band 0 (200 Hz, +3 dB) is selected, its panel at the bottom; cut, the panel goes to the top.
    const Case cases[] = {
        {"band 0's knob moved out from under the pointer, band 1's now the nearest", 300.0,
         [] (EqualizerEditor& e) {
             return Path{e.knobCentre (0) - juce::Point<float> (30.0f, 0.0f), e.knobCentre (0)};
         },
         "knob 0", 0, 5000.0, 3.0, "display"},
        {"band 1's knob moved under the pointer", 5000.0,
         [] (EqualizerEditor& e) {
             return Path{{(float) columnOf (700.0), e.knobCentre (0).y}};
         },
         "display", 1, 700.0, 3.0, "knob 1"},
        {"the band panel moved out from under the pointer", 2000.0,
         [] (EqualizerEditor&) {
             return Path{{500.0f, 275.0f}};
         },
         "panel", 0, 200.0, -3.0, "display"},
        {"the band panel moved under the pointer while band 1's hover waits", 2000.0,
         [] (EqualizerEditor&) {
             return Path{{600.0f, 45.0f}};
         },
         "display", 0, 200.0, -3.0, "panel"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EqualizerEditor editor;
        auto& base = editor.base;
        editor.processor.setBand (0, standardBell, 200.0, 3.0);
        editor.processor.setBand (1, standardBell, c.band1Frequency, 3.0);
        editor.curves().updateCurves();
        base.setHoveredBand (0);
        ASSERT_TRUE (drainPendingMessages());
        ASSERT_NE (editor.curves().getParameterPanel(), nullptr);
        // The panel cases rely on this starting side, as their pointer positions are fixed.
        ASSERT_TRUE (editor.curves().isPanelAtBottom());

        for (const auto point : c.pointerPath (editor))
            editor.host->move (point);

        ASSERT_TRUE (drainPendingMessages());
        ASSERT_EQ (whatLiesUnderThePointer (editor), juce::String (c.underBefore));
        // Recorded instead of written into the table, because the pointer's path leaves a band
        // pending in some cases and not in others; only a change from here on is wrong.
        const int selected = base.getSelectedBand();
        const int pending = base.getPendingBand();
        const bool waiting = base.selectionDelayTimer.isTimerRunning();
        ASSERT_EQ (selected, 0);

        // The user has left the pointer alone for eleven seconds when automation moves the band;
        // JUCE then repeats the last move at the still pointer.
        const auto idleSince = juce::Time::currentTimeMillis() - CurveDisplay::deselectAfterMs;
        base.lastPointerActivity = idleSince;
        editor.processor.band (c.movedBand).setFrequency (c.newFrequency);
        editor.processor.band (c.movedBand).setGain (c.newGain);
        editor.curves().updateCurves();
        // The repeated move comes through the message queue, so the checks below mean something
        // only once it is drained.
        ASSERT_TRUE (drainPendingMessages());
        ASSERT_EQ (whatLiesUnderThePointer (editor), juce::String (c.underAfter));

        EXPECT_EQ (base.getSelectedBand(), selected);
        EXPECT_EQ (base.getPendingBand(), pending);
        EXPECT_EQ (base.selectionDelayTimer.isTimerRunning(), waiting);
        // Compared for equality with the recorded time, so even a write of the current time by the
        // repeated move would show.
        EXPECT_EQ (base.lastPointerActivity, idleSince) << "no activity";

        editor.curves().refreshTimer.timerCallback();
        // Where a hover was already waiting, this holds anyway; that the next callback gives -1
        // and not band 1 shows that the idle deselection replaced it.
        EXPECT_TRUE (base.selectionDelayTimer.isTimerRunning());
        base.selectionDelayTimer.timerCallback();
        EXPECT_EQ (base.getSelectedBand(), -1) << "eleven idle seconds end the selection";

        // A move of the pointer is activity again.
        editor.host->move ({500.0f, 200.0f});
        EXPECT_GT (base.lastPointerActivity, idleSince);
    }
}

TEST (EqualizerEditorBase, elevenSecondsWithoutPointerActivityDeselect)
{
    EqualizerEditor editor;
    auto& base = editor.base;
    // Without the delay, the refresh callback deselects at once and no second timer has to be
    // stepped.
    base.setDelayedSelection (false);
    base.setHoveredBand (1);
    auto& refresh = editor.curves().refreshTimer;
    EXPECT_EQ (refresh.getTimerInterval(), CurveDisplay::refreshIntervalMs);

    // Ten seconds lie below the limit with a full second to spare for the test's own running time;
    // eleven seconds reach it.
    base.lastPointerActivity = juce::Time::currentTimeMillis() - 10000;
    refresh.timerCallback();
    EXPECT_EQ (base.getSelectedBand(), 1);

    base.lastPointerActivity = juce::Time::currentTimeMillis() - 11000;
    refresh.timerCallback();
    EXPECT_EQ (base.getSelectedBand(), -1);
}

TEST (EqualizerEditorBase, leavingTheDisplayDeselectsAfterTheDelayUnlessThePanelHoldTimerRuns)
{
    for (const bool held : {false, true})
    {
        EqualizerEditor editor;
        auto& base = editor.base;
        // The pointer has to be inside the window first, or the move to (-20, -20) would not leave
        // anything.
        editor.host->move ({100.0f, 100.0f});
        base.setHoveredBand (2);
        ASSERT_EQ (base.getSelectedBand(), 2);

        if (held)
            base.panelHoldTimer.startTimer (5000);

        // Out of the window.
        editor.host->move ({-20.0f, -20.0f});
        // The read-out is cleared (-1 means no frequency) whether or not the panel is held; the
        // hold only keeps the selection.
        EXPECT_EQ (base.readoutFrequency, -1.0f);
        EXPECT_EQ (base.selectionDelayTimer.isTimerRunning(), ! held) << held;

        if (! held)
        {
            base.selectionDelayTimer.timerCallback();
            EXPECT_EQ (base.getSelectedBand(), -1);
        }
        else
        {
            EXPECT_EQ (base.getSelectedBand(), 2);
        }
    }
}

TEST (EqualizerEditorBase, typedValuesGoToTheNamedParameterAndOnlyALowerCaseKMeansKilo)
{
    struct Case
    {
        const char* text;
        int field;
        double expected; // the band's value
    };

    // Text without a number reads as 0, so "abc" moves the gain from 3 to 0 dB instead of leaving
    // it alone.
    const Case cases[] = {
        {"1.5k", frequencyField, 1500.0}, {"2k", frequencyField, 2000.0},
        {"2K", frequencyField, 10.0}, // 2 Hz lies below the band range
        {"440", frequencyField, 440.0},   {"abc", gainField, 0.0},
        {"-7.5", gainField, -7.5},
    };

    for (const auto& c : cases)
    {
        EqualizerEditor editor;
        editor.processor.setBand (0, standardBell, 1000.0, 3.0);
        const int index = editor.processor.parameterIndex (0, c.field);
        ProcessorEvents events (editor.processor, index);

        // Stands for an entry box opened for this parameter and confirmed: the handler takes the
        // target from the property and the value from the editor's text.
        editor.base.valueEntryBox.getProperties().set (NonModalInputBox::parameterNumberProperty, index);
        editor.base.valueEntryBox.getEditor().setText (c.text);
        editor.base.handleCommandMessage (Base::valueEntryCommand);

        const auto parameters = editor.processor.band (0).getParameters();
        const double value = c.field == frequencyField ? parameters.frequency : parameters.gain;
        // The tolerance is relative plus a small fixed part: about 0.15 Hz at 1500 Hz, and still
        // 0.001 where the expected value is 0.
        EXPECT_NEAR (value, c.expected, std::abs (c.expected) * 1.0e-4 + 1.0e-3) << c.text;
        EXPECT_EQ (events.events[0], "begin") << c.text;
        EXPECT_EQ (events.events.size(), 2) << c.text;
    }

    // "2K" is 2 Hz: the normalised value of 2, not of 2000.
    EqualizerEditor editor;
    const int index = editor.processor.parameterIndex (0, frequencyField);
    editor.base.valueEntryBox.getProperties().set (NonModalInputBox::parameterNumberProperty, index);
    editor.base.valueEntryBox.getEditor().setText ("2K");
    editor.base.handleCommandMessage (Base::valueEntryCommand);
    // The table above sees only the band's 10 Hz; here the parameter itself must be at the bottom
    // of its range.
    EXPECT_EQ (editor.processor.parameter (0, frequencyField).getValue(), 0.0f);
}

TEST (EqualizerEditorBase, otherCommandsAndParameterNumbersOfZeroOrLessAreIgnored)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 3.0);
    const int index = editor.processor.parameterIndex (0, gainField);
    ProcessorEvents events (editor.processor, index);
    auto& box = editor.base.valueEntryBox;
    // A valid entry that differs from the band's 3 dB, so a command wrongly accepted below would
    // change the gain and leave events.
    box.getEditor().setText ("9");

    box.getProperties().set (NonModalInputBox::parameterNumberProperty, index);
    // The parameter number is valid here, so only the command can be the reason for ignoring the
    // entry.
    editor.base.handleCommandMessage (1);
    editor.base.handleCommandMessage (-1);

    // Now the command is right and the number is not. A removed property reads as an empty var,
    // which converts to 0, so it ends up in the same case.
    box.getProperties().set (NonModalInputBox::parameterNumberProperty, 0);
    editor.base.handleCommandMessage (Base::valueEntryCommand);

    box.getProperties().remove (NonModalInputBox::parameterNumberProperty);
    editor.base.handleCommandMessage (Base::valueEntryCommand);

    EXPECT_TRUE (events.events.isEmpty());
    EXPECT_EQ (editor.processor.band (0).getParameters().gain, 3.0);
}
