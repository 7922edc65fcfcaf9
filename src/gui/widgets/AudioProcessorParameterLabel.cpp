/*
 * Shows a parameter's text and lets the user edit it, through a juce::Label or a juce::TextButton
 * of which exactly one is created. Parameter changes arrive as change messages and end in refresh,
 * which rewrites the text. Edits by typing, toggling or menu choice go through setHeld, which
 * opens a held gesture before writing; the reset to default brackets its own gesture. Skin changes
 * lead to applyColours, which concerns the label form only.
 */
#include "gui/widgets/AudioProcessorParameterLabel.h"

namespace VantLib
{

AudioProcessorParameterLabel::AudioProcessorParameterLabel (VantAudioProcessor& processorToUse,
                                                            int indexToUse, bool buttonForm)
    : skinListener ("AudioProcessorParameterLabel")
    , textColour (std::in_place, "AudioProcessorParameterLabelColour", juce::Colours::black)
    , isButtonForm (buttonForm)
    , processor (&processorToUse)
{
    setParameterIndex (indexToUse);
    parameter = processorToUse.getParameters()[indexToUse];
    // A cast from null gives null, so an index out of range needs no extra test here or at the
    // broadcaster cast below.
    quantizedParameter = dynamic_cast<QuantizedAudioProcessorParameter*> (parameter);

    if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (parameter))
        broadcaster->addChangeListener (this);

    if (isButtonForm)
    {
        button = std::make_unique<juce::TextButton>();
        addAndMakeVisible (*button);
        button->addListener (this);
    }
    else
    {
        label = std::make_unique<juce::Label>();
        // The third flag discards the typed text when the editor loses focus, so clicking
        // elsewhere does not set the parameter.
        label->setEditable (true, true, true);
        label->setJustificationType (juce::Justification::centred);
        // Lets clicks fall through to this component, whose mouseDown has to see Alt and prepare
        // the link before an editor opens.
        label->setInterceptsMouseClicks (false, false);
        label->onTextChange = [this] { textEntered(); };
        label->onEditorHide = [this] { label->setInterceptsMouseClicks (false, false); };
        addAndMakeVisible (*label);
    }

    // Comes after the label is made, as applyColours does nothing without one.
    skinListener.addAndInvoke (skinStore->getChangeBroadcaster(), [this] { applyColours(); });
    refresh();
}

AudioProcessorParameterLabel::~AudioProcessorParameterLabel()
{
    // Taken off first, because the callback captures this and uses the label and the colour.
    skinListener.removeAllBroadcasters();

    if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (parameter))
        broadcaster->removeChangeListener (this);

    if (button != nullptr)
        button->removeListener (this);
}

void AudioProcessorParameterLabel::setTextColourId (const juce::Identifier& colourId)
{
    textColour.emplace (colourId, juce::Colours::black);
    applyColours();
}

juce::String AudioProcessorParameterLabel::getText() const
{
    if (label != nullptr)
        return label->getText();

    return button != nullptr ? button->getButtonText() : juce::String();
}

void AudioProcessorParameterLabel::refresh()
{
    if (parameter == nullptr)
        return;

    const auto text = parameter->getText (parameter->getValue(), maximumTextLength);

    if (button != nullptr && button->getButtonText() != text)
        button->setButtonText (text);

    // Without the notification flag, onTextChange would run textEntered and write the shown text,
    // cut to maximumTextLength, back into the parameter.
    if (label != nullptr)
        label->setText (text, juce::dontSendNotification);
}

void AudioProcessorParameterLabel::applyColours()
{
    if (label == nullptr)
        return;

    // Only this colour comes from the skin; the editing colours are fixed as dark text on white.
    label->setColour (juce::Label::textColourId, textColour->getColour());
    label->setColour (juce::TextEditor::highlightColourId, juce::Colours::lightblue);
    label->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    label->setColour (juce::CaretComponent::caretColourId, juce::Colours::black);
    label->setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::black);
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
}

void AudioProcessorParameterLabel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void AudioProcessorParameterLabel::resized()
{
    if (button != nullptr)
        button->setBounds (getLocalBounds());

    if (label != nullptr)
        label->setBounds (getLocalBounds());
}

void AudioProcessorParameterLabel::mouseDown (const juce::MouseEvent& e)
{
    if (label == nullptr || parameter == nullptr)
        return;

    if (e.mods.isAltDown())
    {
        resetToDefault();
        return;
    }

    // Sets the reference that textEntered's link step measures the typed change against.
    if (link != nullptr)
        link->rememberCurrentValues();

    label->showEditor();
    // The open editor is a child of the label and needs the mouse; onEditorHide turns this off
    // again.
    label->setInterceptsMouseClicks (true, true);
}

// Needs a parameter, which mouseDown has already checked.
void AudioProcessorParameterLabel::resetToDefault()
{
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getDefaultValue());
    parameter->endChangeGesture();
}

void AudioProcessorParameterLabel::textEntered()
{
    if (parameter == nullptr)
        return;

    auto text = label->getText();

    // "1,5" becomes "1.5", while "1,234.5" already has a dot and is left alone.
    if (text.contains (",") && ! text.contains ("."))
        text = text.replace (",", ".");

    setHeld (parameter->getValueForText (text));

    if (link != nullptr)
        link->applyValueToParameter();

    // Needed even when the value did not change: no change message may follow, and the typed text
    // would stay.
    refresh();
}

void AudioProcessorParameterLabel::setHeld (float value)
{
    // Asked for before the value is written, so that the host sees the change inside a gesture.
    processor->holdChangeGesture (getParameterIndex(), HeldParameterEdit::heldGestureTicks);
    parameter->setValueNotifyingHost (value);
}

void AudioProcessorParameterLabel::buttonClicked (juce::Button*)
{
    if (parameter == nullptr)
        return;

    const auto steps = parameter->getNumSteps();

    // Two steps toggle around the middle, so 0.5 counts as on and goes to 0. A parameter with more
    // steps that is not quantized ignores the click.
    if (steps == 2)
        setHeld (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
    else if (steps >= 3 && quantizedParameter != nullptr)
        showChoiceMenu();
}

void AudioProcessorParameterLabel::showChoiceMenu()
{
    const auto names = quantizedParameter->getChoiceNames();
    const auto count = names.size();
    // The range 0 to 1 is cut into equal parts, one per choice. With four choices 0.5 gives index
    // 2, and 1.0 would give 4, so it is limited to 3.
    const auto ticked =
        juce::jlimit (0, juce::jmax (0, count - 1), (int) ((float) count * quantizedParameter->getValue()));
    juce::PopupMenu menu;

    // Ids start at 1 because a dismissed menu reports 0. Unnamed choices are left out, but the
    // others keep the id of their own index.
    for (int i = 0; i < count; ++i)
        if (names[i].isNotEmpty())
            menu.addItem (i + 1, names[i], true, i == ticked);

    // The menu answers later, when this component may already have been deleted.
    const juce::Component::SafePointer<AudioProcessorParameterLabel> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [self] (int result)
                        {
                            if (self != nullptr)
                                self->choose (result);
                        });
}

void AudioProcessorParameterLabel::choose (int menuResult)
{
    const auto count = quantizedParameter->getNumChoices();

    if (menuResult < 1 || count < 1)
        return;

    // The first and last choices map to the exact ends, the others to the middle of their part.
    // With four choices, id 2 gives 1.5 / 4 = 0.375, which showChoiceMenu reads back as index 1.
    if (menuResult == 1)
        setHeld (0.0f);
    else if (menuResult >= count)
        setHeld (1.0f);
    else
        setHeld (juce::jlimit (0.0f, 1.0f, ((float) menuResult - 1.0f + 0.5f) / (float) count));
}

} // namespace VantLib
