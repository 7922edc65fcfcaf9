/*
 * Steps through a list of items on each click, along one of two paths chosen in init(). With a
 * parameter, the click writes only to the parameter, and followParameter() then updates the value
 * and the text; without one, the click changes the value, whose listener updates the text.
 */
#include "gui/widgets/ParameterChoiceButton.h"

#include "gui/widgets/ControlSkinColours.h"
#include "gui/widgets/HeldParameterEdit.h"

namespace VantLib
{
namespace
{
/** value modulo count in 0 ... count - 1, also for a negative value. */
int wrapIntoCount (int value, int count)
{
    // The remainder takes the sign of the left operand in C++: -2 % 5 is -2, which becomes 3.
    const auto remainder = value % count;
    return remainder < 0 ? remainder + count : remainder;
}
} // namespace

ParameterChoiceButton::ParameterChoiceButton (const juce::String& name)
    : ParameterControlAbstract (name)
{
}

ParameterChoiceButton::ParameterChoiceButton (const juce::String& name, const juce::StringArray& ownItems,
                                              int firstValueToUse)
    : ParameterControlAbstract (name)
    , items (ownItems)
    , firstValue (firstValueToUse)
{
    init (nullptr);
}

ParameterChoiceButton::~ParameterChoiceButton()
{
    changeListener.removeAllBroadcasters();
    buttonListener.removeAll();
    valueListener.removeAll();
}

void ParameterChoiceButton::init (AudioParameterChoiceWithChangeBroadcoaster* parameterToUse,
                                  VantAudioProcessor* processorToUse)
{
    parameter = parameterToUse;
    processor = processorToUse;
    addAndMakeVisible (button);
    buttonListener.add (&button, [this] { stepToNextItem(); });

    if (parameter != nullptr)
        changeListener.addAndInvoke (*parameter, [this] { followParameter(); });
    else
        valueListener.addListener (&value, [this] { showOwnItem(); });

    changeListener.addAndInvoke (skinStore->getChangeBroadcaster(), [this] { applySkinColours(); });
    resized();
}

void ParameterChoiceButton::setControlBounds (juce::Rectangle<int> area)
{
    button.setBounds (squareControl ? centredSquareIn (area) : area);
}

void ParameterChoiceButton::stepToNextItem()
{
    // A limit of 3 on 8 items keeps clicks among the first three; from index 7, set by other
    // means, a click leads to 8 % 3 = 2.
    const auto itemCount =
        juce::jmin (parameter != nullptr ? parameter->getNumSteps() : items.size(), cycleLimit);

    if (itemCount <= 0)
        return;

    const int current = value.getValue();

    if (parameter == nullptr)
    {
        // Wrapping is done on the offset from firstValue: with firstValue 1 and 3 items, value 3
        // gives 1 + (3 - 1 + 1) % 3 = 1.
        value = firstValue + wrapIntoCount (current - firstValue + 1, itemCount);
        return;
    }

    const auto next = wrapIntoCount (current + 1, itemCount);

    // With a single item the next one is the current one, and no change gesture is opened for it.
    if (next == parameter->getIndex())
        return;

    HeldParameterEdit::write (*parameter, processor, parameter->convertTo0to1 ((float) next));
}

void ParameterChoiceButton::followParameter()
{
    const auto index = parameter->getIndex();

    if ((int) value.getValue() != index)
        value = index;

    button.setButtonText (parameter->choices[index]);
}

void ParameterChoiceButton::showOwnItem()
{
    button.setButtonText (items[(int) value.getValue() - firstValue]);
}

void ParameterChoiceButton::applySkinColours()
{
    applyControlSkinColours (*skinStore, button);
}

} // namespace VantLib
