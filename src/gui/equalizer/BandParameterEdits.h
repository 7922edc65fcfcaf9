#pragma once

#include "equalizer/EqualizerCore.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace VantLib
{
class VantAudioProcessor;
}

namespace VantLib::Equalizer::GUI
{

/** How the equaliser editor writes band parameters: through the core's processor, as edits the
    host records. Every write sets the value, then tells the host. Without a processor, or for an
    index outside its parameter list, nothing is written. Message thread only. */
namespace BandParameterEdits
{

/** The processor index of a band's field (first + 16 band + field). */
int getParameterIndex (const Core& core, int band, int field) noexcept;

/** The processor's parameter at index; null without a processor or outside its list. */
juce::AudioProcessorParameter* findParameter (const Core& core, int parameterIndex);

/** The parameter of a band's field; null as findParameter. */
juce::AudioProcessorParameter* findBandParameter (const Core& core, int band, int field);

/** The core's processor as the framework's processor (for held gestures); may be null. */
VantAudioProcessor* findVantProcessor (const Core& core);

/** Sets a normalised value and tells the host, inside whatever gesture is open. */
void write (juce::AudioProcessorParameter& parameter, float normalisedValue);

/** A single write: opens or prolongs a held change gesture on the parameter, then writes. */
void writeHeld (const Core& core, int parameterIndex, float normalisedValue);

/** The same for a band's field. */
void writeBandFieldHeld (const Core& core, int band, int field, float normalisedValue);

} // namespace BandParameterEdits

} // namespace VantLib::Equalizer::GUI
