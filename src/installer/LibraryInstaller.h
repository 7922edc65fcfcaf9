#pragma once

#include "installer/PluginLocationInstaller.h"

/** The content library's row: the package's "ContentLibrary/" becomes the folder
    "Library." + product inside the chosen folder. It always offers the product's library folder
    of the run, whatever was stored, and covers its chooser. */
class MainContentComponent::LibraryInstaller final : public PluginLocationInstaller
{
public:
    explicit LibraryInstaller (MainContentComponent& owner);

    bool isLibrary() const override { return true; }
    juce::String getDisplayName() const override;
    juce::String getFormatName() const override { return "ContentLibrary"; }
    bool is64Bit() const override { return false; }
    juce::String findInstallFolder() override;
    juce::String getSettingsKeyId() const override { return getFormatName(); }
    juce::String getPackageFolder() const override { return "ContentLibrary/"; }
    bool isPackageFolder() const override { return true; }
    juce::String getRemoveWildcard() const override { return "*.tovi3;*.tovi3_relocated;*.txt"; }
    juce::String getBundleName() const override;
};
