/*
 * Turns the tables of rooms, outdoor spaces and devices into impulse files on disk, and records
 * where a library was installed. getLibraryFiles pairs each table entry with a function that
 * renders it, so building the list makes no audio; writeLibrary then renders and writes the chosen
 * entries one at a time through a shared synthesiser. recordInstallation is a separate step that
 * the caller makes itself, with the same parent folder it gave to writeLibrary.
 */
#include "content_library/ContentLibraryWriter.h"

#include "content_library/ImpulseModels.h"

#include "impulse/ContentLibraryCallback.h"
#include "impulse/ImpulseContainer.h"
#include "kernel/ImpulseFileAttributes.h"

#include <algorithm>

namespace ContentLibrary
{
namespace
{
// Part of both the default install folder and the settings key, so changing it moves the two
// together.
const juce::String productName{"Tovi3"};

juce::String describeSize (Vec3 size)
{
    return juce::String (size.x, 1) + " x " + juce::String (size.y, 1) + " x " + juce::String (size.z, 1) +
           " m";
}

juce::String describeDecay (const Bands& decay)
{
    // The table's bands are octaves from 125 Hz, so index 3 is 125 * 2^3 = 1000 Hz.
    return "T60 " + juce::String (decay[3], 2) + " s at 1 kHz";
}
} // namespace

std::vector<LibraryFile> getLibraryFiles()
{
    std::vector<LibraryFile> files;

    // Each render function holds a reference to its table entry, not a copy, so the tables must
    // outlive the returned list. The decay in the description is worked out here, at once.
    for (const auto& room : rooms)
        files.push_back ({getFileName (room.name, room.format), getNumChannels (room.format),
                          juce::String (room.name) + ": a room of " + describeSize (room.size) + ", " +
                              describeDecay (getEyringDecay (room)) + (room.retro ? ", retro" : ""),
                          [&room] (BandSynthesiser& s) { return renderRoom (room, s); }});

    for (const auto& space : outdoors)
        files.push_back (
            {getFileName (space.name, space.format), getNumChannels (space.format),
             juce::String (space.name) + ": outdoors, " + juce::String (space.numTrees) + " trees",
             [&space] (BandSynthesiser& s) { return renderOutdoor (space, s); }});

    for (const auto& device : devices)
        files.push_back ({getFileName (device.name, device.format), getNumChannels (device.format),
                          juce::String (device.name) + ": a " +
                              (device.kind == DeviceKind::plate ? "plate" : "spring") + " unit, " +
                              describeDecay (device.decay),
                          [&device] (BandSynthesiser& s) { return renderDevice (device, s); }});

    return files;
}

juce::File getDefaultInstallFolder (InstarroProperties::Scope scope,
                                    const VantLib::Platform::FolderLocations& locations)
{
    using Kind = VantLib::Platform::FolderLocations::Kind;
    const auto kind = scope == InstarroProperties::Scope::allUsers ? Kind::allUsersApplicationSupport
                                                                   : Kind::userAudioMusicApps;
    return locations.locate (kind, "Kelvarn/" + productName);
}

bool writeLibrary (const juce::File& folder, const juce::StringArray& onlyFiles, juce::String& error,
                   const std::function<void (const juce::String&)>& progress)
{
    const auto files = getLibraryFiles();

    // Every requested name is checked before the disk is touched, so one misspelt name fails the
    // call without leaving a partial library. The match is exact, including case; an empty list
    // selects all files.
    for (const auto& name : onlyFiles)
    {
        if (std::none_of (files.begin(), files.end(),
                          [&name] (const LibraryFile& f) { return f.fileName == name; }))
        {
            error = "The library has no file \"" + name + "\"";
            return false;
        }
    }

    const auto library = folder.getChildFile (VantLib::ContentLibraryCallback::libraryFolderName);

    // A folder that already exists passes, so a library can be written again in place.
    if (! library.createDirectory() || ! library.isDirectory() || ! library.hasWriteAccess())
    {
        error = "Can't create or write the folder " + library.getFullPathName();
        return false;
    }

    // One synthesiser serves the whole run: it keeps its FFTs by size, and later files of the same
    // size reuse them.
    BandSynthesiser synthesiser;

    for (const auto& file : files)
    {
        if (! onlyFiles.isEmpty() && ! onlyFiles.contains (file.fileName))
            continue;

        if (progress)
            progress (file.fileName);

        const auto samples = file.render (synthesiser);
        VantLib::AudioSampleBufferVant impulse (samples.getNumChannels(), samples.getNumSamples(),
                                                sampleRate);

        for (int c = 0; c < samples.getNumChannels(); ++c)
            impulse.samples.copyFrom (c, 0, samples, c, 0, samples.getNumSamples());

        VantLib::ImpulseFileAttributes attributes;
        attributes.setString ("Description", file.description);

        juce::String writeError;
        VantLib::writeImpulseContainer (library.getChildFile (file.fileName), impulse, attributes, {},
                                        writeError);

        // Failure is read from the text alone: an empty writeError counts as success. The first
        // failure ends the run, and files written before it stay in the folder.
        if (writeError.isNotEmpty())
        {
            error = writeError;
            return false;
        }
    }

    return true;
}

bool recordInstallation (const juce::File& folder, InstarroProperties::Scope scope,
                         const VantLib::Platform::FolderLocations& locations, juce::String& error)
{
    InstarroProperties properties (locations);
    auto* settings = properties.getSettingsFile (scope);
    // Both keys get the parent folder, not the library subfolder that writeLibrary creates in it.
    // Nothing here checks that the files exist, so record only after a successful write.
    settings->setValue (InstarroProperties::getContentLibraryKey (productName), folder.getFullPathName());
    settings->setValue ("InstallLocation_ContentLibrary", folder.getFullPathName());

    // Saving comes after both values are set, so that one save covers them; error is touched only
    // when it fails.
    if (! properties.saveIfNeeded())
    {
        error = "Couldn't record the content library in " + settings->getFile().getFullPathName();
        return false;
    }

    return true;
}

} // namespace ContentLibrary
