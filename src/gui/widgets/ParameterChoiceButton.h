#pragma once

#include "gui/widgets/ParameterControlAbstract.h"
#include "parameters/AudioParameterChoiceWithChangeBroadcoaster.h"
#include "shared/ScopedButtonListener.h"
#include "shared/ScopedValueListener.h"

namespace VantLib
{
class VantAudioProcessor;

/** A button that shows the current item and steps to the next one on each click, wrapping
    round: the items of a bound choice parameter, or the button's own list, where firstValue
    stands for the first item and the value may be shared with the owner (getValueObject()).
    A click cycles through at most the cycle limit of items; an empty list or a limit of 0 or
    less makes clicks do nothing, and a value outside the list shows no text. A click sets a
    bound parameter as a host-visible edit inside a change gesture the processor holds (see
    HeldParameterEdit).
*/
class ParameterChoiceButton : public ParameterControlAbstract
{
public:
    /** For a parameter: init() binds it. */
    explicit ParameterChoiceButton (const juce::String& name);

    /** On its own list, without a parameter. */
    ParameterChoiceButton (const juce::String& name, const juce::StringArray& items, int firstValue);

    ~ParameterChoiceButton() override;

    /** Shows the button and binds it to the parameter, or to the own list when there is none;
        the parameter and the processor that holds the change gestures of its clicks (null: each
        click is a gesture of its own) must outlive the control. */
    void init (AudioParameterChoiceWithChangeBroadcoaster* parameterToUse,
               VantAudioProcessor* processorToUse = nullptr);

    void setControlBounds (juce::Rectangle<int> area) override;

    void setCycleLimit (int newLimit) noexcept { cycleLimit = newLimit; }

    /** The current item: the choice index, or the own list's value. */
    juce::Value& getValueObject() noexcept { return value; }

    juce::TextButton& getButton() noexcept { return button; }

private:
    void stepToNextItem();
    void followParameter();
    void showOwnItem();
    void applySkinColours();

    juce::TextButton button;
    ScopedChangeListener changeListener{"ParameterChoiceButton"};
    ScopedButtonListener buttonListener;
    ScopedValueListener valueListener;
    juce::Value value{juce::var (-1)};
    juce::StringArray items;
    int cycleLimit = 10000;
    int firstValue = 0;
    AudioParameterChoiceWithChangeBroadcoaster* parameter = nullptr;
    VantAudioProcessor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChoiceButton)
};

} // namespace VantLib
