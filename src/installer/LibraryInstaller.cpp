#include "installer/LibraryInstaller.h"

using Kind = VantLib::Platform::FolderLocations::Kind;

MainContentComponent::LibraryInstaller::LibraryInstaller (MainContentComponent& view)
    : PluginLocationInstaller (view)
{
}

juce::String MainContentComponent::LibraryInstaller::getDisplayName() const
{
    return owner.getProductName() + " Content Library";
}

juce::String MainContentComponent::LibraryInstaller::findInstallFolder()
{
    // For all users beside the installer's settings in /var/lib; for one user among the user's
    // data, where the plug-in keeps its own.
    const auto kind = owner.isForAllUsers() ? Kind::allUsersApplicationSupport : Kind::userAudioMusicApps;
    return owner.getLocations().locate (kind, "Kelvarn/" + owner.getProductName()).getFullPathName();
}

juce::String MainContentComponent::LibraryInstaller::getBundleName() const
{
    return "Library." + owner.getProductName();
}
