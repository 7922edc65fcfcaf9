#pragma once

#include <juce_core/juce_core.h>

namespace VantLib::Platform
{

/** The folders of the mounted volumes that a folder browser offers as places. The system's list
    comes from SystemVolumeFolders; tests give their own. */
class VolumeFolderList
{
public:
    virtual ~VolumeFolderList() = default;

    /** The volumes' folders, in the order the file system lists them. */
    virtual juce::Array<juce::File> getVolumeFolders() const = 0;
};

} // namespace VantLib::Platform
