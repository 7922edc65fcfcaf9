#pragma once

// A temporary system for installer tests: a bundle folder with a package the test makes, an
// all-users root, a user's home with its XDG folders, and the view started on them with a
// scripted presenter.

#include "ScriptedPresenter.h"
#include "TestZip.h"
#include "installer/InstallerEnvironment.h"
#include "installer/MainContentComponent.h"
#include "installer/MyLookAndFeel.h"

#include <utility>
#include <vector>

namespace tovi::test
{

/** Package entries in archive order: name and content. */
using PackageEntries = std::vector<std::pair<juce::String, juce::String>>;

/** A small SVG picture. */
extern const char* const testLogo;

/** A package for the product "Tovi3" with every metadata entry and a VST3 bundle. */
PackageEntries soundPackage();

/** The entries without the one of this name. */
PackageEntries without (PackageEntries entries, const juce::String& name);

/** The entries with this one added, or its content replaced. */
PackageEntries with (PackageEntries entries, const juce::String& name, const juce::String& content);

/** The same entries as files of a zip archive written byte by byte. */
ZipItems toZipItems (const PackageEntries& entries);

/** SHA-256 of a file as 64 lower-case hexadecimal digits, by OpenSSL (the installer uses JUCE's);
    empty when the file cannot be read. */
juce::String digestOf (const juce::File& file);

class TestInstallation
{
public:
    explicit TestInstallation (InstallerEnvironment::RunKind runKind);

    /** Writes the package into the bundle and expects it: the environment's digest becomes its. */
    void installPackage (const PackageEntries& entries);
    void installPackage (const juce::MemoryBlock& zip);

    juce::File getPackageFile() const { return bundle.getChildFile ("Contents/Resources/data.zip"); }

    /** Builds the view as the program does. */
    std::unique_ptr<MainContentComponent> start (const juce::String& commandLine);

    /** Writes a value into the settings file of the given scope. */
    void storeSetting (bool forAllUsers, const juce::String& key, const juce::String& value) const;
    juce::File getSettingsFile (bool forAllUsers) const;

    juce::File bundle, root, home, configHome, dataHome;
    ScriptedPresenter presenter;
    MyLookAndFeel lookAndFeel;
    InstallerEnvironment environment;

    std::vector<int> returnValues; ///< every value set, in order
    int quitRequests = 0;

    int getReturnValue() const { return returnValues.empty() ? 0 : returnValues.back(); }
};

} // namespace tovi::test
