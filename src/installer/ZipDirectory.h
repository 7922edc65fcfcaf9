#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What juce::ZipFile does not tell about a zip archive's entries: the CRC-32 and the sizes the
    central directory states, whether the entry's name is plain text, and whether its local
    header is where the directory says (juce::ZipFile then reads nothing and reports no error).

    The directory is walked as juce::ZipFile walks it, so entry i here is entry i there.
*/
class ZipDirectory
{
public:
    struct Entry
    {
        juce::String name;
        juce::uint32 crc32 = 0;
        juce::int64 compressedSize = 0, uncompressedSize = 0;
        bool nameIsPlainText = false; ///< valid UTF-8 without NUL or other control characters
        bool hasLocalHeader = false;
    };

    explicit ZipDirectory (const juce::MemoryBlock& archive);

    int getNumEntries() const noexcept { return (int) entries.size(); }

    /** The entry at this index; nullptr when there is none. */
    const Entry* getEntry (int index) const noexcept;

    /** CRC-32 as zip archives use it (polynomial 0xedb88320), continued from crc. */
    static juce::uint32 updateCrc32 (juce::uint32 crc, const void* data, size_t numBytes);

private:
    std::vector<Entry> entries;
};
