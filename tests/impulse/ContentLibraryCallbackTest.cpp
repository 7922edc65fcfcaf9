/*
 * Tests how the content library's folder is found and how it serves to locate impulse files. A
 * settings file as an installer leaves it is written below a temporary root, and findLibraryFolder
 * must turn its entry into the library path or give an empty text. The last test follows one
 * impulse from saving to loading with the library in a different folder each time. It goes through
 * MultiPlatformFileLocation, which combines a saved relative path with the library's present
 * folder.
 */
#include "impulse/ContentLibraryCallback.h"

#include "impulse/MultiPlatformFileLocation.h"
#include "support/FolderCallback.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

using VantLib::ContentLibraryCallback;
using VantLib::Platform::FolderLocations;

namespace
{
/** A home folder and an all-users root of their own, with the installer's all-users file. */
struct InstalledSystem
{
    juce::File home = tovi::test::makeTemporaryFolder ("home");
    juce::File root = tovi::test::makeTemporaryFolder ("root");
    // Built from home and root, so it must stay declared after them: members are initialised in
    // order of declaration.
    FolderLocations locations = FolderLocations::forHomeFolder (home, root);

    // Writes one entry as an XML properties file at the place below the root where the lookup
    // expects it. It must return void, because ASSERT_TRUE leaves the function with a plain
    // return; a failure ends this helper, not the calling test.
    void recordInstallation (const juce::String& key, const juce::String& folder) const
    {
        const auto file = root.getChildFile ("var/lib/Kelvarn/Instarro/Instarro.settings");
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile settings (file, options);
        settings.setValue (key, folder);
        ASSERT_TRUE (settings.save());
    }
};
} // namespace

TEST (ContentLibraryCallback, findsTheLibraryFolderInsideTheInstalledFolder)
{
    InstalledSystem system;
    const auto installed = tovi::test::makeTemporaryFolder ("Tovi3 Content");
    system.recordInstallation ("InstallLocation_Tovi3_ContentLibrary", installed.getFullPathName());

    const auto folder = ContentLibraryCallback::findLibraryFolder (system.locations);
    // The entry names the installed folder, and the library is a fixed subfolder of it. That
    // subfolder is not created here, so the result does not depend on it being there.
    EXPECT_EQ (folder, installed.getFullPathName() + "/Library.Tovi3");

    ContentLibraryCallback callback (folder);
    EXPECT_EQ (callback.getBaseDirectoryPath(), folder);
    EXPECT_EQ (callback.getLibraryId(), "Tovi3ContentLibrary");
    // This library serves files from disk and has no data for the identifier asked for.
    EXPECT_EQ (callback.getMemoryData ("anything").size, 0);
}

TEST (ContentLibraryCallback, givesNoFolderWithoutAnInstallation)
{
    {
        InstalledSystem system;
        EXPECT_TRUE (ContentLibraryCallback::findLibraryFolder (system.locations).isEmpty()) << "no file";
    }

    // Three entries that must not count: another product's key, the right key with an empty value,
    // and the right key with a path that is not absolute.
    const std::pair<const char*, const char*> entries[] = {
        {"InstallLocation_OtherProduct_ContentLibrary", "/opt/Other"},
        {"InstallLocation_Tovi3_ContentLibrary", ""},
        {"InstallLocation_Tovi3_ContentLibrary", "relative/folder"},
    };

    for (const auto& [key, value] : entries)
    {
        // A new system for each entry, so that no earlier settings file can affect the result.
        InstalledSystem system;
        system.recordInstallation (key, value);
        EXPECT_TRUE (ContentLibraryCallback::findLibraryFolder (system.locations).isEmpty())
            << key << " " << value;
    }
}

TEST (ContentLibraryCallback, locatesImpulsesOfALibraryThatWasInstalledElsewhere)
{
    const auto first = tovi::test::makeTemporaryFolder ("first install");
    const auto second = tovi::test::makeTemporaryFolder ("second install");
    tovi::test::FolderCallback user (tovi::test::makeTemporaryFolder ("user").getFullPathName(),
                                     "ToviUserImpulsesDirectory");

    // Saved on a machine with the library in the first folder...
    ContentLibraryCallback before (first.getChildFile ("Library.Tovi3").getFullPathName());
    const auto savedPath = first.getChildFile ("Library.Tovi3/Halls/Church.tovi3").getFullPathName();
    // Two libraries are offered; the path lies in the folder of the second, and its relative path
    // is counted from there.
    const VantLib::MultiPlatformFileLocation saved (savedPath, {&user, &before});
    ASSERT_EQ (saved.getFields().relativePath, "Halls/Church.tovi3");

    // ...and loaded where it lies in the second one.
    const auto now = second.getChildFile ("Library.Tovi3/Halls/Church.tovi3");
    // Only the second place gets a real file. The first path never exists on disk, so resolving
    // can't succeed through the saved absolute path.
    now.getParentDirectory().createDirectory();
    ASSERT_TRUE (now.replaceWithText ("impulse"));
    ContentLibraryCallback after (second.getChildFile ("Library.Tovi3").getFullPathName());

    // Takes the saved absolute and relative paths with the library as it is now. Resolving must
    // join the relative path to the new folder and report no error.
    const VantLib::MultiPlatformFileLocation restored ({savedPath, saved.getFields().relativePath, &after});
    juce::String error;
    EXPECT_EQ (restored.resolveFile (error), now.getFullPathName());
    EXPECT_TRUE (error.isEmpty());
}
