/*
 * Finds the mount that holds an existing item and the room left on it by asking Linux directly.
 * For the name, the item's path is resolved, its device number is read, and both are matched
 * against the kernel's mount table. That matching is a static function that works on text alone,
 * so it needs no real mounts. No state is kept between calls, and a failed system call ends in an
 * empty name or no value.
 */
#include "platform/SystemVolumes.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace VantLib::Platform
{
namespace
{
// mountinfo writes blanks, tabs, line breaks and backslashes in paths as "\" and three octal
// digits.
juce::String decodeOctalEscapes (const juce::String& text)
{
    const auto isOctal = [] (char c) { return c >= '0' && c <= '7'; };
    // The text is handled as UTF-8 bytes and turned back into a string only at the end, so
    // characters of several bytes pass through whole.
    std::string decoded;
    const auto raw = text.toStdString();

    for (size_t i = 0; i < raw.size(); ++i)
    {
        // The last of the three digits must still lie inside the text; a shorter or non-octal
        // sequence is kept as it stands.
        if (raw[i] == '\\' && i + 3 < raw.size() && isOctal (raw[i + 1]) && isOctal (raw[i + 2]) &&
            isOctal (raw[i + 3]))
        {
            // Each digit supplies three bits: "\040" gives 0 x 64 + 4 x 8 + 0 = 32, a blank.
            decoded += (char) (((raw[i + 1] - '0') << 6) | ((raw[i + 2] - '0') << 3) | (raw[i + 3] - '0'));
            i += 3;
            continue;
        }

        decoded += raw[i];
    }

    return juce::String::fromUTF8 (decoded.data(), (int) decoded.size());
}

// Whether the mount point is the path or one of its parent folders, by whole components.
bool contains (const juce::String& mountPoint, const juce::String& path)
{
    // The root needs its own case, because adding a slash below would give "//", which no
    // canonical path begins with.
    if (mountPoint == "/")
        return path.startsWithChar ('/');

    // The added slash keeps "/mnt/a" from claiming "/mnt/ab".
    return path == mountPoint || path.startsWith (mountPoint + "/");
}
} // namespace

juce::String SystemVolumes::findMountPoint (const juce::String& mountInfo, unsigned int deviceMajor,
                                            unsigned int deviceMinor, const juce::String& canonicalPath)
{
    const auto device = juce::String (deviceMajor) + ":" + juce::String (deviceMinor);
    juce::String best;

    for (const auto& line : juce::StringArray::fromLines (mountInfo))
    {
        // mount id, parent id, major:minor, root, mount point, ...
        juce::StringArray fields;
        // Splitting has to come before decoding, since a decoded blank in a path would shift the
        // fields. No quote characters are given, so a quote mark in a path is an ordinary
        // character.
        fields.addTokens (line, " ", {});

        if (fields.size() < 5 || fields[2] != device)
            continue;

        const auto mountPoint = decodeOctalEscapes (fields[4]);

        // Two mount points of equal length that both contain the path must be the same path, so
        // ">=" replaces a mount only by a deeper one or by a later one on the same spot.
        if (contains (mountPoint, canonicalPath) && mountPoint.length() >= best.length())
            best = mountPoint;
    }

    return best;
}

juce::String SystemVolumes::getVolumeName (const juce::File& existingItem) const
{
    char resolved[PATH_MAX];

    // Symbolic links must be resolved first, or the path could lie under a different mount point
    // than the item itself. This fails for an item that does not exist.
    if (::realpath (existingItem.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    struct stat info
    {
    };

    if (::stat (resolved, &info) != 0)
        return {};

    return findMountPoint (juce::File ("/proc/self/mountinfo").loadFileAsString(), major (info.st_dev),
                           minor (info.st_dev), juce::String::fromUTF8 (resolved));
}

std::optional<juce::int64> SystemVolumes::getAvailableBytes (const juce::File& existingItem) const
{
    struct statvfs info
    {
    };

    if (::statvfs (existingItem.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;

    // Both factors are widened before the multiplication: 4096 x 1,000,000 = 4,096,000,000 already
    // exceeds a 32-bit int.
    return (juce::int64) info.f_frsize * (juce::int64) info.f_bavail;
}

} // namespace VantLib::Platform
