#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** The texts that the install flow shows before anything changes: what will be created or
    replaced, and the room each volume needs and has. */
namespace InstallationReport
{
/** The bytes the enabled rows add on one volume, less what they replace (may be negative), and
    the bytes still free there less a reserve of 10 MiB (-1 until measured). */
struct VolumeSpace
{
    juce::int64 required = 0;
    juce::int64 free = -1;

    bool operator== (const VolumeSpace& other) const noexcept
    {
        return required == other.required && free == other.free;
    }
};

/** By volume name in ascending order of code points; the empty name for a volume that could not
    be named. */
using SpaceFigures = std::map<juce::String, VolumeSpace>;

/** The texts, each followed by "\n". */
juce::String joinLines (const juce::StringArray& lines);

/** The blocks "The following directories will be created:", "The following files will be
    created:" and "The following files will be replaced:", each only when its list is not empty,
    each ending with an empty line. */
juce::String getListingText (const juce::StringArray& foldersToCreate,
                             const juce::StringArray& targetsToCreate,
                             const juce::StringArray& targetsToReplace);

struct SpaceReport
{
    juce::String text;
    bool isShortOfSpace = false; ///< some volume needs more megabytes than it has free
};

/** One line per volume: the space freed, or the space required with the free space, marked
    "Warning!:" when it does not fit. Figures are whole megabytes rounded up, shown as gigabytes
    with two decimals above 999,000,000 bytes. */
SpaceReport getSpaceReport (const SpaceFigures& figures);
} // namespace InstallationReport
