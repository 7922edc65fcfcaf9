/*
 * Keeps two parameters moving together by comparing their current values with remembered ones. A
 * widget calls rememberCurrentValues before an edit and applyValueToParameter after each change;
 * the parameter that moved leads and the other follows by the same distance, in the same or the
 * opposite direction. The mode lives in a juce::Value, and its changes are passed on to this
 * object's own change listeners, as are the processor's prepared messages.
 */
#include "gui/widgets/AudioProcessorParameterLink.h"

#include "gui/widgets/HeldParameterEdit.h"

#include <cmath>
#include <limits>

namespace VantLib
{
AudioProcessorParameterLink::AudioProcessorParameterLink (VantAudioProcessor& processorToUse,
                                                          juce::AudioProcessorParameter* firstParameter,
                                                          juce::AudioProcessorParameter* secondParameter)
    : processor (processorToUse)
    , first (firstParameter)
    , second (secondParameter)
{
    rememberCurrentValues();
    mode.addListener (this);
    processor.getPreparedBroadcaster().addChangeListener (this);
}

AudioProcessorParameterLink::~AudioProcessorParameterLink()
{
    mode.removeListener (this);
    processor.getPreparedBroadcaster().removeChangeListener (this);
}

void AudioProcessorParameterLink::setLinkedValue (int newMode)
{
    // Unknown modes and the current mode are dropped, so mode is left untouched by them.
    if (newMode < independent || newMode > oppositeDirection || newMode == getLinkedValue())
        return;

    mode = newMode;
}

int AudioProcessorParameterLink::getLinkedValue() const
{
    return (int) mode.getValue();
}

void AudioProcessorParameterLink::applyValueToParameter()
{
    if (first == nullptr || second == nullptr)
        return;

    const auto currentMode = getLinkedValue();

    if (currentMode == sameDirection || currentMode == oppositeDirection)
    {
        const auto direction = currentMode == sameDirection ? 1.0f : -1.0f;
        const auto snaps = currentMode == sameDirection;

        // Exactly one parameter must have moved; if both did, neither follows. With 0.3 and 0.6
        // remembered in opposite direction, moving the second to 0.7 sends the first to 0.2.
        if (first->getValue() == rememberedFirst && second->getValue() != rememberedSecond)
            moveFollower (*first, rememberedFirst + direction * (second->getValue() - rememberedSecond),
                          second->getValue(), snaps);

        // Stays false after the block above has run, because the second parameter still differs
        // from its remembered value.
        if (first->getValue() != rememberedFirst && second->getValue() == rememberedSecond)
            moveFollower (*second, rememberedSecond + direction * (first->getValue() - rememberedFirst),
                          first->getValue(), snaps);
    }

    // The next step is measured from here, so distance lost at a limit is not regained: from 0.95
    // and 0.5, a leader going to 0.6 and back takes the follower to 1.0 and then 0.9.
    rememberCurrentValues();
}

void AudioProcessorParameterLink::rememberCurrentValues()
{
    if (first != nullptr)
        rememberedFirst = first->getValue();

    if (second != nullptr)
        rememberedSecond = second->getValue();
}

void AudioProcessorParameterLink::moveFollower (juce::AudioProcessorParameter& follower, float target,
                                                float leaderValue, bool snaps)
{
    if (snaps && std::abs ((double) target - (double) leaderValue) < std::numeric_limits<double>::epsilon())
        target = leaderValue;

    target = juce::jlimit (0.0f, 1.0f, target);

    processor.holdChangeGesture (follower.getParameterIndex(), HeldParameterEdit::heldGestureTicks);
    follower.setValue (target);
    // setValue alone does not tell the parameter's listeners. This object is not one of them, so
    // the follower's move does not come back here.
    follower.sendValueChangedMessageToListeners (target);
}

void AudioProcessorParameterLink::valueChanged (juce::Value&)
{
    sendChangeMessage();
}

void AudioProcessorParameterLink::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();
}

} // namespace VantLib
