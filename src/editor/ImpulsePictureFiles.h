#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/** Pictures and description texts for impulse files, read within fixed limits.

    Impulse files travel between users, and the pictures inside them or beside them come from
    anywhere: a picture is decoded only when its header declares a PNG, JPEG or GIF image of at
    most maxSide pixels a side and maxPixels in all, checked before anything is allocated, so a
    hostile header cannot make the decoder (or libjpeg's own buffers) allocate more than that;
    files are read only up to their limit. Message thread or any other; no state.
*/
struct ImpulsePictureFiles
{
    static constexpr int maxSide = 8192;
    static constexpr juce::int64 maxPixels = 4096 * 4096;
    static constexpr juce::int64 maxPictureFileBytes = 16 * 1024 * 1024;
    static constexpr juce::int64 maxTextFileBytes = 1024 * 1024;

    enum class Format
    {
        png,
        jpeg,
        gif
    };

    struct Header
    {
        Format format;
        int width = 0, height = 0;
    };

    /** What the first bytes say: the format and the size of the image the decoder would make;
        none when they are not a PNG, JPEG or GIF header that can be read to its size. */
    static std::optional<Header> readHeader (const void* data, size_t size);

    /** Whether a picture of this size is within maxSide and maxPixels. */
    static bool isWithinLimits (juce::int64 width, juce::int64 height) noexcept;

    /** The picture, when the header is one of ours within the limits and the whole decodes. */
    static juce::Image decode (const juce::MemoryBlock& bytes);

    /** The bytes of a picture file that decodes within the limits and is at most
        maxPictureFileBytes long; none otherwise. */
    static std::optional<juce::MemoryBlock> readPictureFile (const juce::File& file);

    /** The picture of such a file; null otherwise. */
    static juce::Image loadPictureFile (const juce::File& file);

    /** The text of a file of at most maxTextFileBytes, read as juce::File::loadFileAsString reads
        it (byte order marks, UTF-16, UTF-8, else one byte per character); none when the file is
        longer or cannot be read. */
    static std::optional<juce::String> readTextFile (const juce::File& file);

    /** Up to maxBytes of a file; none when it is longer, is a folder or cannot be read. */
    static std::optional<juce::MemoryBlock> readWholeFile (const juce::File& file, juce::int64 maxBytes);
};
