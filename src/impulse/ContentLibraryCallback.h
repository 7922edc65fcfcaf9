#pragma once

#include "core/FileAccessCallback.h"
#include "platform/FolderLocations.h"

namespace VantLib
{

/** The installed content library as a file library for impulse locations: its base folder is
    "Library.Tovi3" inside the folder that the installer recorded in its settings file.

    The folder is fixed when the object is made, so the base folder can be read from any thread.
    The product's own callback derives from this class and is built with the folder that the
    processor found at its construction.
*/
class ContentLibraryCallback : public FileAccessCallback
{
public:
    /** libraryFolder is the base folder itself; empty when no content library is installed. */
    explicit ContentLibraryCallback (const juce::String& libraryFolder);

    /** The content library's folder from the installer's all-users settings file; empty when
        the file or its key is missing or names no absolute path. */
    static juce::String findLibraryFolder (
        const Platform::FolderLocations& locations = Platform::FolderLocations::forCurrentUser());

    juce::String getBaseDirectoryPath() override { return baseDirectoryPath; }
    juce::String getLibraryId() override { return libraryId(); }

    /** Stored with every location relative to the content library. */
    static const juce::String& libraryId();

    /** The library folder's name inside the installed folder. */
    static constexpr const char* libraryFolderName = "Library.Tovi3";

private:
    const juce::String baseDirectoryPath;
};

} // namespace VantLib
