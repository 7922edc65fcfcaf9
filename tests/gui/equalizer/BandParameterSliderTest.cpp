// The band panel's field controls: dragging, the knob, typed values, the layout at each size and
// the gain-Q link menu.

#include "gui/equalizer/BandPanelTestSupport.h"

#include "support/ComponentSnapshot.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using namespace tovi::test::equalizer_editor;
using tovi::test::widgets::pixelsOf;
using VantLib::Equalizer::gainField;
using VantLib::Equalizer::qField;
using widgets::ProcessorEvents;

namespace
{
/** A bell on band 0 with its panel open; gain starts at the given control value. */
struct GainControlFixture
{
    // The start value is on the 0 to 1 scale and is written before the panel opens. A missing
    // panel leaves the control null and only records a failure here: gtest's fatal assertions
    // return from their function and can't be used in a constructor. So a test has to assert on
    // the control itself before it uses it.
    explicit GainControlFixture (float startGain = 0.3f)
    {
        configureLikeProduct (editor.base);
        editor.processor.setBand (0, standardBell, 1000.0);
        hostWrites (editor, 0, gainField, startGain);
        panel = openPanel (editor, 0);
        EXPECT_NE (panel, nullptr);
        control = panel != nullptr ? panel->getFieldControl (gainField) : nullptr;
    }

    /** A point on the control's value text, in the window. */
    juce::Point<float> onValueText() { return inEditor (editor, *control, {30, 30}); }

    // Read on the parameter's 0 to 1 scale, not in dB: 0 dB is 48 / 96 = 0.5.
    float gain() { return editor.processor.parameter (0, gainField).getValue(); }

    EqualizerEditor editor;
    FilterBandParameterPanel* panel = nullptr;
    PanelSlider* control = nullptr;
};
} // namespace

TEST (EqualizerBandControl, dragsUpwardMoveTheValueByFourHundredPixelsOrFourThousandWithAModifierKey)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys keys;
        // Upward travel; a negative number drags down.
        float pixels;
        float expected;
    };

    // From the start at 0.3, 200 px add 200 / 400 = 0.5, or 200 / 4000 = 0.05 with shift or ctrl.
    // 600 px would reach 0.3 + 1.5 = 1.8 and stop at 1.0; 100 px down take off 0.25.
    const Case cases[] = {
        {"200 px", {}, 200.0f, 0.8f},
        {"200 px with shift", juce::ModifierKeys::shiftModifier, 200.0f, 0.35f},
        {"200 px with ctrl", juce::ModifierKeys::ctrlModifier, 200.0f, 0.35f},
        {"600 px: the top", {}, 600.0f, 1.0f},
        {"100 px down", {}, -100.0f, 0.05f},
    };

    for (const auto& c : cases)
    {
        // A new editor for each case, so the drag starts at 0.3 again and the event list holds
        // just this gesture.
        GainControlFixture f;
        ASSERT_NE (f.control, nullptr);
        ProcessorEvents events (f.editor.processor, f.editor.processor.parameterIndex (0, gainField));

        const auto from = f.onValueText();
        // Window y grows downwards, so subtracting the distance moves up.
        f.editor.host->drag (from, from - juce::Point<float> (0.0f, c.pixels), 10, c.keys);

        EXPECT_NEAR (f.gain(), c.expected, 1.0e-6f) << c.what;
        EXPECT_EQ (events.events[0], "begin") << c.what;
        EXPECT_EQ (events.events.strings.getLast(), "end") << c.what;
        // The last entry is "end", so the one before it is the value written at the release, as
        // text with four decimals.
        EXPECT_EQ (events.events[events.events.size() - 2], juce::String (c.expected, 4))
            << c.what << ": the release writes the end value once more";
        EXPECT_TRUE (f.editor.base.panelFollowsKnob) << c.what;
    }
}

TEST (EqualizerBandControl, aClickWithoutMovementOpensNoGestureAndAModifierChangeMidDragChangesTheRate)
{
    GainControlFixture f;
    ASSERT_NE (f.control, nullptr);
    ProcessorEvents events (f.editor.processor, f.editor.processor.parameterIndex (0, gainField));

    const auto from = f.onValueText();
    f.editor.host->click (from);
    EXPECT_EQ (events.events.size(), 0);

    f.editor.host->press (from);
    f.editor.host->dragTo (from - juce::Point<float> (0.0f, 100.0f));
    EXPECT_FALSE (f.editor.base.panelFollowsKnob) << "the panel stays put while its control is dragged";
    // The second 100 px run at the shift rate and are added to what the first 100 px gave: 0.3 +
    // 100 / 400 + 100 / 4000 = 0.575. Applying the new rate to the whole way from the press would
    // give 0.3 + 200 / 4000 = 0.35.
    f.editor.host->dragTo (from - juce::Point<float> (0.0f, 200.0f), juce::ModifierKeys::shiftModifier);
    f.editor.host->release (from - juce::Point<float> (0.0f, 200.0f), juce::ModifierKeys::shiftModifier);

    EXPECT_NEAR (f.gain(), 0.3f + 0.25f + 0.025f, 1.0e-6f);
    EXPECT_EQ (events.events.joinIntoString (" ").upToFirstOccurrenceOf (" ", false, false), "begin");
}

TEST (EqualizerBandControl, aDoubleClickOnTheKnobRestoresTheDefaultAndOneOnTheValueOpensTheEntryBox)
{
    // The start has to differ from the default, or the reset could not be seen; the assertion
    // below keeps that true if the default changes.
    GainControlFixture f (0.7f);
    ASSERT_NE (f.control, nullptr);
    auto& knob = f.control->getKnob();
    ASSERT_TRUE (knob.isVisible());
    const float defaultGain = f.editor.processor.parameter (0, gainField).getDefaultValue();
    ASSERT_NE (defaultGain, 0.7f);

    f.editor.host->doubleClick (inEditor (f.editor, knob, knob.getLocalBounds().getCentre()));
    EXPECT_FLOAT_EQ (f.gain(), defaultGain);

    // Back to 0.7, so the entry box has to show the current value and not just the default left by
    // the reset.
    hostWrites (f.editor, 0, gainField, 0.7f);
    const auto text = f.editor.processor.parameter (0, gainField).getCurrentValueAsText();
    f.editor.host->doubleClick (f.onValueText());

    auto& box = f.editor.base.valueEntryBox;
    auto* dialog = box.getDialogContainer().getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (dialog->getTitleText(), "Enter Gain");
    EXPECT_EQ (box.getEditor().getText(), text);
    // The box carries the index of the parameter it was opened for as a property, which tells the
    // base where to write the typed value.
    EXPECT_EQ ((int) box.getProperties()[VantLib::NonModalInputBox::parameterNumberProperty],
               f.editor.processor.parameterIndex (0, gainField));

    // Return is "Done": command 1000 to the base, which writes the typed gain.
    box.getEditor().setText ("6");
    box.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The command travels through the message queue, so the gain is read only after the queue has
    // run.
    ASSERT_TRUE (deliverPendingMessages());
    // Gain runs from -48 to 48 dB, so 6 dB is 54 / 96 = 0.5625.
    EXPECT_NEAR (f.gain(), (6.0f + 48.0f) / 96.0f, 1.0e-6f);
}

TEST (EqualizerBandControl, theLayoutPlacesLabelKnobValueAndLinkByTheControlsSize)
{
    struct Case
    {
        int w, h;
        bool labelShown;
        juce::Rectangle<int> label;
        juce::Justification labelJustification;
        bool knobShown;
        juce::Rectangle<int> knob, value, link;
        float font;
    };

    // The link button sits in the bottom right corner where there is room: at 150 x 40 its origin
    // is (150 - 14, 40 - 14) = (136, 26). Without label and knob the value takes the whole
    // control. Hidden parts still get bounds, and at 80 x 40 the knob counts as visible with a
    // height of 0.
    const Case cases[] = {
        {150,
         40,
         true,
         {0, 0, 90, 20},
         juce::Justification::centredLeft,
         true,
         {85, 10, 55, 30},
         {5, 20, 90, 20},
         {136, 26, 14, 14},
         14.0f},
        {80,
         40,
         true,
         {0, 0, 80, 20},
         juce::Justification::centred,
         true,
         {0, 20, 80, 0},
         {0, 20, 80, 20},
         {60, 20, 20, 20},
         14.0f},
        {150,
         30,
         false,
         {0, 0, 150, 20},
         juce::Justification::centredLeft,
         false,
         {85, 10, 55, 20},
         {0, 0, 150, 30},
         {136, 16, 14, 14},
         14.0f},
        {150,
         15,
         false,
         {0, 0, 150, 20},
         juce::Justification::centredLeft,
         false,
         {85, 10, 55, 5},
         {0, 0, 150, 15},
         {150, 15, 15, 15},
         7.0f},
    };

    GainControlFixture f;
    ASSERT_NE (f.control, nullptr);
    auto& control = *f.control;

    for (const auto& c : cases)
    {
        // One control is resized throughout. JUCE lays out again only when the size changes, and
        // no two neighbouring cases share a size.
        control.setSize (c.w, c.h);
        const auto what = juce::String (c.w) + " x " + juce::String (c.h);

        EXPECT_EQ (control.getNameLabel().isVisible(), c.labelShown) << what;
        EXPECT_EQ (control.getNameLabel().getBounds(), c.label) << what;
        EXPECT_EQ (control.getNameLabel().getJustificationType(), c.labelJustification) << what;
        EXPECT_EQ (control.getKnob().isVisible(), c.knobShown) << what;
        EXPECT_EQ (control.getKnob().getBounds(), c.knob) << what;
        EXPECT_EQ (control.getValueTextArea(), c.value) << what;
        EXPECT_EQ (control.getLinkButton().getBounds(), c.link) << what;
        EXPECT_FLOAT_EQ (control.getValueFontHeight(), c.font) << what;
    }

    EXPECT_EQ (control.getNameLabel().getText(), "Gain");
    // The loop ends at 150 x 15, so the first case's size is restored; the area searched for ink
    // below is that case's value rectangle.
    control.setSize (150, 40);
    const auto picture = takeSnapshot (control, "band control 150 x 40");
    const auto ink = control.getLabelTextColour();
    // Red's brightness is sqrt (0.241) = 0.49: a dark band colour, white ink.
    EXPECT_EQ (ink, juce::Colours::white);
    EXPECT_GT (pixelsOf (picture, ink, {5, 20, 90, 20}, 60), 10) << "the value text";
}

TEST (EqualizerBandControl, theQControlsLinkButtonShowsTheModeAndItsMenuSetsIt)
{
    EqualizerEditor editor;
    configureLikeProduct (editor.base);
    // Set after configureLikeProduct, which turns this button off, and before the panel is built.
    // That is also why the shared fixture isn't used here.
    editor.base.showGainQLinkButton = true;
    editor.processor.setBand (0, standardBell, 1000.0);
    auto* panel = openPanel (editor, 0);
    ASSERT_NE (panel, nullptr);
    auto* q = panel->getFieldControl (qField);
    ASSERT_NE (q, nullptr);

    EXPECT_TRUE (q->getLinkButton().isVisible());
    EXPECT_FALSE (panel->getFieldControl (gainField)->getLinkButton().isVisible()) << "only on Q";
    EXPECT_EQ (q->getLinkButton().getButtonText(), "N");

    juce::StringArray items;

    const auto menu = q->createLinkMenu();

    // An item becomes "id:text", with a star if ticked, so one string comparison covers order,
    // ids, wording and the current mode.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text +
                   (it.getItem().isTicked ? "*" : ""));

    EXPECT_EQ (items.joinIntoString ("|"), "1:no Link*|2:proportional|3:inversely proportional");

    struct Step
    {
        int result;
        int mode;
        const char* text;
    };

    // The steps build on each other: after 2 is chosen, 0 (JUCE's result for a dismissed menu) and
    // 4 (no such item) must leave mode 2 and its "P" in place.
    for (const auto& s :
         {Step{2, 2, "P"}, Step{0, 2, "P"}, Step{4, 2, "P"}, Step{3, 3, "I"}, Step{1, 1, "N"}})
    {
        PanelSlider::gainQLinkChosen (s.result, q);
        EXPECT_EQ (editor.processor.band (0).getParameters().gainQLink, s.mode) << s.result;
        EXPECT_EQ (q->getLinkButton().getButtonText(), s.text) << s.result;
    }

    // The last step left mode 1, so a write of 3 would show.
    PanelSlider::gainQLinkChosen (3, nullptr);
    EXPECT_EQ (editor.processor.band (0).getParameters().gainQLink, 1) << "a control that is gone";

    // A high cut has no gain to link with Q, so the button goes although showGainQLinkButton is
    // still set.
    hostWrites (editor, 0, VantLib::Equalizer::filterTypeField, typeValue (butterworthHighCut));
    EXPECT_FALSE (q->getLinkButton().isVisible()) << "no link without a gain";
}
