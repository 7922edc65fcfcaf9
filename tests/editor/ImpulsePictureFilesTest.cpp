/*
 * Feeds generated pictures and text files to the decoding and reading functions and checks which
 * are accepted, what comes out and how much memory a refusal takes. The helpers build the inputs
 * byte by byte or with zlib and libjpeg, so a header can declare a size that its data does not
 * have. Most tests walk a table in which a width of 0 or a false flag marks an input that must be
 * refused. The limits are tested from both sides: 8192 pixels a side, 16 megapixels in all, 16 MiB
 * for a picture file and 1 MiB for a text file.
 */
#include "editor/ImpulsePictureFiles.h"

#include "PictureTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"

#include <functional>

#include <jpeglib.h>
#include <zlib.h>

using namespace tovi::test::pictures;

namespace
{
constexpr juce::int64 mebibyte = 1024 * 1024;

// The position in this list is the palette index used by the frames below: 0 red, 1 green, 2 blue,
// 3 white.
const std::vector<juce::Colour> gifColours{juce::Colour (0xffff0000), juce::Colour (0xff00ff00),
                                           juce::Colour (0xff0000ff), juce::Colour (0xffffffff)};

/** 5 x 11 palette indices: (x + 2 y) mod 4, so that every row and column differs from its
    neighbours. */
std::vector<GifPixelType> gifPattern (int width, int height)
{
    std::vector<GifPixelType> indices;

    // Rows go from the top and each from the left, so pixel (2, 1) of a picture 5 wide is entry 7
    // and has index (2 + 2) mod 4 = 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back ((GifPixelType) ((x + 2 * y) % 4));

    return indices;
}

/** Two frames of 6 x 4: the first all red, the second all blue. */
juce::MemoryBlock animatedGif()
{
    return encodeGif (gifColours, {plainGifFrame (6, 4, 0), plainGifFrame (6, 4, 2)});
}

// Takes its own copy and fills the added space with zeros, which follow the end of the picture or
// text. The size must not be below the current one, or the content would be cut.
juce::MemoryBlock paddedTo (juce::MemoryBlock bytes, juce::int64 size)
{
    bytes.setSize ((size_t) size, true);
    return bytes;
}

// Takes ints so that characters, hex values and computed bytes can be mixed in one list. The cast
// keeps the low 8 bits, so 0x89 arrives unchanged even where char is signed.
juce::MemoryBlock bytesOf (std::initializer_list<int> values)
{
    juce::MemoryOutputStream out;

    for (const auto value : values)
        out.writeByte ((char) value);

    return out.getMemoryBlock();
}

/** A PNG chunk: its length, its type, the data and the checksum of type and data. */
juce::MemoryBlock pngChunk (const char* type, const juce::MemoryBlock& data)
{
    // The 12 extra bytes are 4 each for the length, the type and the checksum. A header chunk with
    // 13 bytes of data is 25 bytes long.
    juce::MemoryBlock chunk (12 + data.getSize());
    auto* bytes = static_cast<juce::uint8*> (chunk.getData());
    writeBigEndian32 (bytes, (juce::uint32) data.getSize());
    std::memcpy (bytes + 4, type, 4);
    chunk.copyFrom (data.getData(), 8, data.getSize());
    // The checksum starts at the type, so the length field in front of it is not included.
    writeBigEndian32 (bytes + 8 + data.getSize(), pngChunkCrc (bytes + 4, 4 + data.getSize()));
    return chunk;
}

/** A PNG of the signature, a header chunk declaring width × height (bit depth and colour type as
    given) and one data chunk. */
juce::MemoryBlock pngOf (int width, int height, int bitDepth, int colourType, const juce::MemoryBlock& data)
{
    // Width and height take 4 bytes each, then come bit depth and colour type. The last three
    // bytes stay zero: standard compression, standard filtering, no interlacing.
    juce::MemoryBlock header (13, true);
    auto* fields = static_cast<juce::uint8*> (header.getData());
    writeBigEndian32 (fields, (juce::uint32) width);
    writeBigEndian32 (fields + 4, (juce::uint32) height);
    fields[8] = (juce::uint8) bitDepth;
    fields[9] = (juce::uint8) colourType;

    auto png = bytesOf ({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a});
    png.append (pngChunk ("IHDR", header).getData(), 12 + 13);
    const auto pixels = pngChunk ("IDAT", data);
    png.append (pixels.getData(), pixels.getSize());
    png.append (pngChunk ("IEND", {}).getData(), 12);
    return png;
}

/** An 8-bit RGB PNG declaring width × height with no pixel data (45 bytes). */
juce::MemoryBlock pngWithoutPixels (int width, int height)
{
    return pngOf (width, height, 8, 2, {});
}

/** A black 1-bit grey PNG of width × height: small to store, full size to decode. */
juce::MemoryBlock blackPng (int width, int height)
{
    // Each row starts with a filter byte, followed by its pixels packed 8 to a byte and rounded
    // up: 4096 pixels give 1 + 512 = 513 bytes.
    const auto rowBytes = 1 + (size_t) (width + 7) / 8;
    // All zero means filter type 0 and black pixels, which compress to very little.
    const juce::MemoryBlock rows (rowBytes * (size_t) height, true);
    // An upper bound for the compressed size. compress2 replaces it with the size really used, and
    // the block is then cut to that.
    auto packedSize = compressBound ((uLong) rows.getSize());
    juce::MemoryBlock packed (packedSize);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_EQ (compress2 (static_cast<Bytef*> (packed.getData()), &packedSize,
                          static_cast<const Bytef*> (rows.getData()), (uLong) rows.getSize(), 9),
               Z_OK);
    packed.setSize (packedSize);
    return pngOf (width, height, 1, 0, packed);
}

/** A JPEG of one component declaring width × height in a frame header of the given kind (0xc0
    baseline, 0xc2 progressive), with a quantisation table and the first scan's header but no coded
    data: all libjpeg reads before it allocates for the image (107 bytes). */
juce::MemoryBlock jpegWithoutPixels (int frameMarker, int width, int height)
{
    // The start, then quantisation table 0: 8-bit values, all 1.
    auto jpeg = bytesOf ({0xff, 0xd8, 0xff, 0xdb, 0x00, 0x43, 0x00});
    // The segment length 0x43 is 67: two bytes for the length itself, one for the table number and
    // these 64 values.
    juce::MemoryBlock table (64);
    table.fillWith (1);
    jpeg.append (table.getData(), table.getSize());

    // The frame: 8-bit samples, the size, one component (number 1, sampled 1 x 1, table 0).
    const auto frame = bytesOf ({0xff, frameMarker, 0x00, 0x0b, 0x08, height >> 8, height & 0xff, width >> 8,
                                 width & 0xff, 0x01, 0x01, 0x11, 0x00});
    // The frame header holds the height before the width, each with its high byte first, so 8192
    // is written as 0x20, 0x00.
    jpeg.append (frame.getData(), frame.getSize());

    // The scan of that component (coding tables 0), over the coefficients a first scan of its kind
    // takes; then the end.
    const auto lastCoefficient = frameMarker == 0xc2 ? 0 : 63;
    // In a progressive file, coefficient 0 has to be sent in a scan of its own, so the range ends
    // at 0. A baseline scan covers all 64.
    const auto scan =
        bytesOf ({0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, lastCoefficient, 0x00, 0xff, 0xd9});
    jpeg.append (scan.getData(), scan.getSize());
    return jpeg;
}

/** A grey progressive JPEG of three full-size components, written by libjpeg. */
juce::MemoryBlock progressiveJpeg (int width, int height)
{
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before the compressor is created, since creating it can
    // already report errors.
    jpeg.err = jpeg_std_error (&errors);
    jpeg_create_compress (&jpeg);
    // With a null pointer and size 0, libjpeg allocates the output buffer itself and makes it
    // larger as needed. The caller has to free it.
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest (&jpeg, &data, &size);
    jpeg.image_width = (JDIMENSION) width;
    jpeg.image_height = (JDIMENSION) height;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults (&jpeg);

    // Must follow jpeg_set_defaults, which gives the first component a sampling factor of 2 and so
    // halves the colour components. With 1 throughout, all three keep the full size and the
    // decoder needs the most memory.
    for (int c = 0; c < 3; ++c)
        jpeg.comp_info[c].h_samp_factor = jpeg.comp_info[c].v_samp_factor = 1;

    // Sets up the list of scans from the components and colour space chosen so far, and must come
    // before compression starts.
    jpeg_simple_progression (&jpeg);
    jpeg_start_compress (&jpeg, TRUE);
    // One row of mid grey serves for the whole height. libjpeg advances next_scanline with each
    // row written, which ends the loop.
    std::vector<JSAMPLE> row ((size_t) width * 3, 0x80);

    while (jpeg.next_scanline < jpeg.image_height)
    {
        auto* rowPointer = row.data();
        jpeg_write_scanlines (&jpeg, &rowPointer, 1);
    }

    // Finishing writes out what is still buffered and sets the final pointer and size, so both are
    // used only after it. The bytes are copied before the buffer is freed.
    jpeg_finish_compress (&jpeg);
    jpeg_destroy_compress (&jpeg);
    juce::MemoryBlock bytes (data, size);
    std::free (data);
    return bytes;
}
} // namespace

TEST (ImpulsePictureFiles, picturesDecodeOnlyWhenTheirHeaderDeclaresASizeWithinTheLimit)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int width, height; // 0: no picture
    };

    // The sizes sit around the limit of 8192 a side, with 8193 as the first one refused. The -1
    // becomes 4294967295 in the unsigned field of the header. The four bytes are only half of a
    // PNG signature.
    const Case cases[] = {
        {"png", pngBytes (40, 30), 40, 30},
        {"jpeg", jpegBytes (24, 18), 24, 18},
        {"gif", gifBytes(), 1, 1},
        {"png 20000 x 20000", pngDeclaring (20000, 20000), 0, 0},
        {"png 8193 wide", pngDeclaring (8193, 10), 0, 0},
        {"png 4 billion high", pngDeclaring (10, -1), 0, 0},
        {"jpeg 20000 x 20000", jpegDeclaring (20000, 20000), 0, 0},
        {"jpeg 8193 high", jpegDeclaring (16, 8193), 0, 0},
        {"gif 20000 x 20000", gifDeclaring (20000, 20000), 0, 0},
        {"gif 65535 wide", gifDeclaring (65535, 1), 0, 0},
        {"gif of no pixels", gifDeclaring (0, 1), 0, 0},
        {"text", textBytes ("just some words, nothing to look at"), 0, 0},
        {"four bytes", textBytes ("\x89PNG"), 0, 0},
        {"empty", {}, 0, 0},
    };

    for (const auto& c : cases)
    {
        const auto image = ImpulsePictureFiles::decode (c.bytes);
        EXPECT_EQ (image.isValid(), c.width > 0) << c.name;

        if (c.width > 0)
        {
            EXPECT_EQ (image.getWidth(), c.width) << c.name;
            EXPECT_EQ (image.getHeight(), c.height) << c.name;
        }
    }
}

TEST (ImpulsePictureFiles, gifPicturesDecodeToTheColoursOfTheirFirstImage)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int width, height; // 0: no picture
        std::function<juce::Colour (int x, int y)> expected;
    };

    // Uses the same formula as gifPattern, so the expected colours come from the coordinates and
    // not from the stored indices.
    const auto patternColour = [] (int x, int y) { return gifColours[(size_t) ((x + 2 * y) % 4)]; };
    GifFrame pattern{5, 11, gifPattern (5, 11)};
    // The same picture with its rows stored in interlaced order. Decoding must put them back, so
    // it has the same expected colours.
    GifFrame interlaced = pattern;
    interlaced.interlaced = true;
    GifFrame holed = plainGifFrame (3, 2, 1);
    // Entry 4 of a picture 3 wide is pixel (1, 1), which the expected colours below single out as
    // transparent.
    holed.indices[4] = 3;
    holed.transparentIndex = 3;
    // The hand-made red pixel coded as index 3 of its two colours (codes clear, 3, end).
    auto outsidePalette = gifBytes();
    static_cast<juce::uint8*> (outsidePalette.getData())[39] = 0x5c;

    auto valid = encodeGif (gifColours, {pattern});
    auto corrupt = valid;

    // The image data after the descriptor and its code size: bytes no LZW coder makes.
    for (size_t i = valid.getSize() - 12; i < valid.getSize() - 1; ++i)
        static_cast<juce::uint8*> (corrupt.getData())[i] = 0xff;

    // Refused cases leave the colour function null, since it is not called for a width of 0. The
    // 13 bytes of the last case are the 6-byte GIF header and the 7-byte screen description, with
    // no image after them.
    const Case cases[] = {
        {"5 x 11", valid, 5, 11, patternColour},
        {"interlaced", encodeGif (gifColours, {interlaced}), 5, 11, patternColour},
        {"1 x 1", encodeGif (gifColours, {plainGifFrame (1, 1, 2)}), 1, 1,
         [] (int, int) { return gifColours[2]; }},
        {"hand-made 1 x 1 red", gifBytes(), 1, 1, [] (int, int) { return juce::Colour (0xffff0000); }},
        {"animated: the first frame", animatedGif(), 6, 4, [] (int, int) { return gifColours[0]; }},
        {"transparent pixel", encodeGif (gifColours, {holed}), 3, 2,
         [] (int x, int y) { return x == 1 && y == 1 ? juce::Colour() : gifColours[1]; }},
        {"index outside the palette", outsidePalette, 1, 1, [] (int, int) { return juce::Colour(); }},
        {"8192 wide", encodeGif (gifColours, {plainGifFrame (8192, 1, 3)}), 8192, 1,
         [] (int, int) { return gifColours[3]; }},
        {"8193 wide", encodeGif (gifColours, {plainGifFrame (8193, 1, 3)}), 0, 0, nullptr},
        {"truncated in the pixels", juce::MemoryBlock (valid.getData(), valid.getSize() - 8), 0, 0, nullptr},
        {"corrupt pixels", corrupt, 0, 0, nullptr},
        {"declared 20000 x 20000", gifDeclaring (20000, 20000), 0, 0, nullptr},
        {"screen only", juce::MemoryBlock (valid.getData(), 13), 0, 0, nullptr},
    };

    for (const auto& c : cases)
    {
        const auto image = ImpulsePictureFiles::decode (c.bytes);
        ASSERT_EQ (image.isValid(), c.width > 0) << c.name;

        if (c.width == 0)
            continue;

        ASSERT_EQ (image.getWidth(), c.width) << c.name;
        ASSERT_EQ (image.getHeight(), c.height) << c.name;
        // Wrong pixels are counted and reported once, so a bad decoder does not print a failure
        // for each pixel.
        int wrong = 0;

        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += image.getPixelAt (x, y).getARGB() != c.expected (x, y).getARGB() ? 1 : 0;

        EXPECT_EQ (wrong, 0) << c.name;
    }
}

TEST (ImpulsePictureFiles, aHostileHeaderIsRefusedBeforeAnyLargeAllocation)
{
    if (! tovi::test::AllocationCounter::seesHeapCalls())
        GTEST_SKIP() << "the allocation hooks are not in place in this build";

    for (const auto& bytes : {pngDeclaring (20000, 20000), jpegDeclaring (20000, 20000),
                              gifDeclaring (60000, 60000), pngDeclaring (65536, 65536)})
    {
        // Created after the input has been built, so the input's own memory is not counted. A
        // picture of 20000 x 20000 at 4 bytes a pixel would need 1.6 billion bytes, so staying
        // below 1 MiB shows that the size was refused before any pixel buffer was made.
        tovi::test::AllocationCounter counter;
        const auto image = ImpulsePictureFiles::decode (bytes);
        EXPECT_FALSE (image.isValid());
        EXPECT_LT (counter.getPeakBytes(), mebibyte);
    }
}

// Also run on its own with AddressSanitizer refusing any allocation over 64 MiB (CMakeLists.txt).
TEST (ImpulsePictureFiles, picturesOverSixteenMegapixelsAreRefusedBeforeAnyLargeAllocation)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    // Neither side exceeds 8192 in these cases, so only the number of pixels can refuse them. The
    // limit is 4096 x 4096 = 16777216, and 8192 x 2049 = 16785408 is one row of 8192 beyond it.
    const Case cases[] = {
        {"gif 8192 x 8192", gifDeclaring (8192, 8192)},
        {"png 8192 x 8192", pngWithoutPixels (8192, 8192)},
        {"baseline jpeg 8192 x 8192", jpegWithoutPixels (0xc0, 8192, 8192)},
        {"progressive jpeg 8192 x 8192", jpegWithoutPixels (0xc2, 8192, 8192)},
        {"gif 4097 x 4096", gifDeclaring (4097, 4096)},
        {"png 8192 x 2049", pngWithoutPixels (8192, 2049)},
        {"baseline jpeg 4096 x 4097", jpegWithoutPixels (0xc0, 4096, 4097)},
        {"progressive jpeg 2049 x 8192", jpegWithoutPixels (0xc2, 2049, 8192)},
    };

    for (const auto& c : cases)
    {
        tovi::test::AllocationCounter counter;
        EXPECT_FALSE (ImpulsePictureFiles::decode (c.bytes).isValid()) << c.name;

        // The refusal is checked in every build, the peak only where heap calls can be counted.
        if (tovi::test::AllocationCounter::seesHeapCalls())
        {
            EXPECT_LT (counter.getPeakBytes(), mebibyte) << c.name;
        }
    }
}

TEST (ImpulsePictureFiles, picturesOfSixteenMegapixelsDecode)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int width, height;
    };

    // The counterpart of the test above: 4096 x 4096 and 8192 x 2048 both come to exactly 16777216
    // pixels and must still decode.
    const Case cases[] = {
        {"png 4096 x 4096", blackPng (4096, 4096), 4096, 4096},
        {"png 8192 x 2048", blackPng (8192, 2048), 8192, 2048},
        {"progressive jpeg 4096 x 4096, three full-size components", progressiveJpeg (4096, 4096), 4096,
         4096},
    };

    for (const auto& c : cases)
    {
        const auto image = ImpulsePictureFiles::decode (c.bytes);
        // A failed decode is caught here as well, since an invalid image reports a width of 0.
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
    }
}

TEST (ImpulsePictureFiles, cutPictureBytesNeverCrashTheDecoder)
{
    for (const auto& whole : {pngBytes (40, 30), jpegBytes (24, 18), gifBytes(), animatedGif()})
    {
        // The step grows with the length: each length up to 16 is tried, then every second one,
        // and wider gaps later. This covers the headers densely without decoding at each length.
        for (size_t length = 0; length < whole.getSize(); length += 1 + length / 16)
        {
            const juce::MemoryBlock cut (whole.getData(), length);
            const auto image = ImpulsePictureFiles::decode (cut);

            if (image.isValid())
            {
                // Whether a cut picture decodes is left open. If it does, it cannot be wider than
                // the widest of the four inputs, which is 40.
                EXPECT_LE (image.getWidth(), 40);
            }
        }

        // Every byte changed in turn.
        for (size_t i = 0; i < whole.getSize(); i += 1 + i / 8)
        {
            // Starts from the whole picture again at each step, so just one byte differs at a
            // time.
            auto changed = whole;
            static_cast<juce::uint8*> (changed.getData())[i] ^= 0xa5;
            const auto image = ImpulsePictureFiles::decode (changed);

            if (image.isValid())
            {
                // A changed byte may alter the declared size, so the original size is no bound
                // here. The product is formed in 64 bits so that it cannot overflow.
                EXPECT_LE ((juce::int64) image.getWidth() * image.getHeight(), 8192 * 8192);
            }
        }
    }
}

TEST (ImpulsePictureFiles, pictureFilesAreTakenOnlyWhenTheyDecodeWithinSixteenMebibytes)
{
    const auto folder = tovi::test::makeTemporaryFolder ("picture-files");
    const auto png = pngBytes (40, 30);

    struct Case
    {
        const char* name;
        juce::File file;
        bool taken;
    };

    // The two padded files hold the same small picture followed by zeros, so only the file size
    // tells them apart: 16777216 bytes are taken, 16777217 are not. The wave named png and the
    // text named jpg show that the extension does not decide.
    const Case cases[] = {
        {"png", writeBytes (folder.getChildFile ("a.png"), png), true},
        {"jpeg", writeBytes (folder.getChildFile ("a.jpg"), jpegBytes (24, 18)), true},
        {"gif", writeBytes (folder.getChildFile ("a.gif"), animatedGif()), true},
        {"gif declared 20000 x 20000",
         writeBytes (folder.getChildFile ("huge.gif"), gifDeclaring (20000, 20000)), false},
        {"png of exactly 16 MiB",
         writeBytes (folder.getChildFile ("full.png"), paddedTo (png, 16 * mebibyte)), true},
        {"png one byte longer",
         writeBytes (folder.getChildFile ("over.png"), paddedTo (png, 16 * mebibyte + 1)), false},
        {"wave named png", writeWave (folder.getChildFile ("sound.png")), false},
        {"wave", writeWave (folder.getChildFile ("sound.wav")), false},
        {"declared 20000 x 20000", writeBytes (folder.getChildFile ("huge.png"), pngDeclaring (20000, 20000)),
         false},
        {"text", writeBytes (folder.getChildFile ("notes.jpg"), textBytes ("not a picture")), false},
        {"folder", folder, false},
        {"missing", folder.getChildFile ("missing.png"), false},
    };

    for (const auto& c : cases)
    {
        const auto bytes = ImpulsePictureFiles::readPictureFile (c.file);
        // ASSERT, because the value is dereferenced below when it should be present.
        ASSERT_EQ (bytes.has_value(), c.taken) << c.name;

        if (c.taken)
        {
            // The bytes come back as they are in the file, padding included, and not re-encoded.
            EXPECT_TRUE (sameBytes (*bytes, fileBytes (c.file))) << c.name;
        }

        // Both ways of reading a file must agree on what counts as a picture.
        EXPECT_EQ (ImpulsePictureFiles::loadPictureFile (c.file).isValid(), c.taken) << c.name;
    }
}

TEST (ImpulsePictureFiles, textFilesUpToOneMebibyteAreReadAsJuceReadsThem)
{
    const auto folder = tovi::test::makeTemporaryFolder ("text-files");
    const juce::uint8 hostile[] = {'a',  0x01, 0x07, 0xc3, 0x28, 0x80, 0xed,
                                   0xa0, 0x80, 0x1b, '[',  '2',  'J',  'z'};
    // Written as two literals because a hex escape takes in all the hex digits that follow it:
    // joined, the "caf" would become part of the last escape.
    const char markedUtf8[] = "\xef\xbb\xbf"
                              "caf\xc3\xa9";
    const juce::uint8 utf16[] = {0xff, 0xfe, 'H', 0, 'a', 0, 'l', 0, 'l', 0};

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool taken;
        juce::String expected; // compared when not empty
    };

    // The size for the marked text leaves out the zero that ends a C string. An empty expected
    // text means that no fixed result is compared, as for the broken bytes.
    const Case cases[] = {
        {"plain", textBytes ("Recorded in the old church,\nmicrophones at 8 m."), true,
         "Recorded in the old church,\nmicrophones at 8 m."},
        {"utf-8 with mark",
         {markedUtf8, sizeof (markedUtf8) - 1},
         true,
         juce::CharPointer_UTF8 ("caf\xc3\xa9")},
        {"utf-16", {utf16, sizeof (utf16)}, true, "Hall"},
        {"control characters and broken utf-8", {hostile, sizeof (hostile)}, true, {}},
        {"empty", {}, true, {}},
        {"exactly 1 MiB", paddedTo (textBytes ("x"), mebibyte), true, {}},
        {"one byte more", paddedTo (textBytes ("x"), mebibyte + 1), false, {}},
    };

    // Gives each case a file of its own.
    int index = 0;

    for (const auto& c : cases)
    {
        const auto file =
            writeBytes (folder.getChildFile ("text" + juce::String (index++) + ".txt"), c.bytes);
        const auto text = ImpulsePictureFiles::readTextFile (file);
        ASSERT_EQ (text.has_value(), c.taken) << c.name;

        if (! c.taken)
            continue;

        // JUCE's own reading is the measure for every accepted file. The fixed texts below
        // additionally make sure that the marks at the start were understood.
        EXPECT_EQ (*text, file.loadFileAsString()) << c.name;

        if (c.expected.isNotEmpty())
        {
            EXPECT_EQ (*text, c.expected) << c.name;
        }
    }

    // Neither a folder nor a missing file counts as an empty text: an empty file gives a value,
    // these give none.
    EXPECT_FALSE (ImpulsePictureFiles::readTextFile (folder).has_value());
    EXPECT_FALSE (ImpulsePictureFiles::readTextFile (folder.getChildFile ("missing.txt")).has_value());
}
