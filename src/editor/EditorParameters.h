#pragma once

#include "parameters/AudioParameterBoolWithChangeBroadcoaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** How the editor's panels reach the processor's host parameters by identifier, and the rule of
    its on/off buttons for switch-off parameters ("EQBYPASS", "DRYONOFF", ...). Message thread.
*/
namespace EditorParameters
{

/** The parameter with this identifier, or null. */
juce::AudioProcessorParameterWithID* find (juce::AudioProcessor& processor, const juce::String& id);

/** The index of the parameter with this identifier, or -1. */
int indexOf (juce::AudioProcessor& processor, const juce::String& id);

/** The switch parameter with this identifier, or null. */
VantLib::AudioParameterBoolWithChangeBroadcoaster* findSwitch (juce::AudioProcessor& processor,
                                                               const juce::String& id);

/** Shows the button on while the switch-off parameter is below 0.5, without notification. */
void showSwitchOff (juce::Button& button, const juce::AudioProcessorParameter& switchOff);

/** A click on a button that does not toggle itself: one change gesture that sets the switch-off
    parameter to 1 while the button shows on and to 0 while it shows off, telling the host. The
    parameter's broadcast then turns the button. */
void flipSwitchOff (const juce::Button& button, juce::AudioProcessorParameter& switchOff);

} // namespace EditorParameters
