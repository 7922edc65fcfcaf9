// The band knobs: drags, the wheel, the band menu and the double-click, each an edit the host
// records inside change gestures.

#include "gui/equalizer/EqualizerEditorTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovi::test;
using namespace tovi::test::equalizer_editor;
using VantLib::Equalizer::bandwidthField;
using VantLib::Equalizer::bypassField;
using VantLib::Equalizer::frequencyField;
using VantLib::Equalizer::gainField;
using VantLib::Equalizer::msModeField;
using VantLib::Equalizer::orderField;
using VantLib::Equalizer::qField;
using VantLib::Equalizer::slopeField;
using widgets::ProcessorEvents;

namespace
{
// Formats a control value as the recorders' strings show it. The cast to float comes first, so an
// expected double loses the same precision as a parameter value before both are cut to four
// decimals; 0.05 becomes "0.0500".
juce::String asEvent (double value)
{
    return juce::String ((float) value, 4);
}

/** The gain control value a drag ends at: the pointer's row in the range, (g + 48) / 96. */
double gainControlAtRow (double row, double range = 30.0, int height = diagramHeight)
{
    // The 0.5 added to the row measures from the pixel's centre, so equal distances above and
    // below the middle give opposite gains. Rows off the display are held at the range's ends: a
    // row well above the top gives 30 dB, and (30 + 48) / 96 = 0.8125, while 0 dB gives 0.5.
    const double gain = juce::jlimit (-range, range, range * 2.0 * (0.5 - (row + 0.5) / height));
    return (gain + 48.0) / 96.0;
}

// Columns are spaced evenly in the logarithm of the frequency. Column 0 gives 20 Hz and column
// width - 1 gives 22050 Hz, which is why the divisor is width - 1; halfway between them lies sqrt
// (20 * 22050), about 664 Hz, not the arithmetic mean.
double frequencyAtColumn (double column, int width = diagramWidth)
{
    return std::exp (std::log (20.0) + (std::log (22050.0) - std::log (20.0)) * column / (width - 1));
}

/** The values a recorder saw, without the gesture marks. */
juce::StringArray valuesOf (const juce::StringArray& events)
{
    juce::StringArray values;

    for (const auto& e : events)
        if (e != "begin" && e != "end")
            values.add (e);

    return values;
}
} // namespace

// Drags the knob of a flat 1000 Hz bell 120 columns right and 40 rows up under each modifier
// combination. Both parameters are recorded each time, so the test also shows that a suppressed
// one stays unwritten although its gesture is opened and closed.
TEST (EqualizerBandKnob, aDragWritesGainAndFrequencyInsideTheirGesturesAndModifiersPickWhich)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys keys;
        bool writesGain, writesFrequency;
    };

    const Case cases[] = {
        {"plain", {}, true, true},
        {"ctrl: frequency only", juce::ModifierKeys::ctrlModifier, false, true},
        {"alt: gain only", juce::ModifierKeys::altModifier, true, false},
        {"ctrl and alt: neither", juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, false,
         false},
    };

    for (const auto& c : cases)
    {
        // A fresh editor for each case keeps the band's position, the selection and the recorded
        // events of one drag out of the next.
        EqualizerEditor editor;
        editor.processor.setBand (0, standardBell, 1000.0, 0.0, 1.0);
        editor.curves().updateCurves();

        auto* knob = editor.knob (0);
        ASSERT_NE (knob, nullptr);
        // A whole-pixel point inside the knob stands for its position on the display. The expected
        // values are worked out from its column and row plus the drag's offset, so it has to be
        // read before the drag moves the knob.
        const juce::Point<int> anchor (knob->getX() + 6, knob->getY() + 6);
        // The recorders are made after the band is set up, so the first entry they are checked for
        // is the drag's own "begin".
        ProcessorEvents gain (editor.processor, editor.processor.parameterIndex (0, gainField));
        ProcessorEvents frequency (editor.processor, editor.processor.parameterIndex (0, frequencyField));

        const auto from = editor.knobCentre (0);
        editor.host->drag (from, from + juce::Point<float> (120.0f, -40.0f), 4, c.keys);

        const auto expectedGain = asEvent (gainControlAtRow (anchor.y - 40));
        const auto expectedFrequency = asEvent (frequencyControl (frequencyAtColumn (anchor.x + 120)));

        EXPECT_EQ (gain.events[0], "begin") << c.what;
        EXPECT_EQ (gain.events.strings.getLast(), "end") << c.what;
        EXPECT_EQ (frequency.events[0], "begin") << c.what;
        EXPECT_EQ (frequency.events.strings.getLast(), "end") << c.what;
        // The drag takes four steps, so a written parameter logs "begin", four values and "end",
        // six entries in all. A parameter the modifier holds back logs just the two gesture marks.
        EXPECT_EQ (gain.events.size(), c.writesGain ? 6 : 2) << c.what;
        EXPECT_EQ (frequency.events.size(), c.writesFrequency ? 6 : 2) << c.what;

        if (c.writesGain)
        {
            EXPECT_EQ (valuesOf (gain.events).strings.getLast(), expectedGain) << c.what;
        }

        if (c.writesFrequency)
        {
            EXPECT_EQ (valuesOf (frequency.events).strings.getLast(), expectedFrequency) << c.what;
        }

        EXPECT_EQ (editor.base.getSelectedBand(), 0) << "dragging selects the band";
    }
}

// Covers both ways of leaving the range at the top: the drag, which stops at the limit, and a
// stored gain beyond it, which the knob can only point towards.
TEST (EqualizerBandKnob, aDragAboveTheTopKeepsTheRangesTopAndTurnsTheKnobIntoAnUpwardTriangle)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 0.0, 1.0);
    editor.curves().updateCurves();
    const auto from = editor.knobCentre (0);
    // The end point lies 60 pixels above the display at the same x, so the row alone would ask for
    // more than 30 dB and the limit has to hold it there.
    editor.host->drag (from, {from.x, -60.0f}, 3);

    EXPECT_NEAR (editor.processor.band (0).getParameters().gain, 30.0, 0.01);
    // A drag cannot pass 30 dB, so the band is set to 40 dB directly to put its true position
    // above the display. The clamp state is then -1, the value for a knob held at the top.
    editor.processor.setBand (0, standardBell, 1000.0, 40.0, 1.0);
    editor.curves().updateCurves();
    EXPECT_EQ (editor.knob (0)->getClampState(), -1);
}

// Runs the same shift-drag twice, with and without spectrum peaks. The first run has to glide to a
// peak and the second has to follow the pointer, which shows that shift alone does not change the
// result when there is nothing to snap to.
TEST (EqualizerBandKnob, shiftSnapsToTheNearestDetectedPeakInFiveStepsAndFollowsExactlyWithoutOne)
{
    for (const bool withPeak : {true, false})
    {
        EqualizerEditor editor;
        editor.processor.setBand (0, standardBell, 1000.0, 0.0, 1.0);
        editor.curves().updateCurves();

        if (withPeak)
        {
            // One peak lies on each side of the band, so the knob has to choose. On the
            // logarithmic axis 5000 Hz is nearer to 1000 Hz than 150 Hz is (a factor of 5 against
            // about 6.7), and the drag to the right brings the pointer nearer still.
            auto result = spectrum::makeResult (diagramWidth, diagramHeight, 1);
            spectrum::addPeak (*result, 0, 5000.0, -30.0f);
            spectrum::addPeak (*result, 0, 150.0, -40.0f);
            auto& painter = editor.diagram->getSpectrumDisplay().getPainter();
            spectrum::deliver (editor.diagram->getSpectrumDisplay(), std::move (result));

            // The display's own render thread may take the result first; either way it is merged.
            painter.fetchNewestOutput ("");
            // Waits up to five seconds until the painter can report a peak position. Dragging
            // before that would find no peak and take the path of the second run.
            ASSERT_TRUE (
                pumpMessagesUntil ([&] { return painter.findNearestPeakPosition (1.0f) > 0.0f; }, 5000));
        }

        auto* knob = editor.knob (0);
        const juce::Point<int> anchor (knob->getX() + 6, knob->getY() + 6);
        ProcessorEvents frequency (editor.processor, editor.processor.parameterIndex (0, frequencyField));

        const auto from = editor.knobCentre (0);
        // The drag is a single step, so more than one recorded value can only come from the snap's
        // own intermediate steps.
        editor.host->drag (from, from + juce::Point<float> (200.0f, 0.0f), 1,
                           juce::ModifierKeys::shiftModifier);

        const auto values = valuesOf (frequency.events);

        if (withPeak)
        {
            const double start = frequencyControl (1000.0);
            // The round trip through a float logarithm gives the target the precision of a peak
            // position kept as a float, rather than that of an exact 5000 Hz.
            const double target = frequencyControl (std::exp ((double) (float) std::log (5000.0)));
            ASSERT_EQ (values.size(), 6);

            // The five steps start at the old value itself: k = 0 gives start, k = 1 a fifth of
            // the way and k = 4 four fifths. The sixth value is the target, checked more tightly.
            // The tolerances leave room for the events' rounding to four decimals.
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR (values[k].getDoubleValue(), start + 0.2 * k * (target - start), 2.0e-4) << k;

            EXPECT_NEAR (values[5].getDoubleValue(), target, 1.0e-4);
        }
        else
        {
            // Without a peak the one step writes one value, the frequency at the pointer's column,
            // with no glide.
            EXPECT_EQ (values,
                       juce::StringArray (asEvent (frequencyControl (frequencyAtColumn (anchor.x + 200)))));
        }
    }
}

// Turns the wheel over a knob of each filter type in both directions. The type decides which
// parameter moves, and since a wheel has no release, the gesture stays open until the timer closes
// it.
TEST (EqualizerBandKnob, theWheelMovesQThenBandwidthThenSlopeThenOrderEachInsideAHeldGesture)
{
    struct Case
    {
        const char* what;
        int type;
        int field;
        double perStep; // change per -step (an unreversed turn of +step gives -step)
    };

    const Case cases[] = {
        {"bell: Q", standardBell, qField, 1.0},
        {"band pass: bandwidth", standardBandPass, bandwidthField, -1.0},
        {"low shelf: slope", standardLowShelf, slopeField, -1.0},
        {"Butterworth: order", butterworthHighCut, orderField, 0.4},
    };

    for (const bool reversed : {false, true})
        for (const auto& c : cases)
        {
            EqualizerEditor editor;
            editor.processor.setBand (0, c.type, 1000.0, 3.0, 1.0);
            editor.processor.band (0).setOrder (10);
            editor.curves().updateCurves();

            const int index = editor.processor.parameterIndex (0, c.field);
            // The expected value is relative to this one, so it is read after the type and the
            // order have been set.
            const double before = editor.processor.parameter (0, c.field).getValue();
            ProcessorEvents events (editor.processor, index);
            ProcessorEvents q (editor.processor, editor.processor.parameterIndex (0, qField));

            editor.host->wheel (editor.knobCentre (0), 0.2f, {}, reversed);

            // A wheel delta of 0.2 moves the control by 0.05, and reversing it flips the sign.
            // Each row scales that: for an unreversed turn Q changes by -0.05, bandwidth and slope
            // by +0.05 and the order by 0.4 * -0.05 = -0.02. The list must hold no "end" yet.
            const double d = reversed ? 0.05 : -0.05;
            EXPECT_EQ (events.events, juce::StringArray ("begin", asEvent (before + c.perStep * d)))
                << c.what << (reversed ? " reversed" : "");

            // For the other types Q has to stay silent, without even a gesture mark, so the wheel
            // does not edit two parameters at once.
            if (c.field != qField)
            {
                EXPECT_TRUE (q.events.isEmpty()) << c.what;
            }

            // The timer is ticked by hand, so the test needs no real waiting. Ten ticks with no
            // further wheel movement are enough for the held gesture to end.
            for (int tick = 0; tick < 10; ++tick)
                editor.processor.tickGestureTimer();

            EXPECT_EQ (events.events.strings.getLast(), "end") << c.what;
        }
}

// Reads the menu back item by item, then feeds chosen ids straight to the callback, so no menu
// window has to open.
TEST (EqualizerBandKnob, theMenuOffersBypassAndTheChannelModesAndActsOnlyOnWhatItOffered)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 3.0);
    // Mode 2 should tick item 3, since each mode's item id is the mode plus one; the bypass item
    // has the separate id 50.
    editor.processor.band (0).setMsMode (2);
    editor.processor.band (0).setBypass (true);
    editor.curves().updateCurves();
    auto* knob = editor.knob (0);

    struct Item
    {
        int id;
        juce::String text;
        bool ticked;
    };

    std::vector<Item> items;

    // The menu is kept in a variable because the iterator walks it in place and must not outlive
    // it.
    const auto menu = knob->createMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (! item.isSeparator)
            items.push_back ({item.itemID, item.text, item.isTicked});
    }

    const std::vector<Item> expected = {{50, "Bypass", true},
                                        {1, "All", false},
                                        {2, "Mid", false},
                                        {3, "Side", true},
                                        {4, editor.processor.getInputChannelDisplayName (0, false), false},
                                        {5, editor.processor.getInputChannelDisplayName (1, false), false}};
    // Stops the test on a length mismatch, as the loop below indexes both lists with the same i.
    ASSERT_EQ (items.size(), expected.size());

    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, expected[i].id) << i;
        EXPECT_EQ (items[i].text, expected[i].text) << i;
        EXPECT_EQ (items[i].ticked, expected[i].ticked) << i;
    }

    ProcessorEvents mode (editor.processor, editor.processor.parameterIndex (0, msModeField));
    ProcessorEvents bypass (editor.processor, editor.processor.parameterIndex (0, bypassField));

    Knob::menuItemChosen (5, knob);
    // Item 5 stands for mode 4, and the control value is the mode over 16384: 4 / 16384 is about
    // 0.00024, recorded as "0.0002". No "end" has arrived at this point, so later edits of the
    // mode would show up as further entries.
    EXPECT_EQ (mode.events, juce::StringArray ("begin", asEvent (4.0 / 16384.0)));
    EXPECT_EQ (editor.processor.band (0).getMsMode(), 4);

    // 0 is what a dismissed menu returns, 6 is one past the last channel item, and 12 and 40 lie
    // between the channel items and bypass.
    for (const int notOffered : {0, 6, 12, 40})
        Knob::menuItemChosen (notOffered, knob);

    EXPECT_EQ (mode.events.size(), 2) << "items it did not offer change nothing";

    // The item toggles: bypass was set to true above, so choosing it writes 0.
    Knob::menuItemChosen (50, knob);
    EXPECT_EQ (bypass.events, juce::StringArray ("begin", "0.0000"));
    EXPECT_FALSE (editor.processor.band (0).getParameters().bypass);

    // The result of a menu whose knob has gone arrives as null.
    Knob::menuItemChosen (50, nullptr);
    EXPECT_EQ (bypass.events.size(), 2);
}

TEST (EqualizerBandKnob, aDoubleClickResetsTheBandAndTellsTheHost)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 6.0, 2.0);
    editor.curves().updateCurves();
    // Field 0 is the filter type, and type 0 means the band is off. The reset therefore shows up
    // as a "0.0000" among this parameter's events.
    ProcessorEvents type (editor.processor, editor.processor.parameterIndex (0, 0));

    editor.host->doubleClick (editor.knobCentre (0));

    EXPECT_EQ (editor.processor.band (0).getParameters().type, 0);
    EXPECT_TRUE (type.events.contains ("0.0000"));
    // The knob is looked up only after the queued messages have run, since its removal may still
    // be waiting there when the double-click returns.
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (editor.knob (0), nullptr) << "the band is off, so its knob goes";
}

// Tries each way of editing while the editor has no processor, or one whose list ends before the
// band's parameters. The band's stored values still have to place and draw the knob.
TEST (EqualizerBandKnob, withoutAProcessorOrWithIndicesPastItsListNothingIsEditedButTheKnobsDraw)
{
    for (const auto hosting : {Hosting::noProcessor, Hosting::parametersOutsideTheList})
    {
        EqualizerEditor editor ({}, hosting);
        editor.processor.setBand (0, standardBell, 1000.0, 6.0, 1.0);
        editor.curves().updateCurves();
        ASSERT_NE (editor.knob (0), nullptr);
        const auto before =
            editor.knob (0)->createComponentSnapshot (editor.knob (0)->getLocalBounds(), true, 1.0f);
        EXPECT_FALSE (isTransparent (before));

        const auto from = editor.knobCentre (0);
        // Each edit would leave its own trace if it got through: the drag a new gain and
        // frequency, the double-click type 0, item 50 a set bypass and item 3 channel mode 2.
        editor.host->drag (from, from + juce::Point<float> (100.0f, 50.0f), 3);
        editor.host->wheel (editor.knobCentre (0), 0.5f);
        editor.host->doubleClick (editor.knobCentre (0));
        Knob::menuItemChosen (50, editor.knob (0));
        Knob::menuItemChosen (3, editor.knob (0));

        // Value entry is driven without its window: the property names the parameter, the editor
        // holds the text and the command message commits it. Had it worked, the gain would be -12
        // instead of 6.
        editor.base.valueEntryBox.getProperties().set (VantLib::NonModalInputBox::parameterNumberProperty,
                                                       editor.processor.parameterIndex (0, gainField));
        editor.base.valueEntryBox.getEditor().setText ("-12");
        editor.base.handleCommandMessage (Base::valueEntryCommand);

        const auto parameters = editor.processor.band (0).getParameters();
        EXPECT_EQ (parameters.type, standardBell);
        EXPECT_EQ (parameters.gain, 6.0);
        EXPECT_EQ (parameters.frequency, 1000.0);
        EXPECT_FALSE (parameters.bypass);
        EXPECT_EQ (editor.processor.band (0).getMsMode(), 0);
    }
}

TEST (EqualizerBandKnob, aDragOnADisplayOfNoSizeDoesNothing)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 6.0, 1.0);
    editor.curves().updateCurves();
    auto* knob = editor.knob (0);
    ProcessorEvents gain (editor.processor, editor.processor.parameterIndex (0, gainField));

    // The press comes while the display still has its size, so a drag is already under way when
    // the display shrinks to nothing.
    editor.host->press (editor.knobCentre (0));
    editor.curves().setBounds (0, 0, 0, 0);
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at (20.0f, 20.0f);
    // The event is built by hand and handed to the knob directly, so the drag callback runs even
    // though the display no longer has any area for a pointer to hit.
    knob->mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                       juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       knob, knob, now, {}, now, 1, false));

    // Gesture marks from the press are allowed, so they are filtered out first; what must not
    // appear is a value worked out from a height or width of zero.
    EXPECT_EQ (valuesOf (gain.events).size(), 0);
}
