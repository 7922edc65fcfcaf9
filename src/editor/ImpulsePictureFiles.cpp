#include "editor/ImpulsePictureFiles.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace
{
/** Reads a byte stream front to back; a read past the end fails and leaves the position there. */
class PictureByteCursor
{
public:
    PictureByteCursor (const void* dataToRead, size_t sizeInBytes)
        : data (static_cast<const juce::uint8*> (dataToRead))
        , size (data != nullptr ? sizeInBytes : 0)
    {
    }

    bool canRead (size_t numBytes) const noexcept { return numBytes <= size - position; }

    bool skip (size_t numBytes) noexcept
    {
        if (! canRead (numBytes))
        {
            position = size;
            return false;
        }

        position += numBytes;
        return true;
    }

    bool readByte (int& value) noexcept
    {
        if (! canRead (1))
            return false;

        value = data[position++];
        return true;
    }

    int peek (size_t offset) const noexcept { return data[position + offset]; }

    int bigEndian16 (size_t offset) const noexcept { return (peek (offset) << 8) | peek (offset + 1); }
    int littleEndian16 (size_t offset) const noexcept { return peek (offset) | (peek (offset + 1) << 8); }

    juce::uint32 bigEndian32 (size_t offset) const noexcept
    {
        return ((juce::uint32) bigEndian16 (offset) << 16) | (juce::uint32) bigEndian16 (offset + 2);
    }

private:
    const juce::uint8* data;
    size_t size;
    size_t position = 0;
};

using PictureHeader = ImpulsePictureFiles::Header;
using PictureFormat = ImpulsePictureFiles::Format;

std::optional<PictureHeader> readPngPictureHeader (PictureByteCursor bytes)
{
    static constexpr juce::uint8 signature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

    if (! bytes.canRead (24))
        return {};

    for (size_t i = 0; i < sizeof (signature); ++i)
        if (bytes.peek (i) != signature[i])
            return {};

    // The first chunk must be the header chunk; the decoder refuses anything else.
    if (bytes.peek (12) != 'I' || bytes.peek (13) != 'H' || bytes.peek (14) != 'D' || bytes.peek (15) != 'R')
        return {};

    const auto width = bytes.bigEndian32 (16), height = bytes.bigEndian32 (20);
    const auto limit = (juce::uint32) std::numeric_limits<int>::max();
    return PictureHeader{PictureFormat::png, (int) juce::jmin (width, limit),
                         (int) juce::jmin (height, limit)};
}

bool isJpegFrameMarker (int marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

/** The size of the first frame header, found as the decoder finds it: markers in order, bytes
    between segments skipped. */
std::optional<PictureHeader> readJpegPictureHeader (PictureByteCursor bytes)
{
    if (! bytes.canRead (3) || bytes.peek (0) != 0xff || bytes.peek (1) != 0xd8 || bytes.peek (2) != 0xff)
        return {};

    bytes.skip (2);

    for (int value = 0; bytes.readByte (value);)
    {
        if (value != 0xff)
            continue;

        int marker = 0xff;

        while (marker == 0xff)
            if (! bytes.readByte (marker))
                return {};

        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;

        // A second start, the end or the scan before any frame header: no picture.
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda || ! bytes.canRead (2))
            return {};

        const auto length = (size_t) bytes.bigEndian16 (0);

        if (length < 2)
            return {};

        if (isJpegFrameMarker (marker))
        {
            if (! bytes.canRead (7))
                return {};

            return PictureHeader{PictureFormat::jpeg, bytes.bigEndian16 (5), bytes.bigEndian16 (3)};
        }

        if (! bytes.skip (length))
            return {};
    }

    return {};
}

/** One data block as the decoder reads it: its length (0 ends a run), or -1 when the bytes end. */
int readGifDataBlock (PictureByteCursor& bytes)
{
    int length = 0;

    if (! bytes.readByte (length))
        return -1;

    return length == 0 || bytes.skip ((size_t) length) ? length : -1;
}

/** An extension after its introducer, skipped as the decoder skips it; false ends the walk. */
bool skipGifExtension (PictureByteCursor& bytes)
{
    int label = 0;

    if (! bytes.readByte (label))
        return false;

    // A cut control block ends the extension early, and the walk goes on.
    if (label == 0xf9 && readGifDataBlock (bytes) < 0)
        return true;

    int length = 0;

    do
        length = readGifDataBlock (bytes);
    while (length > 0);

    return length >= 0;
}

/** The size of the image the decoder makes: that of the first image descriptor, reached the way
    the decoder walks the blocks before it. */
std::optional<PictureHeader> readGifPictureHeader (PictureByteCursor bytes)
{
    if (! bytes.canRead (13))
        return {};

    const char* versions[] = {"GIF87a", "GIF89a"};
    bool known = false;

    for (const auto* version : versions)
    {
        bool same = true;

        for (size_t i = 0; i < 6; ++i)
            same = same && bytes.peek (i) == version[i];

        known = known || same;
    }

    if (! known || bytes.littleEndian16 (6) == 0 || bytes.littleEndian16 (8) == 0)
        return {};

    const auto flags = bytes.peek (10);
    bytes.skip (13);

    if ((flags & 0x80) != 0)
        bytes.skip ((size_t) (3 * (2 << (flags & 7))));

    for (int introducer = 0; bytes.readByte (introducer) && introducer != ';';)
    {
        if (introducer == '!')
        {
            if (! skipGifExtension (bytes))
                return {};

            continue;
        }

        if (introducer != ',')
            return {};

        if (! bytes.canRead (9))
            return {};

        return PictureHeader{PictureFormat::gif, bytes.littleEndian16 (4), bytes.littleEndian16 (6)};
    }

    return {};
}

//==================================================================================================
// PNG and JPEG are decoded here rather than by JUCE's readers, whose error handlers return to the
// libraries (which these libraries do not allow): damaged bytes would crash them. Each library
// call that may fail runs in a function of its own that holds no C++ objects, so the jump back
// from an error skips no destructor.

struct PicturePngInput
{
    const juce::uint8* data;
    size_t size;
    size_t position;
};

void readPicturePngBytes (png_structp png, png_bytep out, png_size_t length)
{
    auto* input = static_cast<PicturePngInput*> (png_get_io_ptr (png));

    if (length > input->size - input->position)
        png_error (png, "cut");

    std::memcpy (out, input->data + input->position, length);
    input->position += length;
}

[[noreturn]] void failPicturePng (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void ignorePicturePngWarning (png_structp, png_const_charp) {}

/** Reads up to the pixels and asks for 8-bit BGRA rows; false on any error. */
bool startPicturePng (png_structp png, png_infop info, png_uint_32& width, png_uint_32& height)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_info (png, info);
    width = png_get_image_width (png, info);
    height = png_get_image_height (png, info);

    png_set_strip_16 (png);
    png_set_packing (png);
    png_set_expand (png);
    png_set_gray_to_rgb (png);
    png_set_filler (png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr (png);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);
    return png_get_rowbytes (png, info) == (png_size_t) width * 4;
}

bool readPicturePngRows (png_structp png, png_bytepp rows)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_image (png, rows);
    return true;
}

juce::Image decodePicturePng (const void* data, size_t size)
{
    auto png =
        png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, failPicturePng, ignorePicturePngWarning);

    if (png == nullptr)
        return {};

    auto info = png_create_info_struct (png);
    PicturePngInput input{static_cast<const juce::uint8*> (data), size, 0};
    png_set_read_fn (png, &input, readPicturePngBytes);
    png_set_user_limits (png, ImpulsePictureFiles::maxSide, ImpulsePictureFiles::maxSide);
    png_set_chunk_malloc_max (png, 8 * 1024 * 1024);

    juce::Image image;
    png_uint_32 width = 0, height = 0;

    if (info != nullptr && startPicturePng (png, info, width, height) &&
        ImpulsePictureFiles::isWithinLimits (width, height))
    {
        image = juce::Image (juce::Image::ARGB, (int) width, (int) height, false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        std::vector<png_bytep> rows ((size_t) height);

        for (int y = 0; y < (int) height; ++y)
            rows[(size_t) y] = pixels.getLinePointer (y);

        if (readPicturePngRows (png, rows.data()))
        {
            for (int y = 0; y < (int) height; ++y)
                for (int x = 0; x < (int) width; ++x)
                    reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->premultiply();
        }
        else
        {
            image = {};
        }
    }

    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    return image;
}

// A progressive picture keeps the coefficients of the whole image: 2 bytes a sample, up to three
// full-size components. This leaves room for that at the largest size taken, and libjpeg refuses
// (as an error) anything that would need more.
constexpr long maxPictureJpegMemory = (long) ImpulsePictureFiles::maxPixels * 8;

struct PictureJpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void failPictureJpeg (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<PictureJpegErrors*> (info->err)->jump, 1);
}

void ignorePictureJpegMessage (j_common_ptr, int) {}
void ignorePictureJpegOutput (j_common_ptr) {}

/** Reads the header; false on any error. Destroying the zeroed structure is safe either way. */
bool readPictureJpegHeader (jpeg_decompress_struct& jpeg, PictureJpegErrors& errors, const void* data,
                            size_t size)
{
    if (setjmp (errors.jump) != 0)
        return false;

    jpeg_create_decompress (&jpeg);
    jpeg.mem->max_memory_to_use = maxPictureJpegMemory;
    jpeg_mem_src (&jpeg, static_cast<const unsigned char*> (data), (unsigned long) size);
    return jpeg_read_header (&jpeg, TRUE) == JPEG_HEADER_OK;
}

bool startPictureJpeg (jpeg_decompress_struct& jpeg, PictureJpegErrors& errors)
{
    if (setjmp (errors.jump) != 0)
        return false;

    jpeg.out_color_space = JCS_EXT_BGRA;
    return jpeg_start_decompress (&jpeg) == TRUE && jpeg.output_components == 4;
}

bool readPictureJpegRows (jpeg_decompress_struct& jpeg, PictureJpegErrors& errors, JSAMPARRAY rows)
{
    if (setjmp (errors.jump) != 0)
        return false;

    while (jpeg.output_scanline < jpeg.output_height)
        if (jpeg_read_scanlines (&jpeg, rows + jpeg.output_scanline,
                                 jpeg.output_height - jpeg.output_scanline) == 0)
            return false;

    return true;
}

juce::Image decodePictureJpeg (const void* data, size_t size)
{
    jpeg_decompress_struct jpeg{};
    PictureJpegErrors errors{};
    jpeg.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = failPictureJpeg;
    errors.manager.emit_message = ignorePictureJpegMessage;
    errors.manager.output_message = ignorePictureJpegOutput;

    juce::Image image;

    // The size is checked before libjpeg allocates for the image in jpeg_start_decompress.
    if (readPictureJpegHeader (jpeg, errors, data, size) &&
        ImpulsePictureFiles::isWithinLimits (jpeg.image_width, jpeg.image_height) &&
        startPictureJpeg (jpeg, errors))
    {
        image = juce::Image (juce::Image::ARGB, (int) jpeg.output_width, (int) jpeg.output_height, false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        std::vector<JSAMPROW> rows (jpeg.output_height);

        for (int y = 0; y < (int) jpeg.output_height; ++y)
            rows[(size_t) y] = pixels.getLinePointer (y);

        if (! readPictureJpegRows (jpeg, errors, rows.data()))
            image = {};
    }

    jpeg_destroy_decompress (&jpeg);
    return image;
}

// GIF is decoded with giflib rather than JUCE's reader, which reads before its buffer. Only the
// first image is read (the first frame of an animation), at the size of its own descriptor.

struct PictureGifInput
{
    const juce::uint8* data;
    size_t size;
    size_t position;
};

int readPictureGifBytes (GifFileType* gif, GifByteType* out, int length)
{
    auto* input = static_cast<PictureGifInput*> (gif->UserData);
    const auto count = juce::jmin ((size_t) juce::jmax (0, length), input->size - input->position);

    if (count > 0)
        std::memcpy (out, input->data + input->position, count);

    input->position += count;
    return (int) count;
}

/** Skips extensions up to the first image descriptor and reads it; the transparent colour of a
    graphic control block before it is kept. False at the end of the bytes or on any error. */
bool readFirstPictureGifDescriptor (GifFileType* gif, int& transparentIndex)
{
    for (;;)
    {
        GifRecordType record = UNDEFINED_RECORD_TYPE;

        if (DGifGetRecordType (gif, &record) == GIF_ERROR)
            return false;

        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc (gif) != GIF_ERROR;

        if (record != EXTENSION_RECORD_TYPE)
            return false;

        int code = 0;
        GifByteType* block = nullptr;

        if (DGifGetExtension (gif, &code, &block) == GIF_ERROR)
            return false;

        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
        {
            GraphicsControlBlock control{};

            if (DGifExtensionToGCB (block[0], block + 1, &control) != GIF_ERROR)
                transparentIndex = control.TransparentColor;
        }

        while (block != nullptr)
            if (DGifGetExtensionNext (gif, &block) == GIF_ERROR)
                return false;
    }
}

/** The rows of the image as the file stores them (interlaced ones in their four passes), each
    translated through the palette into premultiplied ARGB. False on any error. */
bool readPictureGifRows (GifFileType* gif, const ColorMapObject& palette, int transparentIndex,
                         const juce::Image::BitmapData& pixels)
{
    const auto width = gif->Image.Width, height = gif->Image.Height;
    std::vector<GifPixelType> line ((size_t) width);
    std::vector<int> rows;

    if (gif->Image.Interlace)
    {
        for (const auto& [first, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
            for (int y = first; y < height; y += step)
                rows.push_back (y);
    }
    else
    {
        for (int y = 0; y < height; ++y)
            rows.push_back (y);
    }

    for (const auto y : rows)
    {
        if (DGifGetLine (gif, line.data(), width) == GIF_ERROR)
            return false;

        for (int x = 0; x < width; ++x)
        {
            const auto index = (int) line[(size_t) x];
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));

            // A pixel outside the palette is left transparent, as a transparent one is.
            if (index == transparentIndex || index >= palette.ColorCount)
            {
                pixel->setARGB (0, 0, 0, 0);
                continue;
            }

            const auto& colour = palette.Colors[index];
            pixel->setARGB (0xff, colour.Red, colour.Green, colour.Blue);
        }
    }

    return true;
}

juce::Image decodePictureGif (const void* data, size_t size)
{
    PictureGifInput input{static_cast<const juce::uint8*> (data), size, 0};
    int error = D_GIF_SUCCEEDED;
    auto* gif = DGifOpen (&input, readPictureGifBytes, &error);

    if (gif == nullptr)
        return {};

    juce::Image image;
    int transparentIndex = NO_TRANSPARENT_COLOR;

    if (readFirstPictureGifDescriptor (gif, transparentIndex))
    {
        const auto width = gif->Image.Width, height = gif->Image.Height;
        const auto* palette = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;

        if (palette != nullptr && palette->Colors != nullptr &&
            ImpulsePictureFiles::isWithinLimits (width, height))
        {
            image = juce::Image (juce::Image::ARGB, width, height, false);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            if (! readPictureGifRows (gif, *palette, transparentIndex, pixels))
                image = {};
        }
    }

    DGifCloseFile (gif, &error);
    return image;
}

} // namespace

//==================================================================================================
bool ImpulsePictureFiles::isWithinLimits (juce::int64 width, juce::int64 height) noexcept
{
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
}

std::optional<ImpulsePictureFiles::Header> ImpulsePictureFiles::readHeader (const void* data, size_t size)
{
    const PictureByteCursor bytes (data, size);

    for (auto* reader : {readPngPictureHeader, readJpegPictureHeader, readGifPictureHeader})
        if (const auto header = reader (bytes))
            return header;

    return {};
}

juce::Image ImpulsePictureFiles::decode (const juce::MemoryBlock& bytes)
{
    const auto header = readHeader (bytes.getData(), bytes.getSize());

    if (! header.has_value() || ! isWithinLimits (header->width, header->height))
        return {};

    juce::Image image;

    switch (header->format)
    {
        case Format::png:
            image = decodePicturePng (bytes.getData(), bytes.getSize());
            break;
        case Format::jpeg:
            image = decodePictureJpeg (bytes.getData(), bytes.getSize());
            break;
        case Format::gif:
            image = decodePictureGif (bytes.getData(), bytes.getSize());
            break;
    }

    // The decoder makes the image the header declares; anything else was not the header read here.
    if (! image.isValid() || ! isWithinLimits (image.getWidth(), image.getHeight()))
        return {};

    return image;
}

std::optional<juce::MemoryBlock> ImpulsePictureFiles::readPictureFile (const juce::File& file)
{
    auto bytes = readWholeFile (file, maxPictureFileBytes);

    if (! bytes.has_value() || ! decode (*bytes).isValid())
        return {};

    return bytes;
}

juce::Image ImpulsePictureFiles::loadPictureFile (const juce::File& file)
{
    if (const auto bytes = readWholeFile (file, maxPictureFileBytes))
        return decode (*bytes);

    return {};
}

std::optional<juce::String> ImpulsePictureFiles::readTextFile (const juce::File& file)
{
    if (const auto bytes = readWholeFile (file, maxTextFileBytes))
        return juce::String::createStringFromData (bytes->getData(), (int) bytes->getSize());

    return {};
}

std::optional<juce::MemoryBlock> ImpulsePictureFiles::readWholeFile (const juce::File& file,
                                                                     juce::int64 maxBytes)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    // One byte more than allowed tells a longer file, however its size changes meanwhile.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if ((juce::int64) bytes.getSize() > maxBytes || stream.failedToOpen())
        return {};

    return bytes;
}
