/*
 * Writes small .tovi files to a temporary folder, loads them through ToviImpulseFileReader and
 * compares the result, status, log, header and impulse with what was written. Well-formed files
 * come from the fixture writer's whole-file builders; damaged ones are put together text by text,
 * so that a single detail is off. A load that returns false may still leave an impulse behind,
 * which is why several failure tests check the samples too. Taking the impulse empties the reader,
 * so each load's impulse can be checked once. The log is compared literally, including its odd
 * spellings, so a changed message breaks these tests.
 */
#include "impulse/ToviImpulseFileReader.h"

#include "ToviFixtureWriter.h"
#include "impulse/ImpulseFormatConstants.h"
#include "impulse/MemoryException.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VantLib;
using tovi::test::ToviFixtureWriter;

namespace
{
// Channel 0 is a sine starting at 0 and channel 1 an inverted cosine starting at -0.4. Since they
// differ from the first sample on, swapped or mixed-up channels are noticed.
ToviFixtureWriter::Channels twoChannels (int length = 100)
{
    ToviFixtureWriter::Channels channels (2);
    for (int i = 0; i < length; ++i)
    {
        channels[0].push_back (std::sin (0.1f * (float) i) * 0.8f);
        channels[1].push_back (std::cos (0.05f * (float) i) * -0.4f);
    }
    return channels;
}

juce::MemoryBlock pictureBytes()
{
    const char png[] = "\x89PNG\r\n\x1a\n a small picture of the hall";
    // The literal's terminating zero is not part of the picture, hence the size less one.
    return {png, sizeof (png) - 1};
}

// Each test gets a fresh instance, with a folder and a reader of its own. A test that loads
// several files shares the reader between them, so state left by one load is visible to the next.
struct ToviFile : public ::testing::Test
{
    juce::File folder = tovi::test::makeTemporaryFolder ("tovi");
    ToviImpulseFileReader reader;

    // Replaces the file's content if the name was used before. With the default name a test
    // therefore keeps a single file, which the count of folder entries in
    // missingFilesFailWithTheirPathAndReadersWriteNothing relies on.
    juce::String write (const juce::MemoryBlock& bytes, const juce::String& name = "impulse.tovi")
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file.getFullPathName();
    }

    // Takes the impulse out of the reader, so a second call without another load fails at the null
    // check. Samples are compared for exact equality, because the file stores bit patterns and
    // nothing may be rounded on the way. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void expectImpulse (const ToviFixtureWriter::Channels& expected, double rate)
    {
        const auto impulse = reader.takeImpulse();
        ASSERT_NE (impulse, nullptr);
        EXPECT_EQ (impulse->sampleRate, rate);
        ASSERT_EQ (impulse->samples.getNumChannels(), (int) expected.size());

        for (size_t ch = 0; ch < expected.size(); ++ch)
        {
            ASSERT_EQ (impulse->samples.getNumSamples(), (int) expected[ch].size());
            for (size_t i = 0; i < expected[ch].size(); ++i)
                ASSERT_EQ (impulse->samples.getSample ((int) ch, (int) i), expected[ch][i]) << ch << ":" << i;
        }
    }

    bool logEndsWith (const juce::String& line) const { return reader.getLog().endsWith (line); }
};
} // namespace

TEST_F (ToviFile, theCompatibilityLayoutLoadsPlainAndCryptedSamples)
{
    const auto channels = twoChannels();

    for (bool crypted : {false, true})
    {
        SCOPED_TRACE (crypted ? "crypted" : "plain");
        // A new reader per round, so the second round cannot pass on what the first one left.
        ToviImpulseFileReader fresh;
        const auto path = write (ToviFixtureWriter::compatibilityFile (channels, crypted));

        ASSERT_TRUE (fresh.load (path)) << fresh.getLog();
        EXPECT_EQ (fresh.getStatus(), 1);
        EXPECT_TRUE (fresh.getPicture().isEmpty());
        EXPECT_TRUE (fresh.getLog().startsWith ("Read HeaderKompatiblitaesmodus 2.0\nPosition "));
        EXPECT_TRUE (fresh.getLog().endsWith ("NumChannels 2\nNumSamples 100\n"));
        {
            // The header is read while holding the reader's lock. Its "filename" is not in the
            // file written above; the reader adds the path it loaded.
            const juce::ScopedLock sl (fresh.getLock());
            EXPECT_EQ (fresh.getHeader()->getStringAttribute ("filename"), path);
            EXPECT_EQ (fresh.getHeader()->getStringAttribute ("description"), "A small hall");
        }
        const auto impulse = fresh.takeImpulse();
        ASSERT_NE (impulse, nullptr);
        ASSERT_EQ (impulse->samples.getNumChannels(), 2);
        ASSERT_EQ (impulse->samples.getNumSamples(), 100);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ (impulse->samples.getSample (ch, i), channels[(size_t) ch][(size_t) i]);
        EXPECT_EQ (impulse->sampleRate, 44100.0);
        // The impulse was handed over above, so there is nothing left to take.
        EXPECT_EQ (fresh.takeImpulse(), nullptr);
    }
}

TEST_F (ToviFile, theBlockLayoutLoadsSamplesAndPictureWithPlainOrCompressedHeader)
{
    const auto channels = twoChannels (300);

    for (bool compressed : {false, true})
        for (bool crypted : {false, true})
        {
            SCOPED_TRACE (juce::String (compressed ? "compressed " : "") + (crypted ? "crypted" : "plain"));
            // Empties the shared reader, so that the impulse checked at the end of the round can
            // only come from this round's load.
            reader.takeImpulse();
            ASSERT_TRUE (reader.load (write (
                ToviFixtureWriter::blockFile (channels, crypted, pictureBytes(), compressed, 48000.0))))
                << reader.getLog();
            EXPECT_EQ (reader.getStatus(), 1);
            EXPECT_TRUE (reader.getLog().contains ("Version > 2.0\n"));
            // These lines belong to the second audio block: channel 1 with 300 samples.
            EXPECT_TRUE (reader.getLog().contains (
                "read BLOCK-tag\nRead AudioData\nchannelstr =1\nfloatsizestr =300\n"));
            EXPECT_TRUE (reader.getLog().contains ("Read Picture\n"));
            EXPECT_EQ (reader.getPicture(), pictureBytes());
            EXPECT_TRUE (reader.getBoolAttribute ("TALO", false));
            expectImpulse (channels, 48000.0);
        }
}

TEST_F (ToviFile, sampleWordsOfACryptedFileAreXoredWithTheFormatsWord)
{
    // Written by hand: the stored word is the sample's bit pattern XOR the format's word.
    ToviFixtureWriter writer;
    // The zeros only tell the header that there is one channel of two samples; the words
    // themselves follow below.
    writer.writeHeader (ToviFixtureWriter::makeHeader ("2.0", 44100.0, true, {{0.0f, 0.0f}}));
    writer.writeText ("AUDIODATA");
    writer.writeText ("0");
    writer.writeText ("2");
    // Goes around writeWords, so that a mistake shared by the writer's XOR and the reader's could
    // not cancel itself out.
    writer.out.writeInt ((int) (0x3f800000u ^ ImpulseFormatConstants::toviSampleWord)); // 1.0
    writer.out.writeInt ((int) (0xbf000000u ^ ImpulseFormatConstants::toviSampleWord)); // -0.5

    ASSERT_TRUE (reader.load (write (writer.getData())));
    expectImpulse ({{1.0f, -0.5f}}, 44100.0);
}

TEST_F (ToviFile, aPoolThatNamesMoreChannelsThanWereReadFailsButKeepsTheChannels)
{
    const auto channels = twoChannels();
    auto header = ToviFixtureWriter::makeHeader ("2.0", 44100.0, false, channels);
    // The pool now announces three channels while only two records follow. The individual
    // "AudioSampleData" entries still match.
    header.getChildByName ("IRSamplePool")->setAttribute ("number", 3);

    ToviFixtureWriter writer;
    writer.writeHeader (header);
    writer.writeRecord (0, channels[0], false);
    writer.writeRecord (1, channels[1], false);

    EXPECT_FALSE (reader.load (write (writer.getData())));
    EXPECT_EQ (reader.getStatus(), 3);
    EXPECT_TRUE (
        logEndsWith ("NumChannels 2\nNumSamples 100\nchannels in xml (3 != channels in blocks (2)\n"))
        << reader.getLog();
    // The failed check affects only the result and the status; both channels that were read can
    // still be taken.
    expectImpulse (channels, 44100.0);
}

TEST_F (ToviFile, poolMismatchesAndAMissingPoolAreLoggedExactly)
{
    const auto channels = twoChannels();
    auto header = ToviFixtureWriter::makeHeader ("2.0", 44100.0, false, channels);
    auto* pool = header.getChildByName ("IRSamplePool");
    // One entry is too small and the other too large, against 100 samples in each record. Both
    // lines are expected in the log, so the check has to go on after the first mismatch.
    pool->getChildElement (0)->setAttribute ("NumSamples", 90);
    pool->getChildElement (1)->setAttribute ("NumSamples", 110);

    ToviFixtureWriter writer;
    writer.writeHeader (header);
    writer.writeRecord (0, channels[0], false);
    writer.writeRecord (1, channels[1], false);
    EXPECT_FALSE (reader.load (write (writer.getData())));
    EXPECT_TRUE (logEndsWith ("samples in xml (90) != samples in blocks (100)\n"
                              "samples in xml (110) != samples in blocks (100)\n"))
        << reader.getLog();

    // Deletes the element as well, so the pool pointer must not be used from here on.
    header.removeChildElement (pool, true);
    ToviFixtureWriter noPool;
    noPool.writeHeader (header);
    EXPECT_FALSE (reader.load (write (noPool.getData())));
    EXPECT_EQ (reader.getStatus(), 3);
    // With no records at all the log still reports one channel, of zero samples, ahead of the
    // message about the missing pool.
    EXPECT_TRUE (logEndsWith ("NumChannels 1\nNumSamples 0\nkeinen IRSamplePool\n")) << reader.getLog();
}

TEST_F (ToviFile, aCompressedHeaderWithoutTheTokenIsAParseError)
{
    ToviFixtureWriter writer;
    juce::XmlElement outer ("ToviImpulseFile");
    outer.setAttribute ("version", "2.1");
    // Cuts off the nine characters of "TOVICFH1:". What remains is a sound base-64 text of
    // compressed XML, so only the absent token can cause the error.
    outer.setAttribute ("cfh_data", ToviFixtureWriter::compressHeader ("<ToviImpulseFile/>").substring (9));
    writer.writeHeader (outer);

    EXPECT_FALSE (reader.load (write (writer.getData())));
    EXPECT_EQ (reader.getStatus(), 3);
    // The whole log is compared: reading ends with the header, and no line about version, channels
    // or samples follows.
    EXPECT_EQ (reader.getLog(), "Read HeaderParseError\n");
    EXPECT_EQ (reader.takeImpulse(), nullptr);
}

TEST_F (ToviFile, headersThatCannotBeTrustedAreParseErrors)
{
    // The description alone is ten characters longer than 1 MiB (1048576). As a run of one letter
    // it compresses to very little, so the same text serves as a header that is short in the file
    // but huge when inflated, and as one that is too long as stored.
    const juce::String bigHeader = "<ToviImpulseFile version=\"2.0\" description=\"" +
                                   juce::String::repeatedString ("x", (1 << 20) + 10) + "\"/>";
    // 100000 opening tags that are never closed. At 300000 characters the text stays below 1 MiB,
    // so its depth is what is tested, not its length.
    const auto deep = juce::String::repeatedString ("<a>", 100000);

    struct Case
    {
        const char* what;
        juce::String headerText;
    };
    // JUCE's base-64 text begins with the decoded size. "999999999.AAAA" claims almost a gigabyte
    // for four characters and "-5.AAAA" a negative size; neither may decide how much is allocated.
    // "garbage!" decodes properly, but its eight bytes are no zlib stream.
    const Case cases[] = {
        {"not XML", "this is not xml"},
        {"inflates beyond the limit",
         "<ToviImpulseFile cfh_data=\"" + ToviFixtureWriter::compressHeader (bigHeader) + "\"/>"},
        {"base-64 count larger than its text", "<ToviImpulseFile cfh_data=\"TOVICFH1:999999999.AAAA\"/>"},
        {"negative base-64 count", "<ToviImpulseFile cfh_data=\"TOVICFH1:-5.AAAA\"/>"},
        {"not zlib", "<ToviImpulseFile cfh_data=\"TOVICFH1:" +
                         juce::MemoryBlock ("garbage!", 8).toBase64Encoding() + "\"/>"},
        {"nested beyond any sense", deep},
        {"longer than the limit as stored", bigHeader},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ToviFixtureWriter writer;
        writer.writeText (c.headerText);
        EXPECT_FALSE (reader.load (write (writer.getData())));
        // One reader runs through the cases, so comparing the whole log also shows that each load
        // starts a new one.
        EXPECT_EQ (reader.getLog(), "Read HeaderParseError\n");
    }
}

TEST_F (ToviFile, aBlockSizeWithALetterStopsTheBlocksAndKeepsWhatWasRead)
{
    const auto channels = twoChannels (50);
    ToviFixtureWriter writer;
    writer.writeHeader (ToviFixtureWriter::makeHeader ("2.1", 44100.0, false, channels));
    writer.writeBlock (ToviFixtureWriter::audioPayload ("0", channels[0], false));
    writer.writeText ("BLOCK");
    // The twelve bytes written next are exactly "AUDIODATA" and "1" with their zeros. A parser
    // that stopped at the letter and took 12 would find a block of that size, so the text has to
    // be refused as a whole.
    writer.writeText ("12a");
    writer.out.write (ToviFixtureWriter::audioPayload ("1", channels[1], false).getData(), 12);

    EXPECT_FALSE (reader.load (write (writer.getData())));
    EXPECT_TRUE (
        reader.getLog().contains ("read BLOCK-tag\nCan't open Memoryblock\nNumChannels 1\nNumSamples 50\n"))
        << reader.getLog();
    // The header names two channels, so the load fails, yet channel 0 was complete before the bad
    // block and is kept.
    expectImpulse ({channels[0]}, 44100.0);
}

TEST_F (ToviFile, unknownTagsAndBlocksAreLoggedAsTheFormatSpellsThem)
{
    const auto channels = twoChannels (10);
    ToviFixtureWriter writer;
    writer.writeHeader (ToviFixtureWriter::makeHeader ("2.1", 44100.0, false, channels));
    writer.writeBlock (ToviFixtureWriter::audioPayload ("0", channels[0], false));
    writer.writeBlock (ToviFixtureWriter::audioPayload ("1", channels[1], false));
    ToviFixtureWriter other;
    other.writeText ("REVERBTAIL");
    // A block of unknown content is logged and passed over by its size; the block after it is
    // still read.
    writer.writeBlock (other.getData());
    // The log shows the channel text and count although the block is ignored. If "x1" were taken
    // as channel 1, the sine would replace the cosine and expectImpulse would fail.
    writer.writeBlock (ToviFixtureWriter::audioPayload ("x1", channels[0], false)); // ignored: not digits
    writer.writeText ("JUNK");

    // The blocks end at the unknown tag; what was read before it passes the pool check.
    EXPECT_TRUE (reader.load (write (writer.getData())));
    EXPECT_TRUE (reader.getLog().contains ("unknown Block REVERBTAIL\n"));
    EXPECT_TRUE (reader.getLog().contains ("channelstr =x1\nfloatsizestr =10\n"));
    EXPECT_TRUE (reader.getLog().contains ("unkown tag JUNK\nCan't open Memoryblock\n")) << reader.getLog();
    expectImpulse (channels, 44100.0);
}

TEST_F (ToviFile, theSampleRateIsTheSinglePrecisionValueOfTheHeadersText)
{
    // 44100.1 has no exact float; the nearest is 44100.1015625, and that is the expected rate.
    // 1e300 does not fit a float and gives 0, as does a missing attribute, which the empty text
    // stands for.
    const std::pair<const char*, double> rates[] = {
        {"44100", 44100.0}, {"44100.1", (double) 44100.1f}, {"", 0.0}, {"1e300", 0.0}};

    for (const auto& [text, expected] : rates)
    {
        SCOPED_TRACE (text);
        auto header = ToviFixtureWriter::makeHeader ("2.0", 0.0, false, {{0.5f}});
        if (*text == 0)
            header.removeAttribute ("samplerate");
        else
            header.setAttribute ("samplerate", text);

        ToviFixtureWriter writer;
        writer.writeHeader (header);
        writer.writeRecord (0, {0.5f}, false);
        ASSERT_TRUE (reader.load (write (writer.getData())));
        EXPECT_EQ (reader.takeImpulse()->sampleRate, expected);
    }
    // Makes sure the 44100.1 case can tell the two precisions apart at all.
    EXPECT_NE ((double) 44100.1f, 44100.1);
}

TEST_F (ToviFile, booleanAttributesAreExactlyTrueOrFalse)
{
    auto header = ToviFixtureWriter::makeHeader ("2.0", 44100.0, false, {{0.5f}});
    // "TRUE" and "1" are neither of the two accepted words, so a query returns the caller's
    // default. "Capitals" is asked with both defaults to show that the answer follows the default.
    header.setAttribute ("Capitals", "TRUE");
    header.setAttribute ("Digit", "1");
    header.setAttribute ("No", "false");
    ToviFixtureWriter writer;
    writer.writeHeader (header);
    writer.writeRecord (0, {0.5f}, false);
    ASSERT_TRUE (reader.load (write (writer.getData())));

    EXPECT_FALSE (reader.getBoolAttribute ("Capitals", false));
    EXPECT_FALSE (reader.getBoolAttribute ("Digit", false));
    EXPECT_TRUE (reader.getBoolAttribute ("Capitals", true));
    EXPECT_TRUE (reader.getBoolAttribute ("TALO", false));
    EXPECT_FALSE (reader.getBoolAttribute ("No", true));
    EXPECT_TRUE (reader.getBoolAttribute ("Missing", true));
}

TEST_F (ToviFile, missingFilesFailWithTheirPathAndReadersWriteNothing)
{
    const auto missing = folder.getChildFile ("missing.tovi").getFullPathName();
    EXPECT_FALSE (reader.load (missing));
    EXPECT_EQ (reader.getStatus(), 3);
    EXPECT_EQ (reader.getErrorText(), "File not found: " + missing);

    // An empty path is reported as a file that was not found, with nothing after the colon.
    EXPECT_FALSE (reader.load ({}));
    EXPECT_EQ (reader.getErrorText(), "File not found: ");

    const auto path = write (ToviFixtureWriter::compatibilityFile (twoChannels(), false));
    const auto before = juce::File (path).loadFileAsString();
    EXPECT_TRUE (reader.load (path));
    // The same reader failed twice before, so a successful load has to clear the error text.
    EXPECT_TRUE (reader.getErrorText().isEmpty());
    EXPECT_EQ (juce::File (path).loadFileAsString(), before);
    // One entry means that the failed load did not create the missing file and the successful one
    // left nothing beside the file it read.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // The default header before any load.
    ToviImpulseFileReader fresh;
    const juce::ScopedLock sl (fresh.getLock());
    EXPECT_EQ (fresh.getHeader()->getStringAttribute ("version"), "2.1");
}

TEST_F (ToviFile, recordsThatAddressImplausibleChannelsOrMoreSamplesThanTheFileHoldsStayBounded)
{
    // Channel 300 and channel -1 are ignored; a count far beyond the file is cut to its words,
    // the last of them cut short reading as silence even though the file is crypted.
    ToviFixtureWriter writer;
    writer.writeHeader (ToviFixtureWriter::makeHeader ("2.0", 44100.0, true, {{0.25f, 0.5f, 0.0f}}));
    writer.writeRecord (300, {9.0f, 9.0f}, true);
    writer.writeText ("AUDIODATA");
    writer.writeText ("-1");
    writer.writeText ("1");
    writer.writeWords ({9.0f}, true);
    writer.writeText ("AUDIODATA");
    writer.writeText ("0");
    // Twenty digits, more than an unsigned 64-bit number can hold. The count must be capped rather
    // than wrap around to something small or negative.
    writer.writeText ("99999999999999999999");
    writer.writeWords ({0.25f, 0.5f}, true);
    // After 0.25 and 0.5 two bytes are left, which count as a third sample. That sample is 0 and
    // not the format's word, so the XOR must not be applied to an incomplete word.
    writer.out.writeShort (0x1234); // half a word

    ASSERT_TRUE (reader.load (write (writer.getData()))) << reader.getLog();
    expectImpulse ({{0.25f, 0.5f, 0.0f}}, 44100.0);

    // In the block layout a block claiming more than the file holds is cut to the rest of the file.
    ToviFixtureWriter blocks;
    blocks.writeHeader (ToviFixtureWriter::makeHeader ("2.1", 44100.0, true, {{0.25f, 0.0f}}));
    const auto payload = ToviFixtureWriter::audioPayload ("0", {0.25f, 0.75f}, true);
    blocks.writeText ("BLOCK");
    // Beyond the signed 32-bit maximum of 2147483647, so stored in an int it would turn negative.
    blocks.writeText ("4000000000");
    // Six of the eight sample bytes remain. The first word is whole and gives 0.25; the second has
    // two bytes and reads as 0 instead of 0.75.
    blocks.out.write (payload.getData(), payload.getSize() - 2); // second word cut short

    ASSERT_TRUE (reader.load (write (blocks.getData()))) << reader.getLog();
    expectImpulse ({{0.25f, 0.0f}}, 44100.0);
}

TEST_F (ToviFile, farChannelsCostNothingUntilReadButAnImpulseWiderThanTheFileAllowsIsRefused)
{
    // Values run from 1/length up to 1 and are never 0, so a lost sample cannot pass for silence.
    const auto ramp = [] (int length)
    {
        std::vector<float> samples;
        for (int i = 0; i < length; ++i)
            samples.push_back ((float) (i + 1) / (float) length);
        return samples;
    };

    for (const bool blockLayout : {false, true})
    {
        SCOPED_TRACE (blockLayout ? "block layout" : "compatibility layout");
        const auto version = blockLayout ? "2.1" : "2.0";

        const auto fileWith = [&] (const std::vector<float>& channelZero)
        {
            // The pool lists 256 channels of full length although only channels 0 and 255 are
            // stored. Header and result agree this way, and the pool check cannot be what refuses
            // the larger file.
            const ToviFixtureWriter::Channels pool (256, std::vector<float> (channelZero.size()));
            ToviFixtureWriter writer;
            writer.writeHeader (ToviFixtureWriter::makeHeader (version, 48000.0, false, pool));

            if (blockLayout)
            {
                writer.writeBlock (ToviFixtureWriter::audioPayload ("0", channelZero, false));
                writer.writeBlock (ToviFixtureWriter::audioPayload ("255", {0.5f}, false));
            }
            else
            {
                writer.writeRecord (0, channelZero, false);
                writer.writeRecord (255, {0.5f}, false);
            }

            return write (writer.getData());
        };

        // 256 channels of 4096 samples: 4 MiB, within what any file may take.
        ASSERT_TRUE (reader.load (fileWith (ramp (4096)))) << reader.getLog();
        // The channels between the two stored ones come out silent, and channel 255 is padded with
        // zeros after its single sample.
        ToviFixtureWriter::Channels expected (256, std::vector<float> (4096, 0.0f));
        expected[0] = ramp (4096);
        expected[255][0] = 0.5f;
        expectImpulse (expected, 48000.0);

        // 256 channels of 16384 samples: 16 MiB from a file of 70 KB.
        EXPECT_THROW (reader.load (fileWith (ramp (16384))), MemoryException);
        EXPECT_EQ (reader.getStatus(), 3);
        EXPECT_EQ (reader.takeImpulse(), nullptr);
        EXPECT_TRUE (logEndsWith ("Impulse of 256 x 16384 samples exceeds what the file can hold\n"))
            << reader.getLog();
    }
}

TEST_F (ToviFile, theLogStopsGrowingWithTheRecordsButKeepsThePoolCheck)
{
    ToviFixtureWriter writer;
    writer.writeHeader (ToviFixtureWriter::makeHeader ("2.0", 44100.0, false, {{0.5f}}));
    // Each record addresses channel 0 again. The final count of one sample shows that a later
    // record overwrites from the start and does not append.
    for (int i = 0; i < 20000; ++i)
        writer.writeRecord (0, {0.5f}, false);

    ASSERT_TRUE (reader.load (write (writer.getData())));
    // The 100 bytes leave room for what is logged outside the records' limit, such as the closing
    // channel and sample counts, which have to appear however many records came before.
    EXPECT_LT (reader.getLog().getNumBytesAsUTF8(), ToviImpulseFileReader::maxRecordLogBytes + 100);
    EXPECT_TRUE (reader.getLog().startsWith ("Read HeaderKompatiblitaesmodus 2.0\nPosition "));
    EXPECT_TRUE (logEndsWith ("\nNumChannels 1\nNumSamples 1\n")) << reader.getLog().getLastCharacters (200);
    expectImpulse ({{0.5f}}, 44100.0);
}

TEST_F (ToviFile, textsThatAreNotUtf8ReadAsEmpty)
{
    // A header whose last byte starts a four-byte sequence: no element, and nothing read past it.
    ToviFixtureWriter writer;
    // The 32 characters before the last byte would be a valid header by themselves. The bytes go
    // straight to the stream, so the broken sequence reaches the file unchanged, and the zero
    // written next ends the text in the middle of it.
    writer.out.write ("<ToviImpulseFile version=\"2.0\"/>\xf0", 33);
    writer.out.writeByte (0);
    EXPECT_FALSE (reader.load (write (writer.getData())));
    EXPECT_EQ (reader.getLog(), "Read HeaderParseError\n");

    // A damaged record tag is no "AUDIODATA": the record's texts are read as tags of their own.
    const auto channels = twoChannels (4);
    ToviFixtureWriter records;
    records.writeHeader (ToviFixtureWriter::makeHeader ("2.0", 44100.0, false, {channels[0]}));
    records.writeRecord (0, channels[0], false);
    // 0xe2 opens a three-byte sequence that the terminating zero cuts off. The good record before
    // it already satisfies the pool, so the load succeeds.
    records.out.write ("AUDIODATA\xe2", 10);
    records.out.writeByte (0);
    EXPECT_TRUE (reader.load (write (records.getData()))) << reader.getLog();
    expectImpulse ({channels[0]}, 44100.0);
}
