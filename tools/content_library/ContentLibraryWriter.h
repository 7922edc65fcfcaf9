#pragma once

#include "content_library/BandSynthesiser.h"

#include "platform/FolderLocations.h"
#include "shared/InstarroProperties.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace ContentLibrary
{

/** One file of the library: its name, its channels, a line about it and how it is made. */
struct LibraryFile
{
    juce::String fileName;
    int numChannels;
    juce::String description;
    std::function<juce::AudioBuffer<float> (BandSynthesiser&)> render;
};

/** The 34 files of the table: rooms, outdoor spaces, devices. */
std::vector<LibraryFile> getLibraryFiles();

/** The folder an installation of the library goes to, as the installer chooses it: among the
    user's data ("Kelvarn/Tovi3" in $XDG_DATA_HOME), or for all users beside the installer's
    settings (/var/lib/Kelvarn/Tovi3). The files go into its "Library.Tovi3". */
juce::File getDefaultInstallFolder (InstarroProperties::Scope scope,
                                    const VantLib::Platform::FolderLocations& locations);

/** Writes the library's files (all of them, or those named in onlyFiles) into
    folder/"Library.Tovi3" with the ".tovi3" writer; each file is replaced only when written
    completely. Tells progress each file's name before it is made. False, with the reason in
    error, when the folder cannot be made or a file cannot be written. */
bool writeLibrary (const juce::File& folder, const juce::StringArray& onlyFiles, juce::String& error,
                   const std::function<void (const juce::String&)>& progress = {});

/** Records folder as the installer does ("InstallLocation_Tovi3_ContentLibrary" and
    "InstallLocation_ContentLibrary") in the installer's settings file of the scope. */
bool recordInstallation (const juce::File& folder, InstarroProperties::Scope scope,
                         const VantLib::Platform::FolderLocations& locations, juce::String& error);

} // namespace ContentLibrary
