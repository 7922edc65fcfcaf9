#pragma once

// Zip archives written byte by byte for installer tests: entries of every kind (files, folders,
// symbolic links), stored or deflated, and with the faults a damaged package may carry.

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tovi::test
{

struct ZipItem
{
    enum class Kind
    {
        file,
        folder,
        link
    };

    juce::String name;
    juce::MemoryBlock data; ///< a file's content or a link's text
    Kind kind = Kind::file;
    bool deflate = true;

    std::optional<juce::uint32> statedCrc; ///< a CRC-32 other than the data's
    size_t cutShortBy = 0;                 ///< bytes of the stored data missing at its end
    bool withoutLocalHeader = false;       ///< the directory points at no local header

    static ZipItem file (const juce::String& name, const juce::String& text, bool deflate = true);
    static ZipItem file (const juce::String& name, const juce::MemoryBlock& bytes, bool deflate = true);
    static ZipItem folder (const juce::String& name);
    static ZipItem link (const juce::String& name, const juce::String& linkText);
};

using ZipItems = std::vector<ZipItem>;

juce::MemoryBlock writeZip (const ZipItems& items);

/** CRC-32 of the bytes, by zlib. */
juce::uint32 crc32Of (const juce::MemoryBlock& bytes);

} // namespace tovi::test
