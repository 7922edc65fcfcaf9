#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** Reading and changing file owners with system calls alone. A link is never followed: owners
    are read from the item itself, and an item is changed only through a descriptor of the item
    itself, reached from the home folder downwards, component by component, through folders none
    of which is a link.
*/
namespace FileOwnership
{
struct Owner
{
    bool exists = false;
    bool isFolder = false; ///< a folder itself, not a link to one
    uid_t userId = 0;
    juce::String name; ///< the account name, else the user id in decimal; empty when nothing is there
    int error = 0;     ///< why the owner could not be read; 0 also when nothing is there
};

/** The owner of the item at path itself. */
Owner read (const juce::String& path);

/** Whether the canonical location of path lies below the canonical home folder, compared by
    path components; the home folder itself is not below it. */
bool liesBelow (const juce::String& path, const juce::String& home);

struct Change
{
    int error = 0;           ///< the first failure, 0 when everything was changed
    juce::String failedPath; ///< where it happened
};

/** Gives the item at path, which must lie below home, to the user: a folder, or a file or link
    that has no other name. A file with more than one hard link, or anything else, is left as it
    is (error 0): its other names may lie anywhere on the file system. What is checked is what
    is changed, through the same descriptor. */
Change giveToUser (const juce::String& path, const juce::String& home, uid_t userId);
} // namespace FileOwnership
