#pragma once

#include "factory_presets/FactoryPresetTable.h"

#include <juce_core/juce_core.h>

namespace FactoryPresets
{

/** The library folder that every preset names as its impulses' absolute location: where an
    installation for all users puts the content library. Presets find their impulses through the
    relative path wherever the library is, so the folder only has to be the same on every build
    machine.
*/
juce::File getStatedLibraryFolder();

/** Builds a processor (stereo in and out) as the row says, with the row's impulse loaded from
    libraryFolder ("Library.Tovi3" inside the given folder, which the running user's installer
    settings must name), and saves its state through the processor's own save path, marked as the
    active factory preset and not fresh. The impulse locations then name the stated library
    folder. An empty block, with the reason in error, when the impulse is missing or has another
    channel count than the row, or when the row names an unknown parameter or edit or a value
    outside a parameter's range.
*/
juce::MemoryBlock makeState (const Preset& preset, const juce::File& libraryFolder, juce::String& error);

} // namespace FactoryPresets
