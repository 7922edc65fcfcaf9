// The preset box's store: saving new preset files and deleting them.

#include "gui/frame/PluginPresetBox.h"

#include "platform/AtomicFile.h"

#include <cerrno>

namespace VantLib
{
namespace
{
const juce::String reservedSnapshotFileName ("Snapshot");

// Looks for the characters below 0x20 and for 0x7f; a tab or a line break in a pasted name is
// therefore enough to have it refused.
bool hasControlCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;

    return false;
}

/** A group is a relative path that stays inside the preset folder. */
bool isUsableGroup (const juce::String& group)
{
    // An empty group passes and stands for the preset folder itself. ".." is refused anywhere in
    // the text, so "a..b" fails too.
    return ! (group.startsWithChar ('/') || group.containsChar ('\\') || group.contains (".."));
}

// Number 0 leaves the name as it is; "Bass" with 2 and extension "xyz" gives "Bass (2).xyz".
juce::String numberedFileName (const juce::String& name, int number, const juce::String& extension)
{
    return (number == 0 ? name : name + " (" + juce::String (number) + ")") + "." + extension;
}
} // namespace

bool PluginPresetBox::savePreset (juce::String& name, const juce::String& group)
{
    // Kept for the emptiness check and the last error text, since name is overwritten with its
    // escaped form even when the save is then refused.
    const auto typedName = name;
    name = escapeName (name);

    if (typedName.trim().isEmpty())
        return refuse ("Please enter a name for the preset.");

    // The limit counts the escaped name, in which one "/" takes the nine bytes of "__slash__".
    if (hasControlCharacters (name) || name.getNumBytesAsUTF8() > (size_t) maxNameBytes)
        return refuse ("A preset name must not contain control characters or be longer than 200 bytes.");

    if (! isUsableGroup (group))
        return refuse ("A preset group must not begin with \"/\" or contain \"..\" or \"\\\".");

    if (group.isEmpty() && name == reservedSnapshotFileName)
        return refuse ("The name \"Snapshot\" is reserved for snapshots.");

    // The state is taken once, so each numbered attempt below writes the same bytes.
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    const auto folder = getGroupFolder (group);

    if (folder == juce::File() || ! (folder.isDirectory() || folder.createDirectory()))
        return refuse ("Could not save the preset to " + folder.getFullPathName() + ".");

    const auto written = writeNewPreset (name, typedName, folder, chunk);
    processor.getShared().presetListBroadcaster.sendChangeMessage();
    return written;
}

juce::File PluginPresetBox::getGroupFolder (const juce::String& group) const
{
    const auto presetFolder = processor.getPresetFolder();

    if (presetFolder == juce::File() || group.isEmpty())
        return presetFolder;

    // getChildFile takes an absolute path as it stands, so the resolved folder is checked as well
    // as the group's text.
    const auto folder = presetFolder.getChildFile (group);
    return folder.isAChildOf (presetFolder) ? folder : juce::File();
}

bool PluginPresetBox::writeNewPreset (juce::String& name, const juce::String& displayName,
                                      const juce::File& folder, const juce::MemoryBlock& chunk)
{
    for (int number = 0; number <= maxNameNumber; ++number)
    {
        const auto target = folder.getChildFile (numberedFileName (name, number, getPresetExtension()));

        // exists() follows links and reports a dangling one as missing; the second test keeps its
        // name from being taken.
        if (target.exists() || target.isSymbolicLink())
            continue;

        Platform::AtomicFileWriter writer (target);

        // An empty file would be taken for the default preset.
        if (! chunk.isEmpty() && writer.write (chunk.getData(), chunk.getSize()) && writer.commitAsNewFile())
        {
            // The caller gets the id relative to the preset folder, extension included, such as
            // "Bass (1).xyz".
            name = target.getRelativePathFrom (processor.getPresetFolder());
            return true;
        }

        // Another instance took the name meanwhile.
        if (writer.getError() == EEXIST)
            continue;

        // Any other error ends the search, as a full disk or a missing permission would stop the
        // next number as well.
        return refuse ("Could not save the preset to " + target.getFullPathName() + ".");
    }

    return refuse ("Could not save the preset: \"" + displayName + "\" and all its numbered names exist.");
}

// Returns false in every case, so that a caller can report and give up in one statement.
bool PluginPresetBox::refuse (const juce::String& text)
{
    processor.addErrorMessage (text);
    return false;
}

void PluginPresetBox::deletePreset (int index)
{
    {
        // The index is checked and used under one lock, so the list cannot change in between. The
        // lock is released before the other boxes are told to read the folder again.
        const juce::ScopedLock sl (presetListLock);

        if (juce::isPositiveAndBelow (index, presetFiles.size()))
            presetFiles.getReference (index).deleteFile();
    }

    processor.getShared().presetListBroadcaster.sendChangeMessage();
}

} // namespace VantLib
