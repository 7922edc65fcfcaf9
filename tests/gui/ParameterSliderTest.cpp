/*
 * Checks a control that joins a name label, a knob and a text box and connects them to a parameter
 * of some type, or to none. Mouse and keyboard input goes through a desktop window to the control,
 * and the results are read from the parameter, its gesture events, the slider and the labels.
 * Whole numbers and choices use their own values on the slider, while the plain float parameter is
 * shown as 0 to 1, so the same setting has two numbers there. Changes from the parameter's side
 * reach the knob by message and need draining first.
 */
#include "gui/widgets/ParameterSlider.h"

#include "WidgetTestSupport.h"

#include "core/FrequencyText.h"
#include "parameters/AudioProcessorParameterDB.h"
#include "skins/SkinColourIds.h"

#include "support/TestProcessor.h"

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;
namespace Ids = VantLib::SkinColourIds;

namespace
{
// A slider control of 100 x 200: the name label on top (20), the knob below, the text box at the
// bottom (20).
constexpr int controlWidth = 100, controlHeight = 200;

// The slider offers no access to its text box, so this takes the first label among its children.
// It returns a reference and cannot report a miss by null, hence the exception, which the test
// framework counts as a failure.
juce::Label& textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;

    throw std::runtime_error ("the slider has no text box");
}

/** The control's position of a point of its knob area. */
juce::Point<float> knobPoint (ParameterSlider& control, float y)
{
    // The slider's centre is the horizontal middle of the knob. The y stays in the control's
    // coordinates, where the knob lies between 20 and 180.
    return {control.getSlider().getBounds().toFloat().getCentreX(), y};
}

/** Types into a label's open editor as the keyboard would, then presses return. */
void typeIntoEditor (juce::Label& label, const juce::String& text)
{
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    // Nothing is selected here: this relies on a label opening its editor with the whole text
    // selected, so that the first character replaces it.
    for (auto character : text)
        editor->keyPressed (juce::KeyPress (character, {}, character));

    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (drainPendingMessages());
}

AudioParameterFloatWithChangeBroadcoaster makeFloat (float defaultValue = 0.0f)
{
    // The braces build the parameter directly in the caller's variable, so it is neither copied
    // nor moved. Its range of 0 to 10 in steps of 0.5 makes 7.5 a normalised 0.75.
    return {juce::ParameterID ("TIME", 1), "Time", juce::NormalisableRange<float> (0.0f, 10.0f, 0.5f),
            defaultValue};
}
} // namespace

TEST (ParameterSlider, aWholeNumberParameterTurnsInStepsOfOneAndADoubleClickRestoresItsDefault)
{
    SkinStore store;
    AudioParameterIntWithChangeBroadcoaster parameter (juce::ParameterID ("ORDER", 1), "Order", 1, 8, 1);
    ParameterSlider control (&parameter, false);
    control.setSize (controlWidth, controlHeight);
    auto& slider = control.getSlider();

    // The slider carries the parameter's own numbers here, not 0 to 1.
    EXPECT_EQ (slider.getMinimum(), 1.0);
    EXPECT_EQ (slider.getMaximum(), 8.0);
    EXPECT_EQ (slider.getInterval(), 1.0);

    // The host's side works with normalised values: 5 in the range 1 to 8 is 4 / 7.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (5.0f));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (slider.getValue(), 5.0);
    EXPECT_EQ (textBoxOf (slider).getText(), "5");

    DesktopHost host (control);
    host.doubleClick (knobPoint (control, 80.0f));

    // The default is 1, which is also the lower end of the range.
    EXPECT_EQ (parameter.get(), 1);
    EXPECT_EQ (slider.getValue(), 1.0);
}

TEST (ParameterSlider, aFloatParameterSnapsToItsIntervalAndTheKnobJumpsThere)
{
    SkinStore store;
    auto parameter = makeFloat();
    ParameterEvents events (parameter);
    ParameterSlider control (&parameter, false);
    control.setSize (controlWidth, controlHeight);

    // 250 pixels of vertical drag turn the knob from one end to the other: 82.5 make 0.33 of
    // the range, 3.3.
    DesktopHost host (control);
    // Upwards is a smaller y, so subtracting turns the knob up.
    host.drag (knobPoint (control, 150.0f), knobPoint (control, 150.0f - 82.5f));

    // 3.3 lies between the steps 3.0 and 3.5 and is nearer to the latter.
    EXPECT_FLOAT_EQ (parameter.get(), 3.5f);
    // The slider shows the snapped value too, in its own scale of 0 to 1: 3.5 of 10 is 0.35. It
    // must not stay at the 0.33 that the mouse asked for.
    EXPECT_NEAR (control.getSlider().getValue(), 0.35, 1.0e-6);
    EXPECT_EQ (events.countOf ("begin"), 1) << "the drag is one gesture";
    EXPECT_EQ (events.countOf ("end"), 1);
    // Values may arrive in any number between the two, so the order is checked at the ends:
    // nothing is sent before the begin or after the end.
    EXPECT_EQ (events.events[0], "begin");
    EXPECT_EQ (events.events[events.events.size() - 1], "end");
}

TEST (ParameterSlider, anInvertedSliderRunsBackwards)
{
    SkinStore store;

    for (const auto inverted : {false, true})
    {
        SCOPED_TRACE (inverted ? "inverted" : "upright");
        auto parameter = makeFloat (5.0f);
        ParameterSlider control (&parameter, inverted);
        control.setSize (controlWidth, controlHeight);

        DesktopHost host (control);
        // The same upward drag is used for both directions. It covers 50 of 250 pixels, so from 5
        // the parameter moves by 2, to 7 when upright and to 3 when inverted.
        host.drag (knobPoint (control, 150.0f), knobPoint (control, 150.0f - 50.0f));

        // A fifth of the range up, or down.
        EXPECT_FLOAT_EQ (parameter.get(), inverted ? 3.0f : 7.0f);
    }
}

TEST (ParameterSlider, aChoiceRunsOverItsItemsAndShowsTheirTexts)
{
    SkinStore store;
    juce::StringArray notes;

    for (int i = 0; i < 12; ++i)
        notes.add ("Note " + juce::String (i + 1));

    AudioParameterChoiceWithChangeBroadcoaster parameter (juce::ParameterID ("NOTE", 1), "Note", notes, 3);
    ParameterSlider control (&parameter, false);
    control.setSize (controlWidth, controlHeight);
    auto& slider = control.getSlider();

    // The slider's values are item indices counting from 0, while the texts count from 1: the
    // default index 3 shows "Note 4".
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 11.0);
    EXPECT_EQ (slider.getInterval(), 1.0);
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 3.0);
    EXPECT_EQ (textBoxOf (slider).getText(), "Note 4");

    // A typed item name chooses that item.
    DesktopHost host (control);
    // The text box's bounds are relative to the slider, so the slider's position is added to get a
    // point in the control.
    host.click (textBoxOf (slider).getBounds().getCentre().toFloat() + slider.getPosition().toFloat());
    typeIntoEditor (textBoxOf (slider), "Note 10");

    // "Note 1" is the beginning of "Note 10", so this also shows that the whole name is compared:
    // a match on the beginning would have given index 0.
    EXPECT_EQ (parameter.getIndex(), 9);
    EXPECT_EQ (textBoxOf (slider).getText(), "Note 10");
}

TEST (ParameterSlider, theTextBoxShowsTheParametersTextWithItsUnitOnce)
{
    SkinStore store;
    AudioProcessorParameterDB level ("Level", -48.0, 12.0, -24.0);
    AudioProcessorParameterDB silence ("Silence", -48.0, 12.0, -48.0);
    AudioParameterFloatWithChangeBroadcoaster time (juce::ParameterID ("TIME", 1), "Time",
                                                    juce::NormalisableRange<float> (0.0f, 10.0f, 0.5f), 2.5f,
                                                    juce::AudioParameterFloatAttributes().withLabel ("ms"));

    // The decibel parameter's text contains its unit already, while the time has it as a separate
    // label. Both must show it exactly once. The second level sits at the bottom of its range,
    // which reads as silence.
    const std::pair<juce::AudioProcessorParameter*, const char*> cases[] = {
        {&level, "-24.00dB"},
        {&silence, "-oo dB"},
        {&time, "2.5ms"},
    };

    for (const auto& [parameter, expected] : cases)
    {
        ParameterSlider control (parameter, false);
        control.setSize (controlWidth, controlHeight);
        EXPECT_EQ (textBoxOf (control.getSlider()).getText(), expected);
    }
}

TEST (ParameterSlider, withoutAParameterItShowsItsOwnTextOrJucesNumber)
{
    SkinStore store;

    ParameterSlider withText ("Frequency", false);
    // The function is set before the range and the value, so that the text made for 1500 already
    // goes through it.
    withText.valueToText = [] (double value) { return frequencyToText (value); };
    withText.getSlider().setRange (20.0, 20000.0);
    withText.getSlider().setValue (1500.0);
    EXPECT_EQ (textBoxOf (withText.getSlider()).getText(), "1.50kHz");

    ParameterSlider plain ("Amount", false);
    plain.getSlider().setRange (0.0, 10.0, 0.25);
    plain.getSlider().setValue (2.5);
    // Without a text function the number of decimals follows from the interval: 0.25 needs two, so
    // 2.5 is written as "2.50".
    EXPECT_EQ (textBoxOf (plain.getSlider()).getText(), "2.50");
}

TEST (ParameterSlider, hoveringShowsTheEditableValueForThreeSecondsAfterTheLastMove)
{
    SkinStore store;
    auto parameter = makeFloat (2.5f);
    ParameterSlider control (&parameter, false);
    control.valueOnHover = true;
    control.setSize (controlWidth, controlHeight);
    auto& label = control.getNameLabel();

    DesktopHost host (control);
    // The pointer is over the knob, not over the label, and the label still switches to the value.
    host.move (knobPoint (control, 100.0f));

    ASSERT_TRUE (control.isShowingValue());
    EXPECT_EQ (label.getText(), parameter.getText (parameter.getValue(), 0));
    EXPECT_TRUE (label.isEditableOnSingleClick());

    // The time is taken before the move, so the measured span can be longer than the real one but
    // not shorter. The check below allows another 100 ms for the timer.
    const auto lastMove = juce::Time::getMillisecondCounterHiRes();
    host.move (knobPoint (control, 101.0f));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! control.isShowingValue(); }, 10000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastMove, ParameterSlider::valueDisplayMs - 100.0);
    // When the time is over the name returns and the label can no longer be edited, so a later
    // click cannot type over the name.
    EXPECT_EQ (label.getText(), "Time");
    EXPECT_FALSE (label.isEditableOnSingleClick());
}

TEST (ParameterSlider, aValueTypedIntoTheNameLabelIsOneGesture)
{
    SkinStore store;
    auto parameter = makeFloat (2.5f);
    ParameterEvents events (parameter);
    ParameterSlider control (&parameter, false);
    control.valueOnHover = true;
    control.setSize (controlWidth, controlHeight);
    auto& label = control.getNameLabel();

    DesktopHost host (control);
    // Moving onto the label is what makes it show the editable value; the click then opens the
    // editor on that value.
    host.click (label.getBounds().getCentre().toFloat());
    ASSERT_TRUE (label.isBeingEdited());

    typeIntoEditor (label, "7.5");

    EXPECT_FLOAT_EQ (parameter.get(), 7.5f);
    // 7.5 of 10 is 0.7500. The typed value is set once and the gesture is closed straight away, in
    // contrast to a drag with its series of values.
    EXPECT_EQ (events.events, juce::StringArray ({"begin", "0.7500", "end"}));
    // The label goes on showing the value after the edit, in the parameter's wording and not as it
    // was typed.
    EXPECT_EQ (label.getText(), parameter.getText (parameter.getValue(), 0));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_NEAR (control.getSlider().getValue(), 0.75, 1.0e-6) << "the knob follows";
}

TEST (ParameterSlider, unreadableTypedTextSetsWhatTheParameterMakesOfItAndShowsItsOwnText)
{
    SkinStore store;

    // If the parameter reads the text as 0, the start at 4 gives a change and the start at 0 gives
    // none. In the second case no change of value would refresh the label, yet the typed text
    // still has to go.
    for (const auto start : {4.0f, 0.0f})
    {
        SCOPED_TRACE (start);
        auto parameter = makeFloat (start);
        ParameterSlider control (&parameter, false);
        control.valueOnHover = true;
        control.setSize (controlWidth, controlHeight);
        auto& label = control.getNameLabel();

        DesktopHost host (control);
        host.click (label.getBounds().getCentre().toFloat());
        typeIntoEditor (label, "abc");

        // The expected value is asked from the parameter itself, so the test does not fix what
        // unreadable text means.
        EXPECT_EQ (parameter.getValue(), parameter.getValueForText ("abc"));
        EXPECT_EQ (label.getText(), parameter.getText (parameter.getValue(), 0));
        EXPECT_NE (label.getText(), "abc");
    }
}

TEST (ParameterSlider, theDecibelParameterNeverShowsTheHoverValue)
{
    SkinStore store;
    AudioProcessorParameterDB level ("Level", -48.0, 12.0, 0.0);
    ParameterSlider control (&level, false);
    // The option is switched on here as in the tests above, but a decibel parameter overrules it:
    // the label keeps the name and stays closed to editing.
    control.valueOnHover = true;
    control.setSize (controlWidth, controlHeight);

    DesktopHost host (control);
    host.move (knobPoint (control, 100.0f));

    EXPECT_FALSE (control.isShowingValue());
    EXPECT_EQ (control.getNameLabel().getText(), "Level");
    EXPECT_FALSE (control.getNameLabel().isEditableOnSingleClick());
}

TEST (ParameterSlider, aLinkedSliderMovesItsPartner)
{
    SkinStore store;
    TestProcessor processor;
    juce::AudioProcessorParameter& gain = *processor.gain;
    juce::AudioProcessorParameter& mix = *processor.mix;
    gain.setValue (0.5f);
    mix.setValue (0.5f);
    // The link is declared before the control, which gets a pointer to it, so it lives longer than
    // the control.
    AudioProcessorParameterLink link (processor, processor.gain, processor.mix);
    link.setLinkedValue (AudioProcessorParameterLink::oppositeDirection);

    ParameterSlider control (processor.mix, false);
    control.setLink (&link);
    control.setSize (controlWidth, controlHeight);

    DesktopHost host (control);
    // 25 of 250 pixels are a step of 0.1: the dragged mix goes up to 0.6 and gain mirrors it down
    // to 0.4.
    host.drag (knobPoint (control, 150.0f), knobPoint (control, 150.0f - 25.0f));

    EXPECT_NEAR (mix.getValue(), 0.6f, 1.0e-4f);
    EXPECT_NEAR (gain.getValue(), 0.4f, 1.0e-4f);
}

TEST (ParameterSlider, paintsItsKnobAndTextInTheSkinsColours)
{
    SkinStore store;
    auto parameter = makeFloat (5.0f);
    ParameterSlider control (&parameter, false);
    control.setSize (controlWidth, controlHeight);

    // The two areas are kept apart because the colours are counted separately: the text box fills
    // the lowest 20 pixels of the slider and the knob has the rest.
    const auto knobArea = control.getSlider().getBounds().withTrimmedBottom (20);
    const auto textArea = control.getSlider().getBounds().removeFromBottom (20);
    const auto thumb = store->getColour (Ids::FlatDesign__Slider_Thumb, {}, false);

    const auto before = takeSnapshot (control, "standard skin");
    EXPECT_GT (pixelsOf (before, thumb, knobArea), 10);

    const auto newThumb = juce::Colour (0xff00c000), newText = juce::Colour (0xffd00000);
    // The control is not built again after this. The second picture shows whether it takes up new
    // skin colours while it exists.
    setSkinColour (store, Ids::FlatDesign__Slider_Thumb, newThumb);
    setSkinColour (store, Ids::FlatDesign__Foldable_Panel_Text, newText);

    const auto after = takeSnapshot (control, "changed skin");
    EXPECT_EQ (pixelsOf (after, thumb, knobArea), 0);
    EXPECT_GT (pixelsOf (after, newThumb, knobArea), 10);
    EXPECT_GT (pixelsOf (after, newText, textArea, 60), 0) << "the value text";
    // The new text colour must be absent from the first picture, or finding it in the second would
    // prove nothing.
    EXPECT_EQ (pixelsOf (before, newText, textArea, 60), 0);
}

TEST (ParameterSlider, anEmptyControlPaintsNothingAndLetsTheMouseThrough)
{
    SkinStore store;

    // The presses are counted on a component behind the control. A parent does not receive clicks
    // that land on a child, so a press counted here means that the control did not take it.
    struct Backdrop : public juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    } backdrop;

    // The cast selects the constructor for a parameter, not the one for a name. The control is
    // declared after its parent and is destroyed first; adding it does not hand over ownership.
    ParameterSlider control (static_cast<juce::AudioProcessorParameter*> (nullptr), false);
    backdrop.setSize (controlWidth, controlHeight);
    backdrop.addAndMakeVisible (control);
    control.setBounds (backdrop.getLocalBounds());

    EXPECT_TRUE (isTransparent (takeSnapshot (control, "empty")));

    DesktopHost host (backdrop);
    // This is the middle of the control, where a knob would be if there were a parameter.
    host.click ({50.0f, 100.0f});
    EXPECT_EQ (backdrop.presses, 1);
}
