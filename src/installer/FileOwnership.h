#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** Reading and changing file owners with system calls alone. A link is never followed: owners
    are read from the item itself, and a folder is changed only through descriptors opened from
    the home folder downwards, component by component, none of them a link.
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

/** Gives the folder at path, which must lie below home, to the user. With recursive, also every
    item below it that lies on the home folder's file system: links themselves, their targets
    never. */
Change giveToUser (const juce::String& path, const juce::String& home, uid_t userId, bool recursive);
} // namespace FileOwnership
