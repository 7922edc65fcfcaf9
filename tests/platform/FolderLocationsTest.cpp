/*
 * Checks how FolderLocations turns a folder kind or a macOS path text into a Linux folder. Tests
 * built on forHomeFolder pass a fixed home, and mostly a fixed root, so their expected paths are
 * the same on every machine. Tests built on forCurrentUser depend on the process environment, so
 * those about the XDG variables set them through ScopedEnvironment before they build the object.
 * Results are compared as paths, so the expected folders do not have to exist.
 */
#include "platform/FolderLocations.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
using VantLib::Platform::FolderLocations;
using Kind = FolderLocations::Kind;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* variableName, const char* value)
        : name (variableName)
    {
        // The old value is copied into a string because the pointer from getenv may become invalid
        // as soon as the variable is changed below.
        if (const auto* old = std::getenv (name))
            previous = std::string (old);

        // A null value removes the variable, while "" leaves it set but empty. The test of ignored
        // XDG variables needs that second state.
        if (value == nullptr)
            ::unsetenv (name);
        else
            ::setenv (name, value, 1);
    }

    ~ScopedEnvironment()
    {
        // A variable that did not exist before is removed again, not left behind as an empty one,
        // so later tests in this process see the environment they would have seen.
        if (previous)
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object. The tests pass string literals.
    const char* name;
    // Has no value when the variable was not set, which is different from holding an empty string.
    std::optional<std::string> previous;
};

const juce::File someHome ("/home/someone");
const juce::File someRoot ("/srv/chroot");

TEST (FolderLocations, MapsEachMacFolderOfTheTableBelowTheGivenHomeAndRoot)
{
    const auto locations = FolderLocations::forHomeFolder (someHome, someRoot);

    struct Case
    {
        Kind kind;
        const char* rest;
        const char* expected;
    };

    // Per-user kinds must land below the home and all-users kinds below the root:
    // "Kelvarn/Tovi3.vst3" becomes /srv/chroot, then /usr/local/lib/vst3, then the rest. An empty
    // rest gives the folder itself, without a slash at the end.
    const Case cases[] = {
        {Kind::userApplicationSupport, "Kelvarn/Tovi3/Tovi3.settings",
         "/home/someone/.config/Kelvarn/Tovi3/Tovi3.settings"},
        {Kind::userAudioMusicApps, "Kelvarn/Tovi3.settings",
         "/home/someone/.local/share/Kelvarn/Tovi3.settings"},
        {Kind::allUsersApplicationSupport, "Kelvarn/Instarro/Instarro.settings",
         "/srv/chroot/var/lib/Kelvarn/Instarro/Instarro.settings"},
        {Kind::userAudioMusicApps, "", "/home/someone/.local/share"},
        {Kind::userVst3Plugins, "Kelvarn", "/home/someone/.vst3/Kelvarn"},
        {Kind::userVstPlugins, "", "/home/someone/.vst"},
        {Kind::allUsersVst3Plugins, "Kelvarn/Tovi3.vst3",
         "/srv/chroot/usr/local/lib/vst3/Kelvarn/Tovi3.vst3"},
        {Kind::allUsersVstPlugins, "", "/srv/chroot/usr/local/lib/vst"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (locations.locate (c.kind, c.rest).getFullPathName(), juce::String (c.expected)) << c.rest;
}

TEST (FolderLocations, ShippedAllUsersFoldersAreTheSystemsOwn)
{
    // No root is passed here, so the all-users folders must come out without any prefix.
    const auto locations = FolderLocations::forCurrentUser();
    EXPECT_EQ (locations.getFolder (Kind::allUsersApplicationSupport).getFullPathName(), "/var/lib");
    EXPECT_EQ (locations.getFolder (Kind::allUsersVst3Plugins).getFullPathName(), "/usr/local/lib/vst3");
    EXPECT_EQ (locations.getFolder (Kind::allUsersVstPlugins).getFullPathName(), "/usr/local/lib/vst");
}

TEST (FolderLocations, TranslatesMacPathTextsOfTheTableAndRefusesOthers)
{
    const auto locations = FolderLocations::forHomeFolder (someHome, someRoot);

    struct Case
    {
        const char* macPath;
        const char* expected; // empty: not in the table
    };

    // "~" and the written-out home must lead to the same folder. A table entry matches only at a
    // folder boundary: ".../VST2" begins with ".../VST" but is refused, and so is "Application
    // SupportX". A home other than the given one is refused too.
    const Case cases[] = {
        {"~/Library/Application Support/Kelvarn/Tovi3/Tovi3.settings",
         "/home/someone/.config/Kelvarn/Tovi3/Tovi3.settings"},
        {"/home/someone/Library/Application Support/Kelvarn", "/home/someone/.config/Kelvarn"},
        {"~/Music/Audio Music Apps/Kelvarn/Tovi Impulses",
         "/home/someone/.local/share/Kelvarn/Tovi Impulses"},
        {"/home/someone/Music/Audio Music Apps", "/home/someone/.local/share"},
        {"/Library/Application Support/Kelvarn/Instarro/Instarro.settings",
         "/srv/chroot/var/lib/Kelvarn/Instarro/Instarro.settings"},
        {"~/Library/Audio/Plug-Ins/VST3/Kelvarn", "/home/someone/.vst3/Kelvarn"},
        {"/home/someone/Library/Audio/Plug-Ins/VST", "/home/someone/.vst"},
        {"/Library/Audio/Plug-Ins/VST3/Tovi3.vst3", "/srv/chroot/usr/local/lib/vst3/Tovi3.vst3"},
        {"/Library/Audio/Plug-Ins/VST/Kelvarn", "/srv/chroot/usr/local/lib/vst/Kelvarn"},
        {"/Library/Audio/Plug-Ins/VST2", ""},
        {"/Library/Audio/Plug-Ins/Components/Tovi3.component", ""},
        {"/Library/Application SupportX/Kelvarn", ""},
        {"~/Library/Preferences/Tovi3.plist", ""},
        {"/home/other/Library/Application Support/Kelvarn", ""},
        {"/tmp/Kelvarn", ""},
        {"", ""},
    };

    // A refused path comes back as an empty juce::File, whose full path name is the empty string,
    // so it equals the "" in the table.
    for (const auto& c : cases)
        EXPECT_EQ (locations.translate (c.macPath).getFullPathName(), juce::String (c.expected)) << c.macPath;
}

TEST (FolderLocations, RunningUsersXdgVariablesReplaceTheDefaults)
{
    const auto config = tovi::test::makeTemporaryFolder ("config");
    const auto data = tovi::test::makeTemporaryFolder ("data");
    // The text pointer has to stay valid only until the constructor returns, because setenv copies
    // the value.
    ScopedEnvironment configVariable ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8());
    ScopedEnvironment dataVariable ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8());

    const auto locations = FolderLocations::forCurrentUser();

    // The variable's value is the whole folder: nothing like ".config" may be added to it.
    EXPECT_EQ (locations.getFolder (Kind::userApplicationSupport), config);
    EXPECT_EQ (locations.getFolder (Kind::userAudioMusicApps), data);
    EXPECT_EQ (locations.getHomeFolder(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

TEST (FolderLocations, XdgVariablesThatAreEmptyOrRelativeAreIgnored)
{
    ScopedEnvironment configVariable ("XDG_CONFIG_HOME", "");
    ScopedEnvironment dataVariable ("XDG_DATA_HOME", "relative/share");

    const auto locations = FolderLocations::forCurrentUser();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    EXPECT_EQ (locations.getFolder (Kind::userApplicationSupport), home.getChildFile (".config"));
    EXPECT_EQ (locations.getFolder (Kind::userAudioMusicApps), home.getChildFile (".local/share"));
}

TEST (FolderLocations, AnotherUsersHomeIgnoresTheRunningUsersXdgVariables)
{
    // An absolute path, so it is not the rule about empty or relative values that makes
    // forHomeFolder pass it over.
    ScopedEnvironment configVariable ("XDG_CONFIG_HOME", "/somewhere/else");

    const auto locations = FolderLocations::forHomeFolder (someHome);

    EXPECT_EQ (locations.getFolder (Kind::userApplicationSupport).getFullPathName(), "/home/someone/.config");
}

TEST (FolderLocations, EmptyHomeGivesEmptyPerUserLocations)
{
    const auto locations = FolderLocations::forHomeFolder (juce::File(), someRoot);

    EXPECT_EQ (locations.locate (Kind::userApplicationSupport, "Kelvarn"), juce::File());
    EXPECT_EQ (locations.locate (Kind::userAudioMusicApps, "Kelvarn"), juce::File());
    EXPECT_EQ (locations.translate ("~/Music/Audio Music Apps/Kelvarn"), juce::File());
    EXPECT_EQ (locations.getFolder (Kind::userVst3Plugins), juce::File());
    // The root was given, so a missing home must not empty the all-users folders as well.
    EXPECT_NE (locations.locate (Kind::allUsersApplicationSupport, "Kelvarn"), juce::File());
}

} // namespace
