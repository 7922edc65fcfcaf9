#pragma once

// Pictures, impulse files and picture bytes for the picture panel's tests.

#include "core/Settings.h"
#include "impulse/ImpulseContainer.h"
#include "support/WaveFileWriter.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace tovi::test::pictures
{

/** A picture of the given size: green in its top quarter rows, red in its left half below, blue
    in its right half below. */
inline juce::Image makeTestPicture (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::blue);
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, width / 2, height);
    g.setColour (juce::Colours::lime);
    g.fillRect (0, 0, width, height / 4);
    return image;
}

inline juce::MemoryBlock encode (juce::ImageFileFormat&& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return out.getMemoryBlock();
}

inline juce::MemoryBlock pngBytes (int width, int height)
{
    return encode (juce::PNGImageFormat(), makeTestPicture (width, height));
}

inline juce::MemoryBlock jpegBytes (int width, int height)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    return encode (std::move (jpeg), makeTestPicture (width, height));
}

/** A GIF of one red pixel, with a graphic control extension before its image descriptor (as
    most GIF writers make them). */
inline juce::MemoryBlock gifBytes()
{
    static constexpr unsigned char bytes[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, // screen
        0xff, 0x00, 0x00, 0x00, 0x00, 0xff,                                           // palette
        0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,                               // control
        0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,                   // descriptor
        0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return {bytes, sizeof (bytes)};
}

/** One image of a GIF: its size, its palette indices row by row, and how it is stored. */
struct GifFrame
{
    int width = 1, height = 1;
    std::vector<GifPixelType> indices;
    int transparentIndex = NO_TRANSPARENT_COLOR;
    bool interlaced = false;
};

/** A GIF written with giflib's encoder: a screen of the first frame's size, a global palette of
    the colours (padded to a power of two with black), then the frames, each after a graphic
    control block; with more than one frame, a looping animation. */
inline juce::MemoryBlock encodeGif (const std::vector<juce::Colour>& colours,
                                    const std::vector<GifFrame>& frames)
{
    juce::MemoryOutputStream out;
    int error = 0;
    auto* gif = EGifOpen (
        &out,
        [] (GifFileType* file, const GifByteType* data, int length)
        {
            return static_cast<juce::MemoryOutputStream*> (file->UserData)->write (data, (size_t) length)
                       ? length
                       : 0;
        },
        &error);

    if (gif == nullptr)
    {
        ADD_FAILURE() << "EGifOpen: " << error;
        return {};
    }

    int paletteSize = 2;

    while (paletteSize < (int) colours.size())
        paletteSize *= 2;

    std::vector<GifColorType> entries ((size_t) paletteSize, GifColorType{0, 0, 0});

    for (size_t i = 0; i < colours.size(); ++i)
        entries[i] = GifColorType{colours[i].getRed(), colours[i].getGreen(), colours[i].getBlue()};

    auto* palette = GifMakeMapObject (paletteSize, entries.data());
    EGifSetGifVersion (gif, true);
    auto ok = EGifPutScreenDesc (gif, frames[0].width, frames[0].height, 8, 0, palette) != GIF_ERROR;

    if (frames.size() > 1)
    {
        const GifByteType loop[] = {1, 0, 0};
        ok = ok && EGifPutExtensionLeader (gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
             EGifPutExtensionBlock (gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
             EGifPutExtensionBlock (gif, 3, loop) != GIF_ERROR && EGifPutExtensionTrailer (gif) != GIF_ERROR;
    }

    for (const auto& frame : frames)
    {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.DelayTime = 10;
        control.TransparentColor = frame.transparentIndex;
        GifByteType controlBytes[4] = {};
        const auto controlSize = EGifGCBToExtension (&control, controlBytes);
        ok = ok &&
             EGifPutExtension (gif, GRAPHICS_EXT_FUNC_CODE, (int) controlSize, controlBytes) != GIF_ERROR;
        ok = ok &&
             EGifPutImageDesc (gif, 0, 0, frame.width, frame.height, frame.interlaced, nullptr) != GIF_ERROR;

        // The encoder takes the rows in the order they are stored, which interlacing changes.
        std::vector<int> rows;

        for (const auto& [first, step] :
             frame.interlaced ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                              : std::vector<std::pair<int, int>>{{0, 1}})
            for (int y = first; y < frame.height; y += step)
                rows.push_back (y);

        auto indices = frame.indices;

        for (const auto y : rows)
            ok = ok &&
                 EGifPutLine (gif, indices.data() + (size_t) (y * frame.width), frame.width) != GIF_ERROR;
    }

    ok = EGifCloseFile (gif, &error) != GIF_ERROR && ok;
    GifFreeMapObject (palette);
    EXPECT_TRUE (ok) << "giflib error " << error;
    return out.getMemoryBlock();
}

/** A frame of one palette index everywhere. */
inline GifFrame plainGifFrame (int width, int height, GifPixelType index)
{
    return {width, height, std::vector<GifPixelType> ((size_t) (width * height), index)};
}

/** The bytes with a 16-bit value written at offset. */
inline juce::MemoryBlock withValue16 (juce::MemoryBlock bytes, size_t offset, int value, bool bigEndian)
{
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    data[offset + (bigEndian ? 0 : 1)] = (juce::uint8) (value >> 8);
    data[offset + (bigEndian ? 1 : 0)] = (juce::uint8) (value & 0xff);
    return bytes;
}

/** The CRC-32 of PNG chunks (reflected polynomial 0xedb88320). */
inline juce::uint32 pngChunkCrc (const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xffffffff;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xedb88320u : 0u);
    }

    return crc ^ 0xffffffff;
}

inline void writeBigEndian32 (juce::uint8* data, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[i] = (juce::uint8) (value >> (24 - 8 * i));
}

/** A PNG whose header chunk declares width × height, with a correct checksum, so that only the
    size stops a decoder (the pixels are those of a small picture). */
inline juce::MemoryBlock pngDeclaring (int width, int height)
{
    auto bytes = pngBytes (8, 8);
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    writeBigEndian32 (data + 16, (juce::uint32) width);
    writeBigEndian32 (data + 20, (juce::uint32) height);
    writeBigEndian32 (data + 29, pngChunkCrc (data + 12, 17));
    return bytes;
}

/** A JPEG whose frame header declares width × height. */
inline juce::MemoryBlock jpegDeclaring (int width, int height)
{
    auto bytes = jpegBytes (16, 16);
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    for (size_t i = 2; i + 9 < bytes.getSize(); ++i)
        if (data[i] == 0xff && data[i + 1] == 0xc0)
            return withValue16 (withValue16 (bytes, i + 5, height, true), i + 7, width, true);

    ADD_FAILURE() << "no frame header";
    return bytes;
}

/** The GIF with its image descriptor declaring width × height. */
inline juce::MemoryBlock gifDeclaring (int width, int height)
{
    return withValue16 (withValue16 (gifBytes(), 32, width, false), 34, height, false);
}

inline juce::MemoryBlock textBytes (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

inline juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();

    // No bytes would delete the file.
    if (bytes.isEmpty())
        EXPECT_TRUE (file.deleteFile() && file.create());
    else
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    return file;
}

/** Channel ch of a test impulse: a decaying sine that differs per channel. */
inline float impulseSample (int ch, int i)
{
    return (float) (0.5 * std::exp (-0.001 * i) * std::sin (0.02 * (ch + 1) * i + ch));
}

/** A ".tovi3" file written with the product's writer: two channels, the attributes and the
    picture bytes. */
inline juce::File writeTovi3 (const juce::File& file, const juce::MemoryBlock& picture,
                              const std::vector<std::pair<juce::String, juce::var>>& attributes = {})
{
    VantLib::AudioSampleBufferVant impulse (2, 2000, 48000.0);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2000; ++i)
            impulse.samples.setSample (ch, i, impulseSample (ch, i));

    VantLib::Settings stored ("ImpulseFileAttributes");

    for (const auto& [key, value] : attributes)
    {
        if (value.isBool())
            stored.setBoolProperty (key, (bool) value);
        else
            stored.setString (key, value.toString());
    }

    file.getParentDirectory().createDirectory();
    juce::String error;
    VantLib::writeImpulseContainer (file, impulse, stored, picture, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return file;
}

inline juce::File writeWave (const juce::File& file)
{
    EXPECT_TRUE (writeFloatWave (file, 2, 2000, 48000.0, impulseSample));
    return file;
}

/** What a ".tovi3" file holds, read back with the product's reader. */
struct StoredImpulse
{
    juce::MemoryBlock picture;
    juce::ValueTree attributes;
    juce::AudioBuffer<float> samples;
    bool readable = false;
};

inline StoredImpulse readTovi3 (const juce::File& file)
{
    StoredImpulse result;
    VantLib::Settings attributes ("ImpulseFileAttributes");
    juce::String error;

    if (auto content = VantLib::readImpulseContainerFile (file, error, true, true, &attributes))
    {
        if (! content->image.isEmpty())
            result.picture = content->image;
        result.readable = content->audio != nullptr;

        if (content->audio != nullptr)
            result.samples = content->audio->samples;
    }

    result.attributes = attributes.getStateCopy();
    return result;
}

/** Equal bytes (JUCE's comparison of two empty blocks hands null to memcmp). */
inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() &&
           (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

inline juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

} // namespace tovi::test::pictures
