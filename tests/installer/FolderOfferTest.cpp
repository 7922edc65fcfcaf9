#include "TestInstallation.h"
#include "installer/PluginLocationInstaller.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using tovi::test::TestInstallation;
using RunKind = InstallerEnvironment::RunKind;

tovi::test::PackageEntries fullPackage()
{
    auto package = tovi::test::soundPackage();
    package.emplace_back ("VST/Tovi3.vst/Contents/x86_64-linux/Tovi3.so", "vst");
    package.emplace_back ("ContentLibrary/Halls/Church.tovi3", "impulse");
    return package;
}

/** A temporary system with the full package and the view started on it for the user "root". */
struct System
{
    explicit System (RunKind runKind)
        : installation (runKind)
    {
        installation.installPackage (fullPackage());
    }

    bool forAllUsers() const { return installation.environment.isForAllUsers(); }

    juce::File vst3Folder() const
    {
        return forAllUsers() ? installation.root.getChildFile ("usr/local/lib/vst3") : userVst3Folder();
    }

    juce::File userVst3Folder() const { return installation.home.getChildFile (".vst3"); }

    juce::File makeFolder (const juce::String& path) const
    {
        const auto folder = installation.home.getChildFile ("elsewhere").getChildFile (path);
        folder.createDirectory();
        return folder;
    }

    void store (const juce::String& key, const juce::String& value) const
    {
        installation.storeSetting (forAllUsers(), key, value);
    }

    /** Starts the view and runs the set-up that follows the licence agreement. */
    MainContentComponent& agree()
    {
        view = installation.start ("root \"" + installation.home.getFullPathName() + "\"");
        view->handleCommandMessage (1);
        return *view;
    }

    juce::String offer (const juce::String& formatName) const
    {
        for (auto* row : view->getInstallers())
            if (row->getFormatName() == formatName)
                return row->folderChooser.getCurrentFile().getFullPathName();

        return "no row";
    }

    TestInstallation installation;
    std::unique_ptr<MainContentComponent> view;
};

TEST (InstallerFolderOffers, PluginRowsOfferTheFolderWhereTheBundleIsOrTheMakersFolder)
{
    struct Case
    {
        const char* name;
        std::function<juce::File (System&)> prepare; // gives the expected offer, or none for the default
        bool foundInOldLocation;
    };

    const Case cases[] = {
        {"stored folder holding the bundle",
         [] (System& s)
         {
             const auto stored = s.makeFolder ("old place");
             stored.getChildFile ("Tovi3.vst3").createDirectory();
             s.vst3Folder().getChildFile ("Other/Tovi3.vst3").createDirectory();
             s.store ("InstallLocation_Tovi3_VST3_64", stored.getFullPathName());
             return stored;
         },
         true},
        {"stored under the kind's key only",
         [] (System& s)
         {
             const auto stored = s.makeFolder ("older place");
             stored.getChildFile ("Tovi3.vst3").createDirectory();
             s.store ("InstallLocation_VST3_64", stored.getFullPathName());
             return stored;
         },
         true},
        {"bundle deeper below the stored folder",
         [] (System& s)
         {
             const auto stored = s.makeFolder ("old place");
             stored.getChildFile ("a/b/Tovi3.vst3").createDirectory();
             s.store ("InstallLocation_Tovi3_VST3_64", stored.getFullPathName());
             return stored.getChildFile ("a/b");
         },
         false},
        {"bundle in a sub-folder of the VST3 folder, letter case differing",
         [] (System& s)
         {
             s.vst3Folder().getChildFile ("Vendor/Sub/tovi3.VST3").createDirectory();
             return s.vst3Folder().getChildFile ("Vendor/Sub");
         },
         false},
        {"bundle in the user's own VST3 folder",
         [] (System& s)
         {
             s.userVst3Folder().getChildFile ("Mine/Tovi3.vst3").createDirectory();
             return s.userVst3Folder().getChildFile ("Mine");
         },
         false},
        {"stored folder without the bundle, none anywhere",
         [] (System& s)
         {
             const auto stored = s.makeFolder ("chosen before");
             s.store ("InstallLocation_Tovi3_VST3_64", stored.getFullPathName());
             return stored;
         },
         false},
        {"stored folder that no longer exists",
         [] (System& s)
         {
             s.store ("InstallLocation_Tovi3_VST3_64",
                      s.installation.home.getChildFile ("gone").getFullPathName());
             return juce::File();
         },
         false},
        {"stored text that is no absolute path",
         [] (System& s)
         {
             s.makeFolder ("relative");
             s.store ("InstallLocation_Tovi3_VST3_64", "relative");
             return juce::File();
         },
         false},
        {"nothing at all", [] (System&) { return juce::File(); }, false},
    };

    for (const auto runKind : {RunKind::allUsers, RunKind::currentUser})
    {
        for (const auto& c : cases)
        {
            System system (runKind);
            const auto expected = c.prepare (system);
            system.agree();

            const auto defaultOffer =
                system.forAllUsers() ? system.installation.root.getChildFile ("usr/local/lib/vst3/Kelvarn")
                                     : system.installation.home.getChildFile (".vst3/Kelvarn");
            const auto expectedOffer = expected == juce::File() ? defaultOffer : expected;
            const auto runName = system.forAllUsers() ? "all users: " : "one user: ";

            EXPECT_EQ (system.offer ("VST3"), expectedOffer.getFullPathName()) << runName << c.name;
            EXPECT_EQ (system.view->getLogEditorText().contains ("File found in old location"),
                       c.foundInOldLocation)
                << runName << c.name;
            EXPECT_TRUE (system.installation.presenter.boxes.empty()) << runName << c.name;
        }
    }
}

TEST (InstallerFolderOffers, MakersFolderFollowsTheFoldersThatExist)
{
    struct Case
    {
        const char* name;
        const char* existing; // below the root ("/...") or the home ("~/...")
        const char* offer;
    };

    // A run for all users with the VST row.
    const Case cases[] = {
        {"none", "", "/usr/local/lib/vst/Kelvarn"},
        {"system folder", "/usr/local/lib/vst", "/usr/local/lib/vst/Kelvarn"},
        {"user folder only", "~/.vst", "~/.vst/Kelvarn"},
        {"user maker folder", "~/.vst/Kelvarn", "~/.vst/Kelvarn"},
    };

    for (const auto& c : cases)
    {
        System system (RunKind::allUsers);
        const auto resolve = [&] (const juce::String& path)
        {
            return path.startsWith ("~/") ? system.installation.home.getChildFile (path.substring (2))
                                          : system.installation.root.getChildFile (path.substring (1));
        };

        if (juce::String (c.existing).isNotEmpty())
            resolve (c.existing).createDirectory();

        system.agree();
        EXPECT_EQ (system.offer ("VST"), resolve (c.offer).getFullPathName()) << c.name;
    }
}

TEST (InstallerFolderOffers, LibraryRowOffersTheRunsLibraryFolderBehindItsCover)
{
    for (const auto runKind : {RunKind::allUsers, RunKind::currentUser})
    {
        System system (runKind);
        const auto stored = system.makeFolder ("stored library");
        stored.getChildFile ("Library.Tovi3").createDirectory();
        system.store ("InstallLocation_Tovi3_ContentLibrary", stored.getFullPathName());

        auto& view = system.agree();

        const auto expected = system.forAllUsers()
                                  ? system.installation.root.getChildFile ("var/lib/Kelvarn/Tovi3")
                                  : system.installation.dataHome.getChildFile ("Kelvarn/Tovi3");
        EXPECT_EQ (system.offer ("ContentLibrary"), expected.getFullPathName());

        auto& row = *view.getInstallers()[0];
        ASSERT_TRUE (row.isLibrary());
        EXPECT_EQ (row.getTargetFolder(), expected.getChildFile ("Library.Tovi3"));

        auto& cover = *row.hideSettingsComponent;
        EXPECT_EQ (cover.getParentComponent(), &row);
        EXPECT_TRUE (cover.isVisible());
        EXPECT_EQ (cover.getBounds(), row.folderChooser.getBounds());
        EXPECT_EQ (row.getIndexOfChildComponent (&cover), row.getNumChildComponents() - 1)
            << "in front of the chooser";

        // The first click explains and takes the cover away.
        const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent click (mouse, {5.0f, 5.0f}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &cover, &cover,
                                      juce::Time::getCurrentTime(), {5.0f, 5.0f},
                                      juce::Time::getCurrentTime(), 1, false);
        cover.mouseDown (click);

        ASSERT_EQ (system.installation.presenter.boxes.size(), 1u);
        const auto& box = system.installation.presenter.boxes[0];
        EXPECT_EQ (box.icon, juce::MessageBoxIconType::InfoIcon);
        EXPECT_EQ (box.title, "Please note:");
        EXPECT_EQ (box.message, "It's not recommended to change the default installation folder.");
        EXPECT_FALSE (cover.isVisible());
    }
}

TEST (InstallerFolderOffers, StoredFoldersComeFromTheRunsOwnSettingsFileOnly)
{
    for (const auto runKind : {RunKind::allUsers, RunKind::currentUser})
    {
        System system (runKind);
        const auto own = system.makeFolder ("own");
        own.getChildFile ("Tovi3.vst3").createDirectory();
        const auto other = system.makeFolder ("other");
        other.getChildFile ("Tovi3.vst").createDirectory();

        // The run's own file, written by hand with other letter cases in the key.
        const auto settings = system.installation.getSettingsFile (system.forAllUsers());
        settings.getParentDirectory().createDirectory();
        ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                               "  <VALUE name=\"installlocation_TOVI3_vst3_64\" val=\"" +
                                               own.getFullPathName() + "\"/>\n</PROPERTIES>\n"));

        // The other kind of run's file: never consulted.
        system.installation.storeSetting (! system.forAllUsers(), "InstallLocation_Tovi3_VST_64",
                                          other.getFullPathName());

        system.agree();

        EXPECT_EQ (system.offer ("VST3"), own.getFullPathName());
        EXPECT_NE (system.offer ("VST"), other.getFullPathName());
    }
}

TEST (InstallerFolderOffers, DamagedSettingsFileReadsAsEmptyAndStaysAsItWas)
{
    for (const auto runKind : {RunKind::allUsers, RunKind::currentUser})
    {
        System system (runKind);
        const auto settings = system.installation.getSettingsFile (system.forAllUsers());
        settings.getParentDirectory().createDirectory();
        const juce::String damaged = "<PROPERTIES><VALUE name=\"InstallLocation_Tovi3_VST3_64\" val=\"/x";
        ASSERT_TRUE (settings.replaceWithText (damaged));

        system.agree();

        const auto defaultOffer = system.forAllUsers()
                                      ? system.installation.root.getChildFile ("usr/local/lib/vst3/Kelvarn")
                                      : system.installation.home.getChildFile (".vst3/Kelvarn");
        EXPECT_EQ (system.offer ("VST3"), defaultOffer.getFullPathName());
        EXPECT_TRUE (system.installation.presenter.boxes.empty());

        system.view.reset();
        EXPECT_EQ (settings.loadFileAsString(), damaged);
    }
}

} // namespace
