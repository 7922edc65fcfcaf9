/*
 * Turns the folder recorded by the installer into the library's base folder and supplies one fixed
 * id; the static lookup needs no object, so its result can be passed to the constructor.
 */
#include "impulse/ContentLibraryCallback.h"

#include "shared/InstarroProperties.h"

namespace VantLib
{

ContentLibraryCallback::ContentLibraryCallback (const juce::String& libraryFolder)
    : baseDirectoryPath (libraryFolder)
{
}

juce::String ContentLibraryCallback::findLibraryFolder (const Platform::FolderLocations& locations)
{
    const auto installed = InstarroProperties::readContentLibraryLocation ("Tovi3", locations);

    // An empty string is no absolute path, so it gives an empty result too.
    if (! juce::File::isAbsolutePath (installed))
        return {};

    return juce::File (installed).getChildFile (libraryFolderName).getFullPathName();
}

const juce::String& ContentLibraryCallback::libraryId()
{
    static const juce::String id{"Tovi3ContentLibrary"};
    return id;
}

} // namespace VantLib
