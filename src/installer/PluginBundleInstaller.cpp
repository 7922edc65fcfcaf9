/*
 * Describes each plug-in format as a constant and derives from it where a bundle lies in the
 * package and where it is to be installed. The four row classes at the end only choose the
 * constant; PluginBundleInstaller does the work for them.
 */
#include "installer/PluginBundleInstaller.h"

namespace
{
using Kind = VantLib::Platform::FolderLocations::Kind;
using Format = MainContentComponent::PluginBundleInstaller::Format;

constexpr Format audioUnit{"AudioUnit", ".component", std::nullopt, false};
constexpr Format vst{"VST", ".vst", {{Kind::allUsersVstPlugins, Kind::userVstPlugins}}, true};
constexpr Format vst3{"VST3", ".vst3", {{Kind::allUsersVst3Plugins, Kind::userVst3Plugins}}, true};
constexpr Format aax{"AAX", ".aaxplugin", std::nullopt, true};
} // namespace

MainContentComponent::PluginBundleInstaller::PluginBundleInstaller (MainContentComponent& view,
                                                                    const Format& f)
    : PluginLocationInstaller (view)
    , format (f)
{
    // A format without folders has no place to install to, so its row is disabled from the start
    // and findInstallFolder returns an empty string.
    if (! format.folders)
        disable();
}

juce::String MainContentComponent::PluginBundleInstaller::findInstallFolder()
{
    if (! format.folders)
        return {};

    // The user's folder is passed as well, whatever getFolderForRun returns.
    return findPluginFolder (getFolderForRun (format.folders->allUsers, format.folders->user),
                             owner.getLocations().getFolder (format.folders->user), format.useMakerSubFolder);
}

juce::String MainContentComponent::PluginBundleInstaller::getPackageFolder() const
{
    // The final "/" matters for comparisons by prefix: "VST/Demo.vst" would also match
    // "VST/Demo.vst3/".
    return getFormatName() + "/" + getBundleName() + "/";
}

juce::String MainContentComponent::PluginBundleInstaller::getBundleName() const
{
    // Built on each call, so the product name must have been read before.
    return owner.getProductName() + format.bundleExtension;
}

MainContentComponent::PlugLocationInstallerMAC_AudioUnit::PlugLocationInstallerMAC_AudioUnit (
    MainContentComponent& o)
    : PluginBundleInstaller (o, audioUnit)
{
}

MainContentComponent::PlugLocationInstallerMAC_VST::PlugLocationInstallerMAC_VST (MainContentComponent& o)
    : PluginBundleInstaller (o, vst)
{
}

MainContentComponent::PlugLocationInstallerMAC_VST3::PlugLocationInstallerMAC_VST3 (MainContentComponent& o)
    : PluginBundleInstaller (o, vst3)
{
}

MainContentComponent::PlugLocationInstallerMAC_AAX::PlugLocationInstallerMAC_AAX (MainContentComponent& o)
    : PluginBundleInstaller (o, aax)
{
}
