/*
 * Reads a zip archive's central directory from memory into a list of entries, and continues a
 * CRC-32 over data of any length. The constructor finds the end record by searching backwards,
 * takes the directory's offset and entry count from it, then walks the records one after another.
 * Reads go through a small view whose number readers check no bounds, so a range is tested before
 * it is read.
 */
#include "installer/ZipDirectory.h"

#include <zlib.h>

namespace
{
constexpr juce::uint32 endOfDirectorySignature = 0x06054b50;
constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
constexpr juce::uint32 localHeaderSignature = 0x04034b50;
constexpr size_t endOfDirectorySize = 22, directoryEntrySize = 46, localHeaderSize = 30;

class Bytes
{
public:
    explicit Bytes (const juce::MemoryBlock& block)
        : data (static_cast<const juce::uint8*> (block.getData()))
        , size (block.getSize())
    {
    }

    bool holds (size_t position, size_t length) const
    {
        // Subtracting after the first test avoids a sum that could wrap. With size 12, position 10
        // and length 4, 4 exceeds the 2 bytes left and the answer is false.
        return position <= size && length <= size - position;
    }

    juce::uint16 short16 (size_t position) const
    {
        // Little-endian whatever the machine: the bytes 0x50 0x4b give 0x4b50. The caller must
        // have checked the range.
        return (juce::uint16) (data[position] | (data[position + 1] << 8));
    }

    juce::uint32 int32 (size_t position) const
    {
        return (juce::uint32) short16 (position) | ((juce::uint32) short16 (position + 2) << 16);
    }

    bool hasSignature (size_t position, juce::uint32 signature) const
    {
        return holds (position, 4) && int32 (position) == signature;
    }

    const juce::uint8* at (size_t position) const { return data + position; }

    const juce::uint8* const data;
    const size_t size;
};

// The end record nearest the end of the archive, searched as far back as juce::ZipFile searches.
// Gives the directory's offset and its number of entries.
bool findDirectory (const Bytes& bytes, size_t& offset, int& numEntries)
{
    if (bytes.size < endOfDirectorySize)
        return false;

    const auto lowest = bytes.size > 1048576 ? bytes.size - 1048576 : 0;

    // The test decrements before the body runs, so the start is one past the last place where the
    // record fits: a 100-byte archive is tried from 78 down to 0.
    for (auto position = bytes.size - endOfDirectorySize + 1; position-- > lowest;)
    {
        if (! bytes.hasSignature (position, endOfDirectorySignature))
            continue;

        numEntries = bytes.short16 (position + 10);
        offset = bytes.int32 (position + 16);

        // Some archives give the offset just after the first entry's signature.
        if (offset >= 4 && ! bytes.hasSignature (offset, directoryEntrySignature) &&
            bytes.hasSignature (offset - 4, directoryEntrySignature))
            offset -= 4;

        return offset < bytes.size;
    }

    return false;
}

bool isPlainText (const juce::uint8* name, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (name[i] < 0x20 || name[i] == 0x7f)
            return false;

    return juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (name), (int) length);
}
} // namespace

ZipDirectory::ZipDirectory (const juce::MemoryBlock& archive)
{
    const Bytes bytes (archive);
    size_t position = 0;
    int numEntries = 0;

    if (! findDirectory (bytes, position, numEntries))
        return;

    // A directory that ends early leaves the entries read so far, so the list can be shorter than
    // the stated count.
    for (int i = 0; i < numEntries && bytes.holds (position, directoryEntrySize); ++i)
    {
        const size_t nameLength = bytes.short16 (position + 28);
        const auto name = position + directoryEntrySize;

        if (! bytes.holds (name, nameLength))
            break;

        Entry entry;
        entry.name =
            juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes.at (name)), (int) nameLength);
        // Judged on the raw bytes, because a NUL would end the String and not show in it.
        entry.nameIsPlainText = isPlainText (bytes.at (name), nameLength);
        entry.crc32 = bytes.int32 (position + 16);
        entry.compressedSize = bytes.int32 (position + 20);
        entry.uncompressedSize = bytes.int32 (position + 24);

        const size_t localHeader = bytes.int32 (position + 42);
        entry.hasLocalHeader = bytes.holds (localHeader, localHeaderSize) &&
                               bytes.hasSignature (localHeader, localHeaderSignature);

        entries.push_back (entry);
        // The name, extra field and comment vary in length: with 9, 4 and 0 bytes the next record
        // starts 46 + 13 = 59 bytes on.
        position = name + nameLength + bytes.short16 (position + 30) + bytes.short16 (position + 32);
    }
}

const ZipDirectory::Entry* ZipDirectory::getEntry (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumEntries()) ? &entries[(size_t) index] : nullptr;
}

juce::uint32 ZipDirectory::updateCrc32 (juce::uint32 crc, const void* data, size_t numBytes)
{
    auto bytes = static_cast<const Bytef*> (data);

    while (numBytes > 0)
    {
        // zlib takes the length as uInt, so larger data goes through in chunks of at most 1 GiB,
        // each continuing the CRC of the one before.
        const auto chunk = (uInt) juce::jmin (numBytes, (size_t) 1 << 30);
        crc = (juce::uint32)::crc32 (crc, bytes, chunk);
        bytes += chunk;
        numBytes -= chunk;
    }

    return crc;
}
