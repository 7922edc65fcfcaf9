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

    An installer run uses one file alone (getSettingsFile): the all-users file when it installs
    for all users, the per-user file when it installs for the user who runs it.
*/
class InstarroProperties
{
public:
    /** Whose installation a file records. */
    enum class Scope
    {
        currentUser,
        allUsers
    };

    explicit InstarroProperties (const VantLib::Platform::FolderLocations& locations =
                                     VantLib::Platform::FolderLocations::forCurrentUser());
    virtual ~InstarroProperties();

    /** The per-user file (opening both files on first use). */
    VantLib::SafePropertiesFile* getUserSettings();

    /** The all-users file; with returnUserSettingsIfReadOnly, the per-user file instead when the
        all-users one cannot be written (tested once by saving it). */
    VantLib::SafePropertiesFile* getCommonSettings (bool returnUserSettingsIfReadOnly);

    /** One of the two files alone, without fallback: the file an installation of this scope
        records its folders in. The all-users file is the one getCommonSettings gives; the
        per-user file is a separate object, so an owner uses either this or getUserSettings. */
    VantLib::SafePropertiesFile* getSettingsFile (Scope scope);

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

    /** What the plug-in reads: the product's content-library folder, from the per-user file first,
        then from the all-users one. The first value whose folder holds "Library." + productName
        wins, so a per-user installation is found and a stale per-user value hides nothing; when
        none does, the first value that is not empty (the caller finds no library in it); empty
        when both files lack the key. Never writes. */
    static juce::String readContentLibraryLocation (const juce::String& productName,
                                                    const VantLib::Platform::FolderLocations& locations =
                                                        VantLib::Platform::FolderLocations::forCurrentUser());

private:
    void openFiles();
    juce::File locate (VantLib::Platform::FolderLocations::Kind kind) const;

    const VantLib::Platform::FolderLocations locations;
    juce::PropertiesFile::Options options;
    std::unique_ptr<VantLib::SafePropertiesFile> userSettings, commonSettings, userSettingsAlone;
    int commonSettingsAreReadOnly = 0; // 0 not tested yet, 1 read-only, -1 writable

    JUCE_DECLARE_NON_COPYABLE (InstarroProperties)
};
