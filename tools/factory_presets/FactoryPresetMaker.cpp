/*
 * Turns one table row into the bytes of a saved plug-in state. makeState creates a fresh
 * processor, loads the impulse, applies the host parameters, the impulse edits and the equaliser
 * bands in that order, marks the preset active and unmodified, and has the processor save itself.
 * finishState then reads those bytes back as a tree and patches the freshness flag and the file
 * locations. The first failure ends the work and leaves its reason in error, so a caller gets a
 * complete state or an empty block.
 */
#include "factory_presets/FactoryPresetMaker.h"

#include "content_library/ContentLibraryWriter.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "platform/BoundedValueTreeReader.h"
#include "reverb/Tovi3AudioProcessor.h"

#include <algorithm>
#include <optional>

namespace FactoryPresets
{
namespace
{
bool isWholeNumberEdit (const juce::String& key)
{
    // applyEdits stores these keys as rounded integers. A new whole-number edit belongs here too,
    // or it falls through to setDouble.
    return key == "Direction" || key == "ModulationTarget" || key == "ModulationEffect" ||
           key == "ModulationInsertPosition" || key == "DirectImpulseMode";
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // The base parameter class carries no identifier, hence the cast. The match is exact,
    // including case and spaces, as in "Wet Gain".
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID == id)
                return parameter;

    return nullptr;
}

/** The normalised value of a value in the parameter's own unit; none when it lies outside the
    parameter's range. */
std::optional<float> normalisedValueOf (juce::AudioProcessorParameter& parameter, double value)
{
    if (auto* decibels = dynamic_cast<VantLib::AudioProcessorParameterDB*> (&parameter))
    {
        const auto low = decibels->getMinimumDecibels(), high = decibels->getMaximumDecibels();

        if (value < low || value > high)
            return {};

        // Linear in decibels: with limits of -60 and 12, for example, -24 gives 36 / 72 = 0.5.
        return static_cast<float> ((value - low) / (high - low));
    }

    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (&parameter))
    {
        const auto& range = ranged->getNormalisableRange();

        // Checked before converting, because convertTo0to1 snaps a stray value to the nearest
        // legal one and a mistyped row would pass unnoticed. Both ends of the range are allowed.
        if (value < range.start || value > range.end)
            return {};

        return ranged->convertTo0to1 (static_cast<float> (value));
    }

    return {};
}

bool applyParameters (Tovi3AudioProcessor& processor, const Preset& preset, juce::String& error)
{
    for (const auto& setting : preset.parameters)
    {
        auto* parameter = findParameter (processor, setting.id);
        const auto normalised =
            parameter != nullptr ? normalisedValueOf (*parameter, setting.value) : std::optional<float>();

        // An unknown identifier and a value out of range both arrive here as an empty optional and
        // share one message.
        if (! normalised.has_value())
        {
            error =
                juce::String ("no parameter \"") + setting.id + "\" takes " + juce::String (setting.value);
            return false;
        }

        parameter->setValue (*normalised);
    }

    return true;
}

// Bands that the row leaves out keep the settings the new processor started with.
void applyBands (Tovi3AudioProcessor& processor, const Preset& preset)
{
    for (const auto& setting : preset.bands)
    {
        auto& band = processor.getEqualizer().getBand (setting.band);
        band.setType (setting.type);
        band.setFrequency (setting.frequency);
        band.setGain (setting.gain);
        band.setQ (setting.q);
    }
}

bool applyEdits (Tovi3AudioProcessor& processor, const Preset& preset, juce::String& error)
{
    // Every key is checked before anything is written. The writing loop below walks the neutral
    // keys, so it would silently skip an unknown one.
    for (const auto& edit : preset.edits)
    {
        const auto& neutral = getNeutralEdits();

        if (std::none_of (neutral.begin(), neutral.end(),
                          [&edit] (const EditValue& known) { return juce::String (known.key) == edit.key; }))
        {
            error = juce::String ("unknown impulse edit \"") + edit.key + "\"";
            return false;
        }
    }

    auto& settings = processor.getMainData().getParameters();

    // Neutral values are written as well, so each state holds the full set of edits and doesn't
    // lean on the processor's defaults.
    for (const auto& neutral : getNeutralEdits())
    {
        auto value = neutral.value;

        // Compared as text, since the keys are plain char pointers. If a row repeats a key, the
        // last value wins.
        for (const auto& edit : preset.edits)
            if (juce::String (edit.key) == neutral.key)
                value = edit.value;

        const juce::Identifier key (neutral.key);

        if (key == juce::Identifier ("DirectImpulseMode"))
            settings.setDirectImpulseMode (juce::roundToInt (value));
        else if (key == juce::Identifier ("AutoGain"))
            settings.setBoolProperty (key, value != 0.0);
        else if (isWholeNumberEdit (neutral.key))
            settings.setIntProperty (key, juce::roundToInt (value));
        else
            settings.setDouble (key, value);
    }

    return true;
}

/** Marks the state as not fresh and points its impulse locations at the stated library folder. */
juce::MemoryBlock finishState (const juce::MemoryBlock& saved)
{
    auto root = VantLib::Platform::BoundedValueTreeReader().read (saved.getData(), saved.getSize());
    root.setProperty ("StateIsFresh", false, nullptr);

    const auto library = getStatedLibraryFolder().getChildFile ("Library.Tovi3");
    auto arrangement =
        root.getChildWithName ("ConvolutionPluginMainData").getChildWithName ("AudioFileArrangement");

    for (auto item : arrangement)
    {
        // A ValueTree is a handle to a shared node, so setting a property on this copy changes
        // root.
        auto location = item.getChildWithName ("MultiPlatformFileLocation");
        const auto relative = location["RelativePath"].toString();
        location.setProperty ("AbsolutePath", library.getChildFile (relative).getFullPathName(), nullptr);
    }

    juce::MemoryOutputStream stream;
    root.writeToStream (stream);
    return stream.getMemoryBlock();
}
} // namespace

juce::File getStatedLibraryFolder()
{
    return ContentLibrary::getDefaultInstallFolder (
        InstarroProperties::Scope::allUsers,
        VantLib::Platform::FolderLocations::forHomeFolder ({}, juce::File ("/")));
}

juce::MemoryBlock makeState (const Preset& preset, const juce::File& libraryFolder, juce::String& error)
{
    const auto impulse = libraryFolder.getChildFile ("Library.Tovi3").getChildFile (preset.impulseFile);

    if (! impulse.existsAsFile())
    {
        error = "missing impulse " + impulse.getFullPathName();
        return {};
    }

    Tovi3AudioProcessor processor (VantLib::Platform::FolderLocations::forCurrentUser());
    processor.getMainData().loadImpulseFiles ({impulse.getFullPathName()});

    // The row's count must match the loaded arrangement: 2 for "Church stereo.tovi3", 4 for
    // "Church true stereo.tovi3".
    if (const auto channels = processor.getMainData().getArrangement().getNumChannels();
        channels != preset.numChannels)
    {
        error = preset.impulseFile + " loads with " + juce::String (channels) + " channels, not " +
                juce::String (preset.numChannels);
        return {};
    }

    if (! applyParameters (processor, preset, error) || ! applyEdits (processor, preset, error))
        return {};

    applyBands (processor, preset);
    processor.setActivePreset ("Factory Presets/" + preset.name + "." +
                               Tovi3AudioProcessor::getPresetFormatName());
    // Comes after all settings are in place, so that the preset is saved as unmodified.
    processor.setActivePresetModified (false);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return finishState (saved);
}

} // namespace FactoryPresets
