#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The sound design of the factory presets: one row per preset, in the order the plug-in lists
    them. The generator (tovi_make_factory_presets) turns each row into a saved state.
*/
namespace FactoryPresets
{

/** A host parameter by identifier, in its own unit: decibels, milliseconds, percent, hertz, the
    index of a choice, 0 or 1 for a switch. */
struct ParameterValue
{
    const char* id;
    double value;
};

/** One equaliser band (0 to 7): its filter type number, frequency, gain and Q. */
struct Band
{
    int band;
    int type;
    double frequency;
    double gain;
    double q;
};

/** An impulse edit by its key in the convolution model's settings ("Direction", "Pitch" ...). */
struct EditValue
{
    const char* key;
    double value;
};

struct Preset
{
    juce::String name; ///< with its tags, exactly as the preset box lists it
    juce::String impulseFile;
    int numChannels;
    std::vector<ParameterValue> parameters;
    std::vector<Band> bands;
    std::vector<EditValue> edits; ///< only those that differ from the neutral edits
};

/** Every impulse edit a preset stores, with its neutral value: the impulse as recorded. */
const std::vector<EditValue>& getNeutralEdits();

/** The 55 rows. */
const std::vector<Preset>& getTable();

} // namespace FactoryPresets
