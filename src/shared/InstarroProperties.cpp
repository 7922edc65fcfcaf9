/*
 * Opens the installer's settings as up to three file objects and finds a product's content library
 * through them. The per-user and all-users objects are opened together and linked by a fallback,
 * while a third object reads the per-user file without that link. They are created on first
 * request, and the pointers handed out are valid only until closeFiles or destruction.
 */
#include "shared/InstarroProperties.h"

using VantLib::Platform::FolderLocations;

InstarroProperties::InstarroProperties (const FolderLocations& folderLocations)
    : locations (folderLocations)
{
    options.applicationName = "Instarro";
    options.filenameSuffix = "settings";
    options.folderName = "Kelvarn/Instarro";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    // SafePropertiesFile restarts this wait on each change, so a burst of changes ends in one
    // write.
    options.millisecondsBeforeSaving = 100;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
}

InstarroProperties::~InstarroProperties()
{
    closeFiles();
}

juce::File InstarroProperties::locate (FolderLocations::Kind kind) const
{
    return locations.locate (kind, options.folderName + "/" + options.applicationName + "." +
                                       options.filenameSuffix);
}

juce::File InstarroProperties::getUserSettingsFile() const
{
    return locate (FolderLocations::Kind::userApplicationSupport);
}

juce::File InstarroProperties::getCommonSettingsFile() const
{
    return locate (FolderLocations::Kind::allUsersApplicationSupport);
}

void InstarroProperties::openFiles()
{
    if (userSettings == nullptr)
    {
        auto userOptions = options;
        userOptions.commonToAllUsers = false;
        userSettings = std::make_unique<VantLib::SafePropertiesFile> (getUserSettingsFile(), userOptions);
    }

    if (commonSettings == nullptr)
    {
        auto commonOptions = options;
        commonOptions.commonToAllUsers = true;
        commonSettings =
            std::make_unique<VantLib::SafePropertiesFile> (getCommonSettingsFile(), commonOptions);
    }

    userSettings->setFallbackPropertySet (commonSettings.get());
}

VantLib::SafePropertiesFile* InstarroProperties::getUserSettings()
{
    if (userSettings == nullptr)
        openFiles();

    return userSettings.get();
}

VantLib::SafePropertiesFile* InstarroProperties::getCommonSettings (bool returnUserSettingsIfReadOnly)
{
    if (commonSettings == nullptr)
        openFiles();

    if (returnUserSettingsIfReadOnly)
    {
        // The probe is a real save, so it writes the file even when nothing changed. Success
        // stores -1 and failure 1; closeFiles leaves that value alone, so the test is not repeated
        // after reopening.
        if (commonSettingsAreReadOnly == 0)
            commonSettingsAreReadOnly = commonSettings->save() ? -1 : 1;

        if (commonSettingsAreReadOnly > 0)
            return userSettings.get();
    }

    return commonSettings.get();
}

VantLib::SafePropertiesFile* InstarroProperties::getSettingsFile (Scope scope)
{
    if (scope == Scope::allUsers)
        return getCommonSettings (false);

    // Built without a fallback, so a key missing here reads as missing rather than as the
    // all-users value.
    if (userSettingsAlone == nullptr)
        userSettingsAlone = std::make_unique<VantLib::SafePropertiesFile> (getUserSettingsFile(), options);

    return userSettingsAlone.get();
}

bool InstarroProperties::saveIfNeeded()
{
    auto saved = true;

    // A failed save does not end the loop: the remaining open files still get their turn.
    for (auto* file : {userSettings.get(), commonSettings.get(), userSettingsAlone.get()})
        if (file != nullptr && ! file->saveIfNeeded())
            saved = false;

    return saved;
}

// Each reset runs a destructor that saves pending changes but reports no result, so call
// saveIfNeeded first to learn of a failure.
void InstarroProperties::closeFiles()
{
    // The per-user file refers to the all-users one as its fallback: it goes first.
    userSettingsAlone.reset();
    userSettings.reset();
    commonSettings.reset();
}

juce::String InstarroProperties::getContentLibraryKey (const juce::String& productName)
{
    return "InstallLocation_" + productName + "_ContentLibrary";
}

juce::String InstarroProperties::readContentLibraryLocation (const juce::String& productName,
                                                             const FolderLocations& folderLocations)
{
    InstarroProperties properties (folderLocations);
    const auto key = getContentLibraryKey (productName);
    juce::StringArray values;

    for (auto scope : {Scope::currentUser, Scope::allUsers})
        if (const auto value = properties.getSettingsFile (scope)->getValue (key); value.isNotEmpty())
            values.add (value);

    // With a per-user "/A" lacking the library folder and an all-users "/B" holding it, the loop
    // skips "/A" and returns "/B". The absolute-path test comes first because juce::File expects a
    // full path.
    for (const auto& value : values)
        if (juce::File::isAbsolutePath (value) &&
            juce::File (value).getChildFile ("Library." + productName).isDirectory())
            return value;

    // juce::StringArray returns an empty string for an index out of range, so an empty list needs
    // no check of its own.
    return values[0];
}
