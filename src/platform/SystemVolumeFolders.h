#pragma once

#include "platform/VolumeFolderList.h"

namespace VantLib::Platform
{

/** Where Linux desktops and administrators mount drives: the folders in "/media/<user>",
    "/run/media/<user>" and "/mnt", in that order, each folder's entries in the order the file
    system lists them; entries whose names begin with "." and entries that are no folders are
    left out, and nothing is searched below them. A user name that is empty or no single folder
    name gives no per-user folders.
*/
class SystemVolumeFolders : public VolumeFolderList
{
public:
    /** The running user's volumes. */
    SystemVolumeFolders();

    /** The volumes of a user with the system's root at another folder. */
    SystemVolumeFolders (const juce::File& rootToUse, const juce::String& userNameToUse);

    juce::Array<juce::File> getVolumeFolders() const override;

private:
    juce::File root;
    juce::String userName;
};

} // namespace VantLib::Platform
