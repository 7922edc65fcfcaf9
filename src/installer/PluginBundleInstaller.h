#pragma once

#include "installer/PluginLocationInstaller.h"

#include <optional>

/** A row for one plug-in format's bundle ("Tovi3.vst3" in "VST3/Tovi3.vst3/" of the package). The
    formats differ only in the data of their Format; a format without folders on this system
    (Audio Unit, AAX) makes a row that is there but not enabled.
*/
class MainContentComponent::PluginBundleInstaller : public PluginLocationInstaller
{
public:
    struct Folders
    {
        VantLib::Platform::FolderLocations::Kind allUsers, user;
    };

    struct Format
    {
        const char* name;               ///< also the package folder and the settings key id
        const char* bundleExtension;    ///< appended to the product name
        std::optional<Folders> folders; ///< none: this system has no folder for the format
        bool useMakerSubFolder;
    };

    PluginBundleInstaller (MainContentComponent& owner, const Format& format);

    juce::String getFormatName() const override { return format.name; }
    bool is64Bit() const override { return true; }
    juce::String findInstallFolder() override;
    juce::String getPackageFolder() const override;
    bool isPackageFolder() const override { return true; }
    juce::String getBundleName() const override;

private:
    const Format& format;
};

class MainContentComponent::PlugLocationInstallerMAC_AudioUnit final : public PluginBundleInstaller
{
public:
    explicit PlugLocationInstallerMAC_AudioUnit (MainContentComponent& owner);
};

class MainContentComponent::PlugLocationInstallerMAC_VST final : public PluginBundleInstaller
{
public:
    explicit PlugLocationInstallerMAC_VST (MainContentComponent& owner);
};

class MainContentComponent::PlugLocationInstallerMAC_VST3 final : public PluginBundleInstaller
{
public:
    explicit PlugLocationInstallerMAC_VST3 (MainContentComponent& owner);
};

class MainContentComponent::PlugLocationInstallerMAC_AAX final : public PluginBundleInstaller
{
public:
    explicit PlugLocationInstallerMAC_AAX (MainContentComponent& owner);
};
