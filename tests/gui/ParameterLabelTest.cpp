/*
 * Drives a label that shows and edits one parameter of a processor, using simulated clicks and key
 * presses, and checks the parameter's value, the text on the label and the gesture events that a
 * host would see. The tests build the processor first and then the label, the event recorder and
 * the mouse, so that whatever refers to the processor is destroyed before it. The parameter
 * changes at once, while the label's text can follow by a message, so messages are drained between
 * a change and the reading of its text.
 */
#include "gui/widgets/AudioProcessorParameterLabel.h"

#include "FaderTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::faders;
using namespace tovi::test::widgets;
using namespace VantLib;

namespace
{
/** Opens the label's editor with a click, types the text as the keyboard would and presses
    return. */
void typeInto (AudioProcessorParameterLabel& label, PeerMouse& mouse, const juce::String& text)
{
    // The point is the middle of the 60 x 20 label that the tests set up. A failing ASSERT in this
    // helper leaves just the helper: the calling test runs on, and its own checks then report the
    // missing change.
    mouse.click ({30, 10});
    auto* editor = label.getLabel()->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // With everything selected, the typed characters replace the current text instead of being
    // inserted into it.
    editor->selectAll();

    for (auto character : text)
        editor->keyPressed (juce::KeyPress (character, {}, character));

    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (drainPendingMessages());
}
} // namespace

TEST (ParameterLabel, typedLevelsGoToTheParameterAndTheLabelShowsItsOwnText)
{
    struct Case
    {
        const char* typed;
        float decibels; // minus infinity for silence
        const char* shown;
    };

    const auto silence = -std::numeric_limits<float>::infinity();
    // A comma works as the decimal sign, but with a comma and a point together "-2,5.5" gives -2,
    // not -2.5. Silence is recognised inside other words, and text without a number gives 0 dB.
    const Case cases[] = {
        {"-3,5", -3.5f, "-3.50dB"},        {"-2,5.5", -2.0f, "-2.00dB"}, {"-oo", silence, "-oo dB"},
        {"at -oo now", silence, "-oo dB"}, {"loud", 0.0f, "0.00dB"},     {"12", 12.0f, "12.00dB"},
    };

    for (const auto& c : cases)
    {
        DecibelProcessor processor;
        // The parameter's default is 0 dB, which is also what "loud" has to give. Starting from
        // -60 makes that case a real change instead of a value that was there already.
        processor.wetGain->setValue (DecibelProcessor::valueOf (-60.0));
        AudioProcessorParameterLabel label (processor, DecibelProcessor::wetGainIndex, false);
        label.setSize (60, 20);
        ProcessorEvents events (processor, DecibelProcessor::wetGainIndex);
        PeerMouse mouse (label);

        typeInto (label, mouse, c.typed);

        EXPECT_EQ (processor.wetGain->getDecibels(), c.decibels) << c.typed;
        EXPECT_EQ (label.getText(), c.shown) << c.typed;
        // At least the begin and one value must have arrived. The end is not asked for, because a
        // typed level holds its gesture open for a while.
        ASSERT_GE (events.events.size(), 2) << c.typed;
        EXPECT_EQ (events.events[0], "begin") << c.typed;
    }
}

TEST (ParameterLabel, aTypedLevelIsOneHeldGestureThatEnds)
{
    DecibelProcessor processor;
    AudioProcessorParameterLabel label (processor, DecibelProcessor::wetGainIndex, false);
    label.setSize (60, 20);
    ProcessorEvents events (processor, DecibelProcessor::wetGainIndex);
    PeerMouse mouse (label);

    typeInto (label, mouse, "-6");
    // The end comes from a later message, not from the return key, so the test has to pump
    // messages until it is there before comparing the whole sequence.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return events.events.contains ("end"); }, 60000));
    EXPECT_EQ (events.events,
               juce::StringArray (juce::String ("begin"), juce::String (DecibelProcessor::valueOf (-6.0), 4),
                                  juce::String ("end")));
}

TEST (ParameterLabel, altClickResetsTheParameterInOneGesture)
{
    DecibelProcessor processor;
    processor.wetGain->setValue (DecibelProcessor::valueOf (-12.0));
    AudioProcessorParameterLabel label (processor, DecibelProcessor::wetGainIndex, false);
    label.setSize (60, 20);
    ProcessorEvents events (processor, DecibelProcessor::wetGainIndex);
    PeerMouse mouse (label);

    mouse.click ({30, 10}, alt);

    // Unlike the typed level, the reset has its end recorded as soon as the click returns: no
    // messages are pumped before this check.
    EXPECT_EQ (events.events,
               juce::StringArray (juce::String ("begin"), juce::String (DecibelProcessor::valueOf (0.0), 4),
                                  juce::String ("end")));
    // The alt click must not also count as the plain click that opens the editor.
    EXPECT_EQ (label.getLabel()->getCurrentTextEditor(), nullptr);
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (label.getText(), "0.00dB");
}

TEST (ParameterLabel, theLabelFollowsTheParameterInTheTextColourOfItsSkinId)
{
    SkinStore store;
    DecibelProcessor processor;
    AudioProcessorParameterLabel label (processor, DecibelProcessor::wetGainIndex, false);
    EXPECT_EQ (label.getText(), "0.00dB");

    processor.wetGain->setValueNotifyingHost (DecibelProcessor::valueOf (-24.5));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (label.getText(), "-24.50dB");

    // The label's own colour id is not in the store: black. Pointed at a stored id, it follows it.
    EXPECT_EQ (label.getLabel()->findColour (juce::Label::textColourId), juce::Colours::black);
    setSkinColour (store, "FlatDesign__Foldable_Panel_Text", juce::Colour (0xff123456));
    label.setTextColourId ("FlatDesign__Foldable_Panel_Text");
    EXPECT_EQ (label.getLabel()->findColour (juce::Label::textColourId), juce::Colour (0xff123456));
    setSkinColour (store, "FlatDesign__Foldable_Panel_Text", juce::Colour (0xff654321));
    EXPECT_EQ (label.getLabel()->findColour (juce::Label::textColourId), juce::Colour (0xff654321));
    setSkinColour (store, "FlatDesign__Foldable_Panel_Text", juce::Colours::black);
}

TEST (ParameterLabel, anIndexOutOfRangeShowsNothingAndIgnoresClicksAndText)
{
    DecibelProcessor processor;

    // Index 17 lies beyond the processor's parameters. Both forms of the label have to cope with
    // it.
    for (const bool buttonForm : {false, true})
    {
        AudioProcessorParameterLabel label (processor, 17, buttonForm);
        label.setSize (60, 20);
        PeerMouse mouse (label);

        mouse.click ({30, 10});
        mouse.click ({30, 10}, alt);
        EXPECT_EQ (label.getText(), "");

        if (! buttonForm)
        {
            EXPECT_EQ (label.getLabel()->getCurrentTextEditor(), nullptr);
            // No editor opens here, so the text is set directly with a synchronous notification.
            // This reaches the label's handling of changed text without the keyboard.
            label.getLabel()->setText ("-6", juce::sendNotificationSync);
        }
    }

    EXPECT_EQ (processor.wetGain->getDecibels(), 0.0f);
}

TEST (ParameterLabel, theButtonFormSwitchesATwoStepParameter)
{
    DecibelProcessor processor;
    auto& onOff = processor.addBypassParameter();
    // The parameter is added after construction, so its index is looked up instead of assumed.
    AudioProcessorParameterLabel label (processor, processor.getParameters().indexOf (&onOff), true);
    label.setSize (60, 20);
    PeerMouse mouse (label);

    EXPECT_EQ (label.getText(), "Off");
    mouse.click ({30, 10});
    EXPECT_TRUE (onOff.get());
    // Draining lets the button take in the new value before the second click, which has to switch
    // back from on to off.
    ASSERT_TRUE (drainPendingMessages());
    mouse.click ({30, 10});
    EXPECT_FALSE (onOff.get());
}
