/*
 * Checks how the settings class finds and uses its two files, one below the user's home folder and
 * one for all users below the system root. The tests build both places from temporary folders,
 * write values into them as an installer would, and read them back through InstarroProperties. Two
 * kinds of reading are covered: settings objects, with or without a fallback from the user's file
 * to the all-users one, and the static lookup of the content library, which chooses between
 * recorded folders. Only the test of the shipped path uses the default locations, and it merely
 * asks for the file name.
 */
#include "shared/InstarroProperties.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using VantLib::Platform::FolderLocations;

// A private home and system root for one test, so that tests neither see each other's settings nor
// touch those of the machine.
struct Folders
{
    juce::File home = tovi::test::makeTemporaryFolder ("home");
    juce::File root = tovi::test::makeTemporaryFolder ("root");
    // Members are initialised in the order of declaration, so home and root must stay above this
    // line.
    FolderLocations locations = FolderLocations::forHomeFolder (home, root);

    // The expected paths are spelled out here and not taken from the class under test, so a
    // changed path in the class makes the tests fail.
    juce::File userFile() const { return home.getChildFile (".config/Kelvarn/Instarro/Instarro.settings"); }
    juce::File allUsersFile() const
    {
        return root.getChildFile ("var/lib/Kelvarn/Instarro/Instarro.settings");
    }

    // Writes with plain JUCE, independently of the class under test. Existing values in the file
    // are kept, since the constructor loads them, and saving creates missing parent folders. A
    // failed assertion leaves only this function, and the calling test goes on.
    void write (const juce::File& file, const juce::String& key, const juce::String& value) const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile properties (file, options);
        properties.setValue (key, value);
        ASSERT_TRUE (properties.save());
    }
};

TEST (InstarroProperties, OpensTheInstallersFilesOfThisSystem)
{
    Folders folders;
    InstarroProperties properties (folders.locations);

    EXPECT_EQ (properties.getUserSettingsFile(), folders.userFile());
    EXPECT_EQ (properties.getCommonSettingsFile(), folders.allUsersFile());
    EXPECT_EQ (properties.getUserSettings()->getFile(), folders.userFile());
    EXPECT_EQ (properties.getCommonSettings (false)->getFile(), folders.allUsersFile());

    const auto& options = properties.getStorageParameters();
    EXPECT_EQ (options.applicationName, "Instarro");
    EXPECT_EQ (options.folderName, "Kelvarn/Instarro");
    EXPECT_TRUE (options.ignoreCaseOfKeyNames);
    EXPECT_EQ (options.millisecondsBeforeSaving, 100);
}

TEST (InstarroProperties, ShippedAllUsersFileIsInVarLib)
{
    // Without an argument the real locations apply. The test asks for the path alone and writes
    // nothing there.
    InstarroProperties properties;
    EXPECT_EQ (properties.getCommonSettingsFile().getFullPathName(),
               "/var/lib/Kelvarn/Instarro/Instarro.settings");
}

TEST (InstarroProperties, ContentLibraryIsTheFirstRecordedFolderThatHoldsTheLibrary)
{
    EXPECT_EQ (InstarroProperties::getContentLibraryKey ("Tovi3"), "InstallLocation_Tovi3_ContentLibrary");

    enum class Recorded
    {
        none,
        installed, // the folder holds "Library.Tovi3"
        stale      // the folder no longer holds it
    };

    struct Case
    {
        const char* name;
        Recorded perUser, allUsers;
        const char* expected; // "user", "all" or "" for none
    };

    // In the stale case the user's file names a folder without the library and the all-users file
    // names one that holds it, so the lookup must pass over the first value and give "all".
    const Case cases[] = {
        {"per-user installation only", Recorded::installed, Recorded::none, "user"},
        {"all-users installation only", Recorded::none, Recorded::installed, "all"},
        {"both: the user's own comes first", Recorded::installed, Recorded::installed, "user"},
        {"stale per-user value hides nothing", Recorded::stale, Recorded::installed, "all"},
        {"nothing recorded", Recorded::none, Recorded::none, ""},
    };

    for (const auto& c : cases)
    {
        Folders folders;
        const auto userLibrary = tovi::test::makeTemporaryFolder ("user library");
        const auto allUsersLibrary = tovi::test::makeTemporaryFolder ("all users library");

        const auto record = [&] (Recorded recorded, const juce::File& settings, const juce::File& folder)
        {
            if (recorded == Recorded::none)
                return;

            // A stale folder is recorded as well and does exist; just the library inside it is
            // missing. The lookup therefore has to look for "Library.Tovi3" and not merely for the
            // folder.
            if (recorded == Recorded::installed)
            {
                ASSERT_TRUE (folder.getChildFile ("Library.Tovi3").createDirectory().wasOk());
            }

            // Written under another letter case than the reader asks for.
            folders.write (settings, "installlocation_tovi3_CONTENTLIBRARY", folder.getFullPathName());
        };

        record (c.perUser, folders.userFile(), userLibrary);
        record (c.allUsers, folders.allUsersFile(), allUsersLibrary);

        const juce::String expected = juce::String (c.expected) == "user"  ? userLibrary.getFullPathName()
                                      : juce::String (c.expected) == "all" ? allUsersLibrary.getFullPathName()
                                                                           : juce::String();

        EXPECT_EQ (InstarroProperties::readContentLibraryLocation ("Tovi3", folders.locations), expected)
            << c.name;
    }
}

TEST (InstarroProperties, ContentLibraryWithoutAnInstalledFolderGivesTheRecordedValue)
{
    // The caller then looks for "Library.Tovi3" in it, finds nothing and tells the user.
    Folders folders;
    folders.write (folders.userFile(), "InstallLocation_Tovi3_ContentLibrary", "/gone/per/user");
    folders.write (folders.allUsersFile(), "InstallLocation_Tovi3_ContentLibrary", "/gone/all/users");

    // Neither folder holds the library, so the user's value wins by order. The empty result
    // belongs to the case where nothing is recorded, as in the table above.
    EXPECT_EQ (InstarroProperties::readContentLibraryLocation ("Tovi3", folders.locations), "/gone/per/user");
}

TEST (InstarroProperties, EachInstallationScopeHasItsOwnFileWithoutFallback)
{
    Folders folders;
    folders.write (folders.allUsersFile(), "InstallLocation_VST3_64", "/usr/local/lib/vst3/Kelvarn");
    folders.write (folders.userFile(), "InstallLocation_VST_64", "/home/me/.vst");

    {
        // The inner block ends the life of the settings object, which writes the pending change to
        // disk before the files are read below.
        InstarroProperties properties (folders.locations);
        auto* user = properties.getSettingsFile (InstarroProperties::Scope::currentUser);
        auto* allUsers = properties.getSettingsFile (InstarroProperties::Scope::allUsers);

        EXPECT_EQ (user->getFile(), folders.userFile());
        EXPECT_EQ (allUsers->getFile(), folders.allUsersFile());
        // This key is present in the all-users file, yet the lookup by scope gives an empty
        // string. The object from getUserSettings would fall back to the other file, as a later
        // test shows.
        EXPECT_EQ (user->getValue ("installlocation_vst3_64"), "");
        EXPECT_EQ (user->getValue ("INSTALLLOCATION_VST_64"), "/home/me/.vst");
        EXPECT_EQ (allUsers->getValue ("InstallLocation_VST_64"), "");
        EXPECT_EQ (allUsers->getValue ("installLocation_VST3_64"), "/usr/local/lib/vst3/Kelvarn");

        // The new value must reach only the file of its own scope, which the two checks after the
        // block confirm.
        allUsers->setValue ("InstallLocation_Tovi3_VST3_64", "/usr/local/lib/vst3/Kelvarn");
    }

    EXPECT_TRUE (folders.allUsersFile().loadFileAsString().contains ("InstallLocation_Tovi3_VST3_64"));
    EXPECT_FALSE (folders.userFile().loadFileAsString().contains ("InstallLocation_Tovi3_VST3_64"));
}

TEST (InstarroProperties, ReadingTheContentLibraryWritesNothing)
{
    Folders folders;
    folders.write (folders.allUsersFile(), InstarroProperties::getContentLibraryKey ("Tovi3"), "/library");
    const auto before = folders.allUsersFile().loadFileAsString();

    // The result does not matter here. The user's file does not exist yet, and the lookup must
    // neither create it nor rewrite the all-users file.
    InstarroProperties::readContentLibraryLocation ("Tovi3", folders.locations);

    EXPECT_FALSE (folders.userFile().exists());
    EXPECT_EQ (folders.allUsersFile().loadFileAsString(), before);
}

TEST (InstarroProperties, UserSettingsFallBackToTheAllUsersFileAndTakeTheInstallersWrites)
{
    Folders folders;
    folders.write (folders.allUsersFile(), "InstallLocation_VST_64", "/usr/lib/vst");

    {
        InstarroProperties properties (folders.locations);
        auto* user = properties.getUserSettings();

        EXPECT_EQ (user->getValue ("InstallLocation_VST_64"), "/usr/lib/vst");
        // The fallback serves the value without copying it, so the user's own set still lacks the
        // key.
        EXPECT_FALSE (user->containsKey ("InstallLocation_VST_64"));

        user->setValue ("InstallLocation_Tovi3_VST_64", "/home/me/.vst");
    }

    // Parsed as raw XML to pin down the stored form: a PROPERTIES root whose VALUE children carry
    // the attributes "name" and "val".
    const auto xml = juce::parseXML (folders.userFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    const auto* value = xml->getChildByAttribute ("name", "InstallLocation_Tovi3_VST_64");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getTagName(), "VALUE");
    EXPECT_EQ (value->getStringAttribute ("val"), "/home/me/.vst");
    EXPECT_FALSE (folders.allUsersFile().loadFileAsString().contains ("Tovi3_VST_64"));
}

TEST (InstarroProperties, ReadOnlyAllUsersFileGivesTheUserSettingsWhenAskedTo)
{
    Folders folders;
    // A file where the all-users folder should be: the all-users file cannot be written.
    ASSERT_TRUE (folders.root.getChildFile ("var/lib/Kelvarn").create().wasOk());

    InstarroProperties properties (folders.locations);

    // With true, the caller gets the user's settings when the all-users file cannot be written;
    // with false, it gets the all-users object regardless. The pointers are compared, so it must
    // be the very same object.
    EXPECT_EQ (properties.getCommonSettings (true), properties.getUserSettings());
    EXPECT_NE (properties.getCommonSettings (false), properties.getUserSettings());
}

} // namespace
