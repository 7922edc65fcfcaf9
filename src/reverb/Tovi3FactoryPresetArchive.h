#pragma once

#include "framework/VantAudioProcessor.h"

/** The factory presets as the plug-in carries them: one block of entries in their order, each the
    name (UTF-8, ended by a zero byte), the size of the state as a 32-bit little-endian number and
    the state's bytes.
*/
class Tovi3FactoryPresetArchive
{
public:
    using FactoryPreset = VantLib::VantAudioProcessor::FactoryPreset;

    static juce::MemoryBlock write (const juce::Array<FactoryPreset>& presets);

    /** The entries in their order; reading stops before an entry that is cut short. */
    static juce::Array<FactoryPreset> read (const void* data, size_t size);
};
