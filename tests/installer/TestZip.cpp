/*
 * Writes zip archives field by field, so that tests can also make ones an ordinary writer would
 * not: with a false checksum, data cut short or no local header signature. writeZip() fills the
 * archive and its central directory side by side, then appends the directory and the end record
 * that points to it.
 */
#include "TestZip.h"

#include <zlib.h>

namespace tovi::test
{
namespace
{
void put16 (juce::MemoryOutputStream& out, unsigned value)
{
    // JUCE writes these integers in little-endian order, as the zip format requires.
    out.writeShort ((short) (value & 0xffff));
}

void put32 (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeInt ((int) value);
}

juce::MemoryBlock deflated (const juce::MemoryBlock& bytes)
{
    z_stream stream{};
    // Negative window bits give a raw deflate stream without zlib's header and trailer, which is
    // the form zip stores.
    deflateInit2 (&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);

    // deflateBound() gives the largest possible result, so a single call with Z_FINISH is enough;
    // the block is cut to its real size afterwards.
    juce::MemoryBlock out (deflateBound (&stream, (uLong) bytes.getSize()));
    stream.next_in = static_cast<Bytef*> (const_cast<void*> (bytes.getData()));
    stream.avail_in = (uInt) bytes.getSize();
    stream.next_out = static_cast<Bytef*> (out.getData());
    stream.avail_out = (uInt) out.getSize();
    deflate (&stream, Z_FINISH);
    out.setSize (stream.total_out);
    deflateEnd (&stream);
    return out;
}

// Unix modes in octal: the leading digits carry the file type, the last three the permissions.
juce::uint32 modeOf (ZipItem::Kind kind)
{
    switch (kind)
    {
        case ZipItem::Kind::folder:
            return 040755;
        case ZipItem::Kind::link:
            return 0120777;
        case ZipItem::Kind::file:
            break;
    }

    return 0100644;
}

// A DOS time keeps the hour in its top five bits: 0x6000 >> 11 is 12.
constexpr unsigned utf8Names = 0x800, dosTime = 0x6000, dosDate = 0x5821;
} // namespace

ZipItem ZipItem::file (const juce::String& name, const juce::String& text, bool deflate)
{
    return file (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), deflate);
}

ZipItem ZipItem::file (const juce::String& name, const juce::MemoryBlock& bytes, bool deflate)
{
    // Built, not assigned: JUCE's assignment of an empty block copies from a null pointer.
    return {name, bytes, Kind::file, deflate, std::nullopt, 0, false};
}

ZipItem ZipItem::folder (const juce::String& name)
{
    ZipItem item;
    item.name = name;
    item.kind = Kind::folder;
    item.deflate = false;
    return item;
}

ZipItem ZipItem::link (const juce::String& name, const juce::String& linkText)
{
    auto item = file (name, linkText, false);
    item.kind = Kind::link;
    return item;
}

juce::uint32 crc32Of (const juce::MemoryBlock& bytes)
{
    return (juce::uint32) crc32 (0, static_cast<const Bytef*> (bytes.getData()), (uInt) bytes.getSize());
}

juce::MemoryBlock writeZip (const ZipItems& items)
{
    juce::MemoryOutputStream archive, directory;

    for (const auto& item : items)
    {
        // Taken before the header is written, because the directory entry must point to the
        // header's start.
        const auto offset = (juce::uint32) archive.getPosition();
        auto stored = item.deflate ? deflated (item.data) : item.data;
        // The cut is capped at the stored size, so cutting 20 from 10 bytes leaves 0 and does not
        // wrap around.
        stored.setSize (stored.getSize() - juce::jmin (item.cutShortBy, stored.getSize()));

        // The checksum covers the uncompressed data; a stated value replaces it, right or wrong.
        const auto crc = item.statedCrc.value_or (crc32Of (item.data));
        const auto method = item.deflate ? 8u : 0u;
        const auto name = item.name.toStdString();

        // Both headers share this run of fields. The stored size is the one after cutting, while
        // the original size stays whole.
        const auto writeCommon = [&] (juce::MemoryOutputStream& out)
        {
            put16 (out, 20);
            put16 (out, utf8Names);
            put16 (out, method);
            put16 (out, dosTime);
            put16 (out, dosDate);
            put32 (out, crc);
            put32 (out, (juce::uint32) stored.getSize());
            put32 (out, (juce::uint32) item.data.getSize());
            put16 (out, (unsigned) name.size());
            put16 (out, 0);
        };

        // Only the signature is blanked; the header keeps its length, so later offsets still hold.
        put32 (archive, item.withoutLocalHeader ? 0u : 0x04034b50u);
        writeCommon (archive);
        archive.write (name.data(), name.size());
        archive.write (stored.getData(), stored.getSize());

        put32 (directory, 0x02014b50);
        put16 (directory, 0x0314); // made on Unix: the upper half of the attributes is the mode
        writeCommon (directory);
        put16 (directory, 0);
        put16 (directory, 0);
        put16 (directory, 0);
        // The mode goes into the upper 16 bits: 0100644 is 0x81a4, which gives 0x81a40000.
        put32 (directory, modeOf (item.kind) << 16);
        put32 (directory, offset);
        directory.write (name.data(), name.size());
    }

    const auto directoryOffset = (juce::uint32) archive.getPosition();
    archive << directory.getMemoryBlock();

    put32 (archive, 0x06054b50);
    put16 (archive, 0);
    put16 (archive, 0);
    // The count is written twice, once for this disk and once for the whole archive.
    put16 (archive, (unsigned) items.size());
    put16 (archive, (unsigned) items.size());
    put32 (archive, (juce::uint32) directory.getDataSize());
    put32 (archive, directoryOffset);
    put16 (archive, 0);

    return archive.getMemoryBlock();
}

} // namespace tovi::test
