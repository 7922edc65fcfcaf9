#include "shared/InstarroProperties.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using VantLib::Platform::FolderLocations;

struct Folders
{
    juce::File home = tovi::test::makeTemporaryFolder ("home");
    juce::File root = tovi::test::makeTemporaryFolder ("root");
    FolderLocations locations = FolderLocations::forHomeFolder (home, root);

    juce::File userFile() const { return home.getChildFile (".config/Kelvarn/Instarro/Instarro.settings"); }
    juce::File allUsersFile() const
    {
        return root.getChildFile ("var/lib/Kelvarn/Instarro/Instarro.settings");
    }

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
    InstarroProperties properties;
    EXPECT_EQ (properties.getCommonSettingsFile().getFullPathName(),
               "/var/lib/Kelvarn/Instarro/Instarro.settings");
}

TEST (InstarroProperties, ContentLibraryIsReadFromTheAllUsersFileOnly)
{
    const auto key = InstarroProperties::getContentLibraryKey ("Tovi3");
    EXPECT_EQ (key, "InstallLocation_Tovi3_ContentLibrary");

    Folders folders;
    EXPECT_EQ (InstarroProperties::readContentLibraryLocation ("Tovi3", folders.locations), "");

    folders.write (folders.userFile(), key, "/per/user/library");
    EXPECT_EQ (InstarroProperties::readContentLibraryLocation ("Tovi3", folders.locations), "");

    folders.write (folders.allUsersFile(), "installlocation_tovi3_contentlibrary", "/all/users/library");
    EXPECT_EQ (InstarroProperties::readContentLibraryLocation ("Tovi3", folders.locations),
               "/all/users/library");
}

TEST (InstarroProperties, ReadingTheContentLibraryWritesNothing)
{
    Folders folders;
    folders.write (folders.allUsersFile(), InstarroProperties::getContentLibraryKey ("Tovi3"), "/library");
    const auto before = folders.allUsersFile().loadFileAsString();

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
        EXPECT_FALSE (user->containsKey ("InstallLocation_VST_64"));

        user->setValue ("InstallLocation_Tovi3_VST_64", "/home/me/.vst");
    }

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

    EXPECT_EQ (properties.getCommonSettings (true), properties.getUserSettings());
    EXPECT_NE (properties.getCommonSettings (false), properties.getUserSettings());
}

} // namespace
