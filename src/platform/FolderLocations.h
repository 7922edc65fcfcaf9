#pragma once

#include <juce_core/juce_core.h>

namespace VantLib::Platform
{

/** Where the folders that the product knows by their macOS names live on this system.

    One table for the whole product:
    - per user, "~/Library/Application Support/<rest>" is "$XDG_CONFIG_HOME/<rest>"
      (by default "~/.config/<rest>");
    - per user, "~/Music/Audio Music Apps/<rest>" is "$XDG_DATA_HOME/<rest>"
      (by default "~/.local/share/<rest>");
    - for all users, "/Library/Application Support/<rest>" is "/var/lib/<rest>";
    - the plug-in folders: "~/Library/Audio/Plug-Ins/VST3" is "~/.vst3", "~/Library/Audio/Plug-Ins/VST"
      is "~/.vst", and for all users "/Library/Audio/Plug-Ins/VST3" is "/usr/local/lib/vst3" and
      "/Library/Audio/Plug-Ins/VST" is "/usr/local/lib/vst".
    Linux has no folders for Audio Unit or AAX plug-ins.

    The home folder and the all-users root (the folder that stands for "/") are given, so that a
    program can work for a user other than the one running it and tests can use temporary
    folders. The XDG variables belong to the running user: they are consulted only when the home
    folder is the running user's own.
*/
class FolderLocations
{
public:
    enum class Kind
    {
        userApplicationSupport,
        userAudioMusicApps,
        allUsersApplicationSupport,
        userVst3Plugins,
        userVstPlugins,
        allUsersVst3Plugins,
        allUsersVstPlugins
    };

    /** The running user's folders, all-users folders under "/". */
    static FolderLocations forCurrentUser();

    /** The folders of the user with this home folder. An empty home gives empty per-user
        folders. */
    static FolderLocations forHomeFolder (const juce::File& homeFolder,
                                          const juce::File& allUsersRoot = juce::File ("/"));

    /** Every folder given explicitly; empty configHome or dataHome take their defaults below
        homeFolder. */
    FolderLocations (const juce::File& homeFolder, const juce::File& configHome, const juce::File& dataHome,
                     const juce::File& allUsersRoot);

    /** The folder standing for one of the macOS folders of the table; empty when its root is
        empty. */
    juce::File getFolder (Kind kind) const;

    /** A file or folder below one of them; rest is a relative path with "/" separators. */
    juce::File locate (Kind kind, const juce::String& rest) const;

    /** Maps a macOS path text ("~/Library/Application Support/...", the home folder followed by
        "/Music/Audio Music Apps/...", "/Library/Application Support/...") to this system. Any
        other text gives an empty file, so a path that the table does not know is never used
        as it is. */
    juce::File translate (const juce::String& macPath) const;

    const juce::File& getHomeFolder() const noexcept { return homeFolder; }
    const juce::File& getAllUsersRoot() const noexcept { return allUsersRoot; }

private:
    juce::File homeFolder, configHome, dataHome, allUsersRoot;
};

} // namespace VantLib::Platform
