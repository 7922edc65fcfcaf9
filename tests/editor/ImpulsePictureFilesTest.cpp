#include "editor/ImpulsePictureFiles.h"

#include "PictureTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"

#include <functional>

using namespace tovi::test::pictures;

namespace
{
constexpr juce::int64 mebibyte = 1024 * 1024;

const std::vector<juce::Colour> gifColours{juce::Colour (0xffff0000), juce::Colour (0xff00ff00),
                                           juce::Colour (0xff0000ff), juce::Colour (0xffffffff)};

/** 5 x 11 palette indices: (x + 2 y) mod 4, so that every row and column differs from its
    neighbours. */
std::vector<GifPixelType> gifPattern (int width, int height)
{
    std::vector<GifPixelType> indices;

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

juce::MemoryBlock paddedTo (juce::MemoryBlock bytes, juce::int64 size)
{
    bytes.setSize ((size_t) size, true);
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

    const auto patternColour = [] (int x, int y) { return gifColours[(size_t) ((x + 2 * y) % 4)]; };
    GifFrame pattern{5, 11, gifPattern (5, 11)};
    GifFrame interlaced = pattern;
    interlaced.interlaced = true;
    GifFrame holed = plainGifFrame (3, 2, 1);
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
        tovi::test::AllocationCounter counter;
        const auto image = ImpulsePictureFiles::decode (bytes);
        EXPECT_FALSE (image.isValid());
        EXPECT_LT (counter.getPeakBytes(), mebibyte);
    }
}

TEST (ImpulsePictureFiles, cutPictureBytesNeverCrashTheDecoder)
{
    for (const auto& whole : {pngBytes (40, 30), jpegBytes (24, 18), gifBytes(), animatedGif()})
    {
        for (size_t length = 0; length < whole.getSize(); length += 1 + length / 16)
        {
            const juce::MemoryBlock cut (whole.getData(), length);
            const auto image = ImpulsePictureFiles::decode (cut);

            if (image.isValid())
            {
                EXPECT_LE (image.getWidth(), 40);
            }
        }

        // Every byte changed in turn.
        for (size_t i = 0; i < whole.getSize(); i += 1 + i / 8)
        {
            auto changed = whole;
            static_cast<juce::uint8*> (changed.getData())[i] ^= 0xa5;
            const auto image = ImpulsePictureFiles::decode (changed);

            if (image.isValid())
            {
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
        ASSERT_EQ (bytes.has_value(), c.taken) << c.name;

        if (c.taken)
        {
            EXPECT_TRUE (sameBytes (*bytes, fileBytes (c.file))) << c.name;
        }

        EXPECT_EQ (ImpulsePictureFiles::loadPictureFile (c.file).isValid(), c.taken) << c.name;
    }
}

TEST (ImpulsePictureFiles, textFilesUpToOneMebibyteAreReadAsJuceReadsThem)
{
    const auto folder = tovi::test::makeTemporaryFolder ("text-files");
    const juce::uint8 hostile[] = {'a',  0x01, 0x07, 0xc3, 0x28, 0x80, 0xed,
                                   0xa0, 0x80, 0x1b, '[',  '2',  'J',  'z'};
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

    int index = 0;

    for (const auto& c : cases)
    {
        const auto file =
            writeBytes (folder.getChildFile ("text" + juce::String (index++) + ".txt"), c.bytes);
        const auto text = ImpulsePictureFiles::readTextFile (file);
        ASSERT_EQ (text.has_value(), c.taken) << c.name;

        if (! c.taken)
            continue;

        EXPECT_EQ (*text, file.loadFileAsString()) << c.name;

        if (c.expected.isNotEmpty())
        {
            EXPECT_EQ (*text, c.expected) << c.name;
        }
    }

    EXPECT_FALSE (ImpulsePictureFiles::readTextFile (folder).has_value());
    EXPECT_FALSE (ImpulsePictureFiles::readTextFile (folder.getChildFile ("missing.txt")).has_value());
}
