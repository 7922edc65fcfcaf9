/*
 * Looks parameters up by identifier and ties buttons to switch-off parameters, whose sense is
 * inverted: a low value shows as a lit button. indexOf and findSwitch both build on find, so they
 * share its matching rule.
 */
#include "editor/EditorParameters.h"

namespace EditorParameters
{

juce::AudioProcessorParameterWithID* find (juce::AudioProcessor& processor, const juce::String& id)
{
    // Parameters without an identifier are passed over, and the first match wins.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            withId != nullptr && withId->paramID == id)
            return withId;

    return nullptr;
}

int indexOf (juce::AudioProcessor& processor, const juce::String& id)
{
    auto* parameter = find (processor, id);
    return parameter != nullptr ? parameter->getParameterIndex() : -1;
}

VantLib::AudioParameterBoolWithChangeBroadcoaster* findSwitch (juce::AudioProcessor& processor,
                                                               const juce::String& id)
{
    // A dynamic_cast of null is null, so an unknown identifier and a parameter of another type
    // give the same answer.
    return dynamic_cast<VantLib::AudioParameterBoolWithChangeBroadcoaster*> (find (processor, id));
}

void showSwitchOff (juce::Button& button, const juce::AudioProcessorParameter& switchOff)
{
    button.setToggleState (switchOff.getValue() < 0.5f, juce::dontSendNotification);
}

void flipSwitchOff (const juce::Button& button, juce::AudioProcessorParameter& switchOff)
{
    switchOff.beginChangeGesture();
    // Read before the parameter is written, since the resulting broadcast may turn the button.
    const auto shownOn = button.getToggleState();

    if (shownOn != (switchOff.getValue() >= 0.5f))
        switchOff.setValueNotifyingHost (shownOn ? 1.0f : 0.0f);

    switchOff.endChangeGesture();
}

} // namespace EditorParameters
