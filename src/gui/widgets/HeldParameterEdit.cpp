/*
 * Sets a parameter and notifies its listeners inside a change gesture, which the processor holds
 * for its own parameters and which otherwise closes here.
 */
#include "gui/widgets/HeldParameterEdit.h"

#include "framework/VantAudioProcessor.h"

namespace VantLib::HeldParameterEdit
{

void write (juce::AudioProcessorParameter& parameter, VantAudioProcessor* processor, float normalisedValue)
{
    const auto index = parameter.getParameterIndex();
    // An index outside the list, such as -1, yields null and so counts as not held.
    const auto held = processor != nullptr && processor->getParameters()[index] == &parameter;

    if (held)
        processor->holdChangeGesture (index, heldGestureTicks);
    else
        parameter.beginChangeGesture();

    parameter.setValue (normalisedValue);
    parameter.sendValueChangedMessageToListeners (normalisedValue);

    if (! held)
        parameter.endChangeGesture();
}

} // namespace VantLib::HeldParameterEdit
