#pragma once

#include "installer/ZipDirectory.h"

/** Writes a row's folders, files and links below its target folder.

    The target is opened once, itself never through a link; every folder below it is reached
    from there through descriptors opened without following links, so no link on the disk, old or
    planted, can lead a write elsewhere. A file is written under a name of its own in its folder,
    checked against the entry's stated size and CRC-32 and flushed before it takes its name; a
    link is made under a name of its own and renamed. So an interruption leaves each item old or
    new. Files get 0644 and folders 0755, less the umask.

    Each operation answers why it failed (the system's reason, or "damaged package entry"), or
    nothing when it succeeded.
*/
class TargetWriter
{
public:
    /** The reason given for an entry whose data differs from its stated size or CRC-32. */
    static constexpr const char* damagedEntry = "damaged package entry";

    explicit TargetWriter (const juce::File& target);
    ~TargetWriter();

    juce::String makeFolder (const juce::String& path);

    /** Writes the data of one package entry; executable adds execute permission for everyone. */
    juce::String writeFile (const juce::String& path, juce::InputStream& data,
                            const ZipDirectory::Entry& entry, bool executable);

    juce::String makeLink (const juce::String& path, const juce::String& linkText);

    /** The folders below the target that the operations made or found, parents first. */
    const juce::StringArray& getFoldersReached() const noexcept { return foldersReached; }

    /** Those of them that the operations made. */
    const juce::StringArray& getFoldersMade() const noexcept { return foldersMade; }

    TargetWriter (const TargetWriter&) = delete;
    TargetWriter& operator= (const TargetWriter&) = delete;

private:
    int openFolder (const juce::StringArray& components, int depth, int& error);

    int target = -1;
    int targetError = 0;
    juce::StringArray foldersReached, foldersMade;
};
