#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VantLib
{
class VantAudioProcessor;

/** How a single edit of a control (a click that switches or steps a parameter) reaches the host:
    inside a change gesture, so that the host records it as the user's edit. Message thread only. */
namespace HeldParameterEdit
{

/** Ticks of the processor's gesture timer that a single edit holds its change gesture open. */
constexpr int heldGestureTicks = 10;

/** Opens or prolongs the processor's held change gesture on the parameter, then sets the value
    and tells the host. Without a processor, or for a parameter that is not the processor's, the
    gesture begins before the value and ends right after it. */
void write (juce::AudioProcessorParameter& parameter, VantAudioProcessor* processor, float normalisedValue);

} // namespace HeldParameterEdit
} // namespace VantLib
