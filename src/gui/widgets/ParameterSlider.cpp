/*
 * Keeps a rotary knob and a host parameter in step, in both directions. init() builds the inner
 * slider, gives it a range and subscribes to the parameter and the skin; it can be called again to
 * bind another parameter. User changes arrive in sliderValueChanged() and go out through
 * setParameter(), while parameter changes come back through followParameter() without
 * notification, so the two do not chase each other. The typed pointers are casts of the one
 * parameter pointer and decide whether the slider counts indices, whole numbers or normalised
 * values. A timer restarted by pointer moves ends the value display in the name label.
 */
#include "gui/widgets/ParameterSlider.h"

#include "gui/widgets/SliderExtension.h"

namespace VantLib
{
namespace
{
juce::String nameOf (const juce::AudioProcessorParameter* parameter)
{
    return parameter != nullptr ? parameter->getName (1024) : juce::String();
}
} // namespace

//==============================================================================
class ParameterSlider::PSliderIntern : public juce::Slider, public SliderExtension
{
public:
    PSliderIntern (ParameterSlider& ownerToUse, bool isInverted)
        : inverted (isInverted)
        , owner (ownerToUse)
    {
    }

    // Must return the unit the slider runs over: an index, a whole number or a normalised value.
    // The owner's own function wins over the parameter's reading; for whole numbers, text without
    // a leading number reads as 0.
    double getValueFromText (const juce::String& text) override
    {
        if (owner.textToValue != nullptr)
            return owner.textToValue (text);

        if (owner.intParameter != nullptr)
            return text.getIntValue();

        // The slider runs over the item indices, the parameter's text reading gives 0 ... 1.
        if (auto* choice = owner.choiceParameter)
            return juce::roundToInt (choice->convertFrom0to1 (choice->getValueForText (text)));

        if (owner.parameter != nullptr)
            return owner.parameter->getValueForText (text);

        return juce::Slider::getValueFromText (text);
    }

    // Mirrors the order of getValueFromText(). The unit is added only where the parameter's text
    // lacks it: with the unit "dB", "-6 dB" stays as it is and "-6" becomes "-6dB".
    juce::String getTextFromValue (double value) override
    {
        if (owner.valueToText != nullptr)
            return owner.valueToText (value);

        if (owner.choiceParameter != nullptr)
            return owner.choiceParameter->choices[(int) value];

        if (owner.intParameter != nullptr)
            return juce::String ((int) value);

        if (auto* parameter = owner.parameter)
        {
            const auto text = parameter->getText ((float) value, 50);
            const auto unit = parameter->getLabel();
            return text.endsWith (unit) ? text : text + unit;
        }

        return juce::Slider::getTextFromValue (value);
    }

    // This and valueToProportionOfLength() must stay inverses of each other, or the knob would be
    // drawn away from where a drag puts it. Inverted, a proportion of 0.25 reads the value at
    // 0.75, and that value maps back to 1 - 0.75 = 0.25.
    double proportionOfLengthToValue (double proportion) override
    {
        return juce::Slider::proportionOfLengthToValue (inverted ? 1.0 - proportion : proportion);
    }

    double valueToProportionOfLength (double value) override
    {
        const auto proportion = juce::Slider::valueToProportionOfLength (value);
        return inverted ? 1.0 - proportion : proportion;
    }

    const bool inverted;
    ParameterSlider& owner;
};

//==============================================================================
ParameterSlider::ParameterSlider (const juce::String& name, bool inverted)
    : ParameterControlAbstract (name)
{
    init (nullptr, inverted);
}

ParameterSlider::ParameterSlider (juce::AudioProcessorParameter* parameterToUse, bool inverted)
    : ParameterControlAbstract (nameOf (parameterToUse))
{
    init (parameterToUse, inverted);

    if (parameterToUse == nullptr)
    {
        slider->setVisible (false);
        setInterceptsMouseClicks (false, false);
    }
}

ParameterSlider::~ParameterSlider()
{
    // Callbacks capture this and use the slider, so they are cut off before the members go.
    sliderListener.removeAllBroadcasters();
    detachInnerSlider();
    hoverTimer.stopTimer();
}

juce::Slider& ParameterSlider::getSlider() noexcept
{
    return *slider;
}

void ParameterSlider::init (juce::AudioProcessorParameter* parameterToUse, bool inverted)
{
    // Drops the parameter and the skin subscription of an earlier call, since both sit in
    // sliderListener and their callbacks would otherwise be registered twice.
    sliderListener.removeAllBroadcasters();
    detachInnerSlider();

    parameter = parameterToUse;
    choiceParameter = dynamic_cast<AudioParameterChoiceWithChangeBroadcoaster*> (parameter);
    floatParameter = dynamic_cast<AudioParameterFloatWithChangeBroadcoaster*> (parameter);
    intParameter = dynamic_cast<AudioParameterIntWithChangeBroadcoaster*> (parameter);

    hoverTimer.callback = [this] { hideValueLabel(); };

    slider = std::make_unique<PSliderIntern> (*this, inverted);
    // Sets up velocity dragging without switching it on; holding any one of these modifier keys
    // during a drag swaps the mode.
    slider->setVelocityModeParameters (
        1.0, 1, 0.0, true,
        (juce::ModifierKeys::Flags) (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                                     juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier));
    // The slider and the label cover the control and take the mouse events themselves; listening
    // to them, nested children included, lets mouseMove() and mouseEnter() see the pointer there
    // too.
    slider->addMouseListener (this, true);
    nameLabel.addMouseListener (this, true);

    if (parameter != nullptr)
    {
        // The range comes before the first value, because setValue() limits a value to the range
        // in force.
        setRangeFromParameter();

        // A parameter that does not broadcast is at least shown where it stands.
        if (auto* broadcaster = dynamic_cast<juce::ChangeBroadcaster*> (parameter))
            sliderListener.addAndInvoke (broadcaster, [this] { followParameter(); });
        else
            followParameter();
    }

    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 150, 20);
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentWhite);
    // Added once range and value are in place, so that only later changes reach
    // sliderValueChanged().
    slider->addListener (this);
    addAndMakeVisible (*slider);

    sliderListener.addAndInvoke (skinStore->getChangeBroadcaster(), [this] { applySkinColours(); });
    // A replacement slider has no bounds yet; the base's resized() passes them on through
    // setControlBounds().
    resized();
}

// Needs a non-null parameter and a fresh slider. A choice of five items gives 0 ... 4 in steps of
// 1 with the default index as reset value; a parameter that is neither choice nor whole number
// keeps 0 ... 1 with interval 0, meaning no steps.
void ParameterSlider::setRangeFromParameter()
{
    double minimum = 0.0, maximum = 1.0, interval = 0.0, resetValue = parameter->getDefaultValue();

    if (choiceParameter != nullptr)
    {
        maximum = choiceParameter->getNumSteps() - 1;
        interval = 1.0;
        resetValue = choiceParameter->getDefaultIndex();
    }
    else if (intParameter != nullptr)
    {
        const auto range = intParameter->getRange();
        minimum = range.getStart();
        maximum = juce::jmax (range.getStart(), range.getEnd());
        interval = 1.0;
        resetValue = intParameter->getDefaultInt();
    }

    // A list of one item (or none) leaves nothing to turn: the knob stays where it is.
    if (maximum <= minimum)
    {
        // The slider needs a range that is not empty: one item gives 0 ... 0, widened to 0 ... 1
        // and disabled. The next init() makes a new slider, which starts enabled.
        maximum = minimum + 1.0;
        slider->setEnabled (false);
    }

    slider->setRange (minimum, maximum, interval);
    slider->setDoubleClickReturnValue (true, resetValue);
}

void ParameterSlider::setControlBounds (juce::Rectangle<int> area)
{
    if (slider != nullptr)
        slider->setBounds (area);
}

void ParameterSlider::mouseMove (const juce::MouseEvent&)
{
    if (valueOnHover)
        showValueLabel();
}

void ParameterSlider::mouseEnter (const juce::MouseEvent&)
{
    if (valueOnHover)
        showValueLabel();
}

// The attachment is made once per display, while the timer is restarted by every call, so moving
// the pointer extends the display without rebuilding it.
void ParameterSlider::showValueLabel()
{
    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ranged != nullptr && valueLabelAttachment == nullptr)
    {
        nameLabel.setEditable (true, false, false);
        valueLabelAttachment = std::make_unique<LabelAttachement> (*ranged, nameLabel);
    }

    hoverTimer.startTimer (valueDisplayMs);
}

void ParameterSlider::hideValueLabel()
{
    // Leaving before stopTimer() keeps the timer running during an edit, so a later tick can still
    // bring the name back.
    if (nameLabel.isBeingEdited())
        return;

    // The attachment is released before the name is written, so that the label no longer stands
    // for the parameter when its text changes.
    valueLabelAttachment.reset();
    nameLabel.setEditable (false, false, false);
    nameLabel.setText (controlName, juce::dontSendNotification);
    hoverTimer.stopTimer();
}

// Needs a non-null parameter. Without dontSendNotification each host change would come back
// through sliderValueChanged() as a new edit.
void ParameterSlider::followParameter()
{
    if (choiceParameter != nullptr)
        slider->setValue (choiceParameter->getIndex(), juce::dontSendNotification);
    else if (intParameter != nullptr)
        slider->setValue (intParameter->get(), juce::dontSendNotification);
    else
        slider->setValue (parameter->getValue(), juce::dontSendNotification);
}

void ParameterSlider::sliderValueChanged (juce::Slider*)
{
    if (choiceParameter != nullptr || intParameter != nullptr)
    {
        const auto chosen = (int) slider->getValue();
        const auto current = choiceParameter != nullptr ? choiceParameter->getIndex() : intParameter->get();
        const auto& range = choiceParameter != nullptr ? choiceParameter->getNormalisableRange()
                                                       : intParameter->getNormalisableRange();

        // Skips the write when the whole number has not changed. Index 3 of five items goes out as
        // 3 / 4 = 0.75.
        if (chosen != current)
            setParameter (range.convertTo0to1 ((float) chosen));
    }
    else if (floatParameter != nullptr)
    {
        // Snapping happens in real units, then the result is normalised again. In a linear range 0
        // ... 10 with step 1, a slider value of 0.34 becomes 3.4, snaps to 3 and returns as 0.3,
        // which both parameter and knob receive.
        const auto& range = floatParameter->getNormalisableRange();
        const auto legal =
            range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 ((float) slider->getValue())));

        setParameter (legal);
        slider->setValue (legal, juce::dontSendNotification);
    }
    else if (parameter != nullptr)
    {
        setParameter ((float) slider->getValue());
    }

    // Runs after the parameter has its new value, and also when the branch above had nothing to
    // write.
    if (link != nullptr)
        link->applyValueToParameter();
}

void ParameterSlider::sliderDragStarted (juce::Slider*)
{
    if (parameter != nullptr)
        parameter->beginChangeGesture();

    // Taken at the start of the drag, before its value changes reach applyValueToParameter().
    if (link != nullptr)
        link->rememberCurrentValues();
}

void ParameterSlider::sliderDragEnded (juce::Slider*)
{
    if (parameter != nullptr)
        parameter->endChangeGesture();
}

// setValue() alone does not tell the host; the second call informs the listeners. Callers make
// sure that parameter is not null and pass a value in 0 ... 1.
void ParameterSlider::setParameter (float normalisedValue)
{
    parameter->setValue (normalisedValue);
    parameter->sendValueChangedMessageToListeners (normalisedValue);
}

void ParameterSlider::applySkinColours()
{
    slider->setColour (juce::Slider::textBoxTextColourId, textColour.getColour());
    slider->setColour (juce::Slider::textBoxHighlightColourId, selectionColour.getColour());
    // Alpha 0 keeps the text box see-through whatever colour the skin gives.
    slider->setColour (juce::Slider::textBoxBackgroundColourId,
                       backgroundColour.getColour().withAlpha (0.0f));
    slider->setColour (juce::Slider::thumbColourId, thumbColour.getColour());
    slider->setColour (juce::Slider::trackColourId, trackColour.getColour());
}

// Also run by the first init(), when there is no slider yet. Taking the listener off the label
// keeps a repeated init() from registering it twice.
void ParameterSlider::detachInnerSlider()
{
    nameLabel.removeMouseListener (this);

    if (slider != nullptr)
    {
        slider->removeListener (this);
        slider->removeMouseListener (this);
    }
}

} // namespace VantLib
