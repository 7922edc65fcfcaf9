// The factory presets and the parameters a preset load leaves alone.

#include "reverb/Tovi3AudioProcessor.h"

#include "reverb/Tovi3EmbeddedFactoryPresets.h"
#include "reverb/Tovi3FactoryPresetArchive.h"

juce::Array<Tovi3AudioProcessor::FactoryPreset> Tovi3AudioProcessor::getFactoryPresetNames()
{
    return Tovi3FactoryPresetArchive::read (Tovi3EmbeddedFactoryPresets::getData(),
                                            Tovi3EmbeddedFactoryPresets::getSize());
}

// Returns false only for the two gains and the two off switches, and only for a preset load while
// "KeepDryWetSettings" holds, so browsing presets keeps the user's mix. A host's state restores
// these four as well.
bool Tovi3AudioProcessor::shouldRestoreParameter (juce::AudioProcessorParameter* parameter, bool isPresetLoad)
{
    if (! isPresetLoad || ! presetIndependentState.getBoolProperty ("KeepDryWetSettings", true))
        return true;

    return parameter != dryGain && parameter != wetGain && parameter != dryOff && parameter != wetOff;
}
