/*
 * Lists the folders directly inside the per-user and shared mount folders, reading the file system
 * afresh on every call. The constructors only store the root and the user name, and the name is
 * checked at listing time, just before it becomes part of a path.
 */
#include "platform/SystemVolumeFolders.h"

namespace VantLib::Platform
{
namespace
{
// An empty name would make the per-user path the "media" folder itself, and ".." would lead back
// to its parent, so other folders would be listed as volumes.
bool isSingleFolderName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsChar ('/');
}

void addVolumesIn (const juce::File& folder, juce::Array<juce::File>& volumes)
{
    // A system that lacks one of the mount folders simply adds nothing, and the other folders are
    // still searched.
    if (! folder.isDirectory())
        return;

    // Unsorted: the order readdir gives.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
        if (! entry.getFile().getFileName().startsWithChar ('.'))
            volumes.add (entry.getFile());
}
} // namespace

SystemVolumeFolders::SystemVolumeFolders()
    : SystemVolumeFolders (juce::File ("/"), juce::SystemStats::getLogonName())
{
}

SystemVolumeFolders::SystemVolumeFolders (const juce::File& rootToUse, const juce::String& userNameToUse)
    : root (rootToUse)
    , userName (userNameToUse)
{
}

juce::Array<juce::File> SystemVolumeFolders::getVolumeFolders() const
{
    juce::Array<juce::File> volumes;

    if (isSingleFolderName (userName))
    {
        addVolumesIn (root.getChildFile ("media").getChildFile (userName), volumes);
        addVolumesIn (root.getChildFile ("run/media").getChildFile (userName), volumes);
    }

    addVolumesIn (root.getChildFile ("mnt"), volumes);
    return volumes;
}

} // namespace VantLib::Platform
