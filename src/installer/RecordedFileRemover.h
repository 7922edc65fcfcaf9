#pragma once

#include "installer/ScopedDescriptor.h"

#include <juce_core/juce_core.h>

#include <functional>

/** Deletes the items that an install record lists below a target folder, and nothing else.

    Every item is reached from the target's descriptor through folders opened without following
    links, so a link on the way, old or planted, stops the walk there and what it points at stays
    untouched; a target that is a link or a file is not opened at all. A file or link is deleted
    only while it is still a file or a link at its place, a folder only when it is empty. Where a
    deletion is refused, the owner's write permission is added to the folder that holds the item
    (through its descriptor) and the deletion is tried once more; files are never made writable,
    since Linux deletes by the permissions of the folder.

    Whatever stays is logged "Keep File: " + its path.
*/
class RecordedFileRemover
{
public:
    enum class Answer
    {
        retry,
        ignore,
        cancel
    };

    struct Callbacks
    {
        std::function<void (const juce::String& line)> log;

        /** Told of each item deleted: its full path and whether it was a folder. */
        std::function<void (const juce::String& path, bool isFolder)> removed;

        /** Asked when an item cannot be deleted: its full path and whether it is a folder. */
        std::function<Answer (const juce::String& path, bool isFolder)> askOnFailure;
    };

    RecordedFileRemover (const juce::File& target, Callbacks callbacks);

    /** Whether the target is a folder itself, not a link to one, and could be opened. */
    bool hasTargetFolder() const noexcept { return target.isOpen(); }

    /** Deletes the files and links, then those of the folders that are empty, deepest first (paths
        relative to the target). False when the user cancelled; what was deleted until then stays
        deleted. */
    bool remove (const juce::StringArray& filesAndLinks, const juce::StringArray& folders);

    /** Deletes the target itself when it is empty and still the folder that was opened. False
        when the user cancelled. */
    bool removeTargetWhenEmpty();

    /** Deletes what an interrupted write left in the target and in these folders below it: the
        files and links named as the installer's writers name their new items, whose writing
        process has ended (a running one's are its work in progress). The paths in keep stay
        whatever their names; nothing is asked, and what cannot be deleted stays. */
    void removeStaleTemporaryFiles (const juce::StringArray& folders, const juce::StringArray& keep);

    enum class Found
    {
        nothing,
        fileOrLink,
        folder,
        other
    };

    /** What is at the path below the target, links not followed; nothing also when the path
        cannot be reached without passing a link. */
    Found find (const juce::String& path) const;

    RecordedFileRemover (const RecordedFileRemover&) = delete;
    RecordedFileRemover& operator= (const RecordedFileRemover&) = delete;

private:
    enum class Outcome
    {
        removed,
        gone,
        kept,
        failed
    };

    bool removeAsking (const juce::String& path, bool isFolder);
    Outcome removeEntry (const juce::String& path, bool isFolder) const;
    Outcome removeTarget() const;
    ScopedDescriptor openFolder (const juce::StringArray& components, int depth, int& error) const;

    const juce::String targetPath;
    ScopedDescriptor parent, target;
    Callbacks callbacks;
};
