/*
 * Creates one folder per process under /tmp, points the environment at it and hands out subfolders
 * for tests. All functions share the static behind homeFolder(), so installTemporaryHome() has to
 * run before a folder is asked for. Removal deletes the whole tree, the tests' subfolders
 * included.
 */
#include "support/TemporaryHome.h"

#include <cstdlib>
#include <unistd.h>

namespace tovi::test
{
namespace
{
juce::File& homeFolder()
{
    static juce::File folder;
    return folder;
}
} // namespace

juce::File getTemporaryHome()
{
    return homeFolder();
}

void installTemporaryHome()
{
    // A writable array, since mkdtemp replaces the X characters in place; made then points into
    // it.
    char pattern[] = "/tmp/tovi-test-home-XXXXXX";
    const char* made = ::mkdtemp (pattern);

    if (made == nullptr)
    {
        std::perror ("mkdtemp");
        std::abort();
    }

    homeFolder() = juce::File (juce::String (made));
    const auto home = homeFolder();

    const auto setVariable = [] (const char* name, const juce::File& folder)
    {
        // Creates missing parents as well, which .local/share needs.
        folder.createDirectory();
        ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
    };

    setVariable ("HOME", home);
    setVariable ("XDG_CONFIG_HOME", home.getChildFile (".config"));
    setVariable ("XDG_DATA_HOME", home.getChildFile (".local/share"));
    setVariable ("XDG_CACHE_HOME", home.getChildFile (".cache"));
    setVariable ("TMPDIR", home.getChildFile ("tmp"));
}

void removeTemporaryHome()
{
    // An empty File means that no folder was installed, so there is nothing to delete.
    if (homeFolder() != juce::File())
        homeFolder().deleteRecursively();
}

juce::File makeTemporaryFolder (const juce::String& prefix)
{
    // If the prefix is taken, a number is appended to it, so two tests with the same prefix get
    // different folders.
    auto folder = homeFolder().getChildFile ("tests").getNonexistentChildFile (prefix, {}, false);
    folder.createDirectory();
    return folder;
}

} // namespace tovi::test
