#pragma once

#include "platform/FolderLocations.h"
#include "shared/SafePropertiesFile.h"

/** The installer's settings file "Instarro.settings", opened the same way by the installer (which
    records the folders it installed into) and by the plug-in (which finds its content library
    there).

    Two files share the options: the per-user one, "Kelvarn/Instarro/Instarro.settings" in the
    user's application-support folder, and the all-users one of the same name in the all-users
    application-support folder (FolderLocations). As with juce::ApplicationProperties, the
    per-user file falls back to the all-users one for keys it lacks; nothing is opened before the
    first request, and the files are written only when a key is changed.
*/
class InstarroProperties
{
public:
    explicit InstarroProperties (const VantLib::Platform::FolderLocations& locations =
                                     VantLib::Platform::FolderLocations::forCurrentUser());
    virtual ~InstarroProperties();

    /** The per-user file (opening both files on first use). */
    VantLib::SafePropertiesFile* getUserSettings();

    /** The all-users file; with returnUserSettingsIfReadOnly, the per-user file instead when the
        all-users one cannot be written (tested once by saving it). */
    VantLib::SafePropertiesFile* getCommonSettings (bool returnUserSettingsIfReadOnly);

    /** Writes whichever of the open files has changes. */
    bool saveIfNeeded();

    /** Writes pending changes and closes both files. */
    void closeFiles();

    const juce::PropertiesFile::Options& getStorageParameters() const noexcept { return options; }
    juce::File getUserSettingsFile() const;
    juce::File getCommonSettingsFile() const;

    /** The key under which the installer records a product's content-library folder:
        "InstallLocation_" + productName + "_ContentLibrary". */
    static juce::String getContentLibraryKey (const juce::String& productName);

    /** What the plug-in reads: the product's content-library folder from the all-users file only
        (a value in the per-user file is not seen); empty when the file or the key is missing.
        Never writes. */
    static juce::String readContentLibraryLocation (const juce::String& productName,
                                                    const VantLib::Platform::FolderLocations& locations =
                                                        VantLib::Platform::FolderLocations::forCurrentUser());

private:
    void openFiles();
    juce::File locate (VantLib::Platform::FolderLocations::Kind kind) const;

    const VantLib::Platform::FolderLocations locations;
    juce::PropertiesFile::Options options;
    std::unique_ptr<VantLib::SafePropertiesFile> userSettings, commonSettings;
    int commonSettingsAreReadOnly = 0; // 0 not tested yet, 1 read-only, -1 writable

    JUCE_DECLARE_NON_COPYABLE (InstarroProperties)
};
