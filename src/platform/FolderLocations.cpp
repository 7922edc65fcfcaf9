/*
 * Maps macOS folder names to Linux folders through one constant table. A lookup by kind finds the
 * entry, picks the base folder it names and appends the entry's subfolder. Translating a path text
 * runs the other way: it compares the text with the macOS names in the table, takes what follows
 * the match and hands it to the lookup by kind. An empty base folder stays empty all the way
 * through, so a missing home cannot turn into a path somewhere else.
 */
#include "platform/FolderLocations.h"

#include <cstdlib>
#include <optional>

namespace VantLib::Platform
{
namespace
{
// The folder of this system that each macOS folder of the table stands for.
enum class Base
{
    home,
    configHome,
    dataHome,
    allUsersRoot
};

// One row serves both directions: kind, base and folder give the place on this system, while
// macFolder and perUser recognise a macOS path.
struct TableEntry
{
    FolderLocations::Kind kind;
    const char* macFolder; // relative to the home folder when perUser, else to "/"
    bool perUser;
    Base base;
    const char* folder; // relative to base
};

constexpr TableEntry table[] = {
    {FolderLocations::Kind::userApplicationSupport, "Library/Application Support", true, Base::configHome,
     ""},
    {FolderLocations::Kind::userAudioMusicApps, "Music/Audio Music Apps", true, Base::dataHome, ""},
    {FolderLocations::Kind::allUsersApplicationSupport, "Library/Application Support", false,
     Base::allUsersRoot, "var/lib"},
    {FolderLocations::Kind::userVst3Plugins, "Library/Audio/Plug-Ins/VST3", true, Base::home, ".vst3"},
    {FolderLocations::Kind::userVstPlugins, "Library/Audio/Plug-Ins/VST", true, Base::home, ".vst"},
    {FolderLocations::Kind::allUsersVst3Plugins, "Library/Audio/Plug-Ins/VST3", false, Base::allUsersRoot,
     "usr/local/lib/vst3"},
    {FolderLocations::Kind::allUsersVstPlugins, "Library/Audio/Plug-Ins/VST", false, Base::allUsersRoot,
     "usr/local/lib/vst"},
};

// The XDG rules: a variable that is unset, empty or relative is ignored.
juce::File folderFromEnvironment (const char* name)
{
    const auto* value = std::getenv (name);

    if (value == nullptr)
        return {};

    const auto text = juce::String::fromUTF8 (value);
    return text.startsWithChar ('/') ? juce::File (text) : juce::File();
}

// Tests the base first so that an empty one gives an empty result instead of a path made from rest
// alone.
juce::File childOrEmpty (const juce::File& folder, const juce::String& rest)
{
    if (folder == juce::File())
        return {};

    return rest.isEmpty() ? folder : folder.getChildFile (rest);
}

// The part of path after prefix, when path is prefix itself or continues with a "/".
std::optional<juce::String> restAfter (const juce::String& path, const juce::String& prefix)
{
    // An empty optional means no match, while an empty string means that path is the prefix
    // itself. Callers rely on the difference.
    if (prefix.isEmpty() || ! path.startsWith (prefix))
        return std::nullopt;

    const auto rest = path.substring (prefix.length());

    if (rest.isEmpty())
        return juce::String();

    // Keeps a match on whole folder names: "/Library/Audio/Plug-Ins/VST3/a" starts with the VST
    // entry's path, but the rest "3/a" has no leading "/", so it is left for the VST3 entry.
    if (! rest.startsWithChar ('/'))
        return std::nullopt;

    return rest.trimCharactersAtStart ("/");
}
} // namespace

FolderLocations FolderLocations::forCurrentUser()
{
    return forHomeFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

FolderLocations FolderLocations::forHomeFolder (const juce::File& home, const juce::File& root)
{
    const auto isRunningUser =
        home != juce::File() && home == juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // For another user the empty config and data folders make the constructor use the defaults
    // below that user's home.
    if (! isRunningUser)
        return {home, {}, {}, root};

    return {home, folderFromEnvironment ("XDG_CONFIG_HOME"), folderFromEnvironment ("XDG_DATA_HOME"), root};
}

// With an empty home, a config or data folder that was not given stays empty too.
FolderLocations::FolderLocations (const juce::File& home, const juce::File& config, const juce::File& data,
                                  const juce::File& root)
    : homeFolder (home)
    , configHome (config != juce::File() ? config : childOrEmpty (home, ".config"))
    , dataHome (data != juce::File() ? data : childOrEmpty (home, ".local/share"))
    , allUsersRoot (root)
{
}

juce::File FolderLocations::getFolder (Kind kind) const
{
    for (auto& entry : table)
    {
        if (entry.kind != kind)
            continue;

        switch (entry.base)
        {
            case Base::home:
                return childOrEmpty (homeFolder, entry.folder);
            case Base::configHome:
                return childOrEmpty (configHome, entry.folder);
            case Base::dataHome:
                return childOrEmpty (dataHome, entry.folder);
            case Base::allUsersRoot:
                return childOrEmpty (allUsersRoot, entry.folder);
        }
    }

    return {};
}

juce::File FolderLocations::locate (Kind kind, const juce::String& rest) const
{
    // getChildFile treats text with a leading "/" as an absolute path and would drop the base
    // folder, so leading slashes are removed first.
    return childOrEmpty (getFolder (kind), rest.trimCharactersAtStart ("/"));
}

juce::File FolderLocations::translate (const juce::String& macPath) const
{
    for (auto& entry : table)
    {
        // Per-user entries match in two spellings. With the default config folder,
        // "~/Library/Application Support/a/b" leaves "a/b" and becomes ".config/a/b" below the
        // home folder. The spelling with the full home path is tried only when the first fails and
        // a home is known.
        if (entry.perUser)
        {
            const auto folder = juce::String (entry.macFolder);
            auto rest = restAfter (macPath, "~/" + folder);

            if (! rest && homeFolder != juce::File())
                rest = restAfter (macPath, homeFolder.getChildFile (folder).getFullPathName());

            if (rest)
                return locate (entry.kind, *rest);
        }
        else if (auto rest = restAfter (macPath, "/" + juce::String (entry.macFolder)))
        {
            // The text is matched against "/" itself, not against allUsersRoot, which takes effect
            // only in the resulting path.
            return locate (entry.kind, *rest);
        }
    }

    return {};
}

} // namespace VantLib::Platform
