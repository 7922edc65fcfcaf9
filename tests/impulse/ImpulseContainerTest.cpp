/*
 * Checks the impulse container by writing files, reading them back and building unusual or broken
 * ones by hand. The writer stores one binary ValueTree with children for the scrambled audio, the
 * attributes and, if given, the picture; the reader finds them by type and returns what its two
 * flags ask for. Attributes go into a Settings object passed by the caller, not into the result. A
 * null result can mean a failed read or one that asked for attributes alone, and the error text
 * tells them apart. File reads and writes append to that text, so a reused string keeps its
 * earlier lines.
 */
#include "impulse/ImpulseContainer.h"

#include "core/Settings.h"
#include "impulse/ImpulseFormatConstants.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace VantLib;

namespace
{
// Gives the exact bit pattern, so that round trips can be compared without float equality, under
// which 0.0 equals -0.0.
uint32_t containerBitsOf (float f)
{
    uint32_t w;
    std::memcpy (&w, &f, 4);
    return w;
}

// Makes a decaying sine whose phase moves by one radian per channel. The channels differ from each
// other, so a reader that swapped or repeated them would fail the comparison.
std::unique_ptr<AudioSampleBufferVant> makeImpulse (int channels, int length, double rate)
{
    auto impulse = std::make_unique<AudioSampleBufferVant> (channels, length, rate);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            impulse->samples.setSample (
                ch, i, std::sin (0.37f * (float) i + (float) ch) * std::exp (-0.01f * (float) i));
    impulse->samples.setSample (0, 0, 0.0f); // a zero word shows the scrambling too
    return impulse;
}

juce::MemoryBlock picture()
{
    // sizeof counts the closing zero byte too, so the picture ends in a byte that text handling
    // would drop. Each call gives equal bytes, which lets tests compare against a fresh call.
    const char png[] = "\x89PNG\r\n\x1a\n not really a picture, the container does not look";
    return {png, sizeof (png)};
}

// Parses the file with JUCE alone, past the container reader, so the layout can be checked without
// relying on the code under test. Bytes that are no tree give an invalid ValueTree.
juce::ValueTree readTreeOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
}

// The counterpart of readTreeOf: stores any tree as it is, including ones the container writer
// would not make.
void writeTree (const juce::File& file, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    file.replaceWithData (out.getData(), out.getDataSize());
}

// Builds a one-channel audio child whose words are stored without a mask. The caller picks the
// type, and with it how the container reader treats the block: as "AudioData" the values come back
// as given, while "XAudioData" is read as scrambled.
juce::ValueTree plainAudioTree (const juce::Identifier& type, std::initializer_list<float> values,
                                double rate)
{
    juce::ValueTree tree (type);
    juce::MemoryBlock block;
    for (float v : values)
    {
        const auto w = juce::ByteOrder::swapIfBigEndian (containerBitsOf (v));
        block.append (&w, 4);
    }
    tree.setProperty ("NumChannels", 1, nullptr);
    tree.setProperty ("NumSamples", (int) values.size(), nullptr);
    tree.setProperty ("SampleData", block, nullptr);
    tree.setProperty ("SampleRate", rate, nullptr);
    return tree;
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder and
// attributes. That is what lets tests count the folder's entries to find stray files.
struct ImpulseContainerFile : public ::testing::Test
{
    juce::File folder = tovi::test::makeTemporaryFolder ("tovi3");
    // This name becomes the type of the attributes' child in the file, and the Settings objects
    // that load them back use the same one.
    Settings attributes{"ImpulseFileAttributes"};

    ImpulseContainerFile() { attributes.setString ("Description", "Church, true stereo"); }
};
} // namespace

TEST_F (ImpulseContainerFile, anImpulseWrittenAndReadBackIsBitExact)
{
    const auto file = folder.getChildFile ("church.tovi3");
    const auto impulse = makeImpulse (4, 1500, 44100.0);
    juce::String errors;

    writeImpulseContainer (file, *impulse, attributes, picture(), errors);
    // Checked before the read, which uses the same string: an error left by the write would
    // otherwise look like one from the reader.
    ASSERT_TRUE (errors.isEmpty()) << errors;

    // The flags ask for audio and then for the picture. The file holds a picture, but it was not
    // asked for, so image stays empty.
    const auto content = readImpulseContainerFile (file, errors, true, false, nullptr);
    ASSERT_NE (content, nullptr);
    ASSERT_NE (content->audio, nullptr);
    EXPECT_TRUE (content->image.isEmpty());
    EXPECT_TRUE (errors.isEmpty());

    const auto& back = content->audio->samples;
    ASSERT_EQ (back.getNumChannels(), 4);
    ASSERT_EQ (back.getNumSamples(), 1500);
    EXPECT_EQ (content->audio->sampleRate, 44100.0);

    // Compares 4 × 1500 = 6000 words bit by bit; ASSERT stops at the first difference rather than
    // printing thousands.
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 1500; ++i)
            ASSERT_EQ (containerBitsOf (back.getSample (ch, i)),
                       containerBitsOf (impulse->samples.getSample (ch, i)))
                << ch << ":" << i;
}

TEST_F (ImpulseContainerFile, theFileIsOneTreeWithScrambledSamplesAttributesAndPictureInThatOrder)
{
    const auto file = folder.getChildFile ("layout.tovi3");
    const auto impulse = makeImpulse (1, 10, 48000.0);
    juce::String errors;
    writeImpulseContainer (file, *impulse, attributes, picture(), errors);

    const auto root = readTreeOf (file);
    ASSERT_EQ (root.getType().toString(), "KelvarnImpulseFormat");
    // A binary ValueTree keeps each value's type, so the type is part of the file's layout and is
    // checked along with the value.
    EXPECT_TRUE (root.getProperty ("Version").isInt());
    EXPECT_EQ ((int) root.getProperty ("Version"), 1);
    ASSERT_EQ (root.getNumChildren(), 3);
    EXPECT_EQ (root.getChild (0).getType().toString(), "XAudioData");
    EXPECT_EQ (root.getChild (1).getType().toString(), "ImpulseFileAttributes");
    EXPECT_EQ (root.getChild (1).getProperty ("Description").toString(), "Church, true stereo");
    EXPECT_EQ (root.getChild (2).getType().toString(), "Image");
    EXPECT_EQ (*root.getChild (2).getProperty ("Data").getBinaryData(), picture());

    const auto audio = root.getChild (0);
    EXPECT_TRUE (audio.getProperty ("NumChannels").isInt());
    EXPECT_EQ ((int) audio.getProperty ("NumSamples"), 10);
    EXPECT_TRUE (audio.getProperty ("SampleRate").isDouble());
    EXPECT_EQ ((double) audio.getProperty ("SampleRate"), 48000.0);

    // Word i is stored XOR (start + i × step) of the format's key: never the plain sample where
    // that mask is not zero.
    const auto* block = audio.getProperty ("SampleData").getBinaryData();
    ASSERT_EQ (block->getSize(), 40u);
    // The low 32 bits of the key start the mask and the high 32 bits are its step, added once per
    // word with wrap-around.
    const auto start = (uint32_t) ImpulseFormatConstants::containerKey;
    const auto step = (uint32_t) (ImpulseFormatConstants::containerKey >> 32);
    for (uint32_t i = 0; i < 10; ++i)
    {
        const auto stored =
            juce::ByteOrder::littleEndianInt (static_cast<const char*> (block->getData()) + 4 * i);
        const auto plain = containerBitsOf (impulse->samples.getSample (0, (int) i));
        // Word 0 was set to 0.0, whose bits are all zero, so its stored form is the starting mask
        // itself.
        EXPECT_EQ (stored ^ plain, start + i * step);
        if (start + i * step != 0)
        {
            EXPECT_NE (stored, plain);
        }
    }
}

TEST_F (ImpulseContainerFile, anEmptyPictureWritesNoImageAndAPictureOnlyReadThenFindsNothing)
{
    const auto file = folder.getChildFile ("nopicture.tovi3");
    juce::String errors;
    writeImpulseContainer (file, *makeImpulse (2, 5, 44100.0), attributes, {}, errors);

    const auto root = readTreeOf (file);
    EXPECT_FALSE (root.getChildWithName ("Image").isValid());
    EXPECT_EQ (root.getNumChildren(), 2);

    // The file has audio, but this read wants just the picture. Finding nothing that was asked for
    // counts as a failed read and is reported like one.
    EXPECT_EQ (readImpulseContainerFile (file, errors, false, true, nullptr), nullptr);
    EXPECT_EQ (errors, "Couldn't read file: \n" + file.getFullPathName());
}

TEST_F (ImpulseContainerFile, aFileWithOnlyAPictureAnswersThePictureButNoAudio)
{
    const auto file = folder.getChildFile ("picture.tovi3");
    juce::ValueTree root ("KelvarnImpulseFormat");
    juce::ValueTree image ("Image");
    image.setProperty ("Data", picture(), nullptr);
    // This root has neither a version nor audio nor attributes, and the picture can still be read
    // from it.
    root.appendChild (image, nullptr);
    writeTree (file, root);

    // The text already there must survive: the reader adds its message after it and puts no line
    // break at the end.
    juce::String errors = "earlier line\n";
    EXPECT_EQ (readImpulseContainerFile (file, errors, true, false, nullptr), nullptr);
    EXPECT_EQ (errors, "earlier line\nCouldn't read file: \n" + file.getFullPathName());

    errors.clear();
    const auto content = readImpulseContainerFile (file, errors, false, true, nullptr);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->audio, nullptr);
    EXPECT_EQ (content->image, picture());
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (ImpulseContainerFile, plainAudioDataIsReadWhenAloneAndScrambledAudioWinsOverIt)
{
    const auto file = folder.getChildFile ("plain.tovi3");
    juce::ValueTree root ("SomethingElse"); // the root's type is not checked
    root.appendChild (plainAudioTree ("AudioData", {0.25f, -0.5f, 1.0f}, 22050.0), nullptr);
    writeTree (file, root);

    juce::String errors;
    auto content = readImpulseContainerFile (file, errors, true, false, nullptr);
    ASSERT_NE (content, nullptr);
    ASSERT_EQ (content->audio->samples.getNumSamples(), 3);
    EXPECT_EQ (content->audio->samples.getSample (0, 1), -0.5f);
    EXPECT_EQ (content->audio->sampleRate, 22050.0);

    // Put a scrambled child after the plain one: found by type, it wins.
    juce::ValueTree scrambled ("XAudioData");
    juce::MemoryBlock block;
    // The single word has index 0, so its mask is start + 0 × step, which is just the low half of
    // the key.
    const uint32_t word = containerBitsOf (0.125f) ^ (uint32_t) ImpulseFormatConstants::containerKey;
    block.append (&word, 4);
    scrambled.setProperty ("NumChannels", 1, nullptr);
    scrambled.setProperty ("NumSamples", 1, nullptr);
    scrambled.setProperty ("SampleData", block, nullptr);
    scrambled.setProperty ("SampleRate", 96000.0, nullptr);
    root.appendChild (scrambled, nullptr);
    writeTree (file, root);

    // The two children differ in length, value and rate (3 samples at 22050 against 1 at 96000),
    // so the result shows which one was read.
    content = readImpulseContainerFile (file, errors, true, false, nullptr);
    ASSERT_NE (content, nullptr);
    ASSERT_EQ (content->audio->samples.getNumSamples(), 1);
    EXPECT_EQ (content->audio->samples.getSample (0, 0), 0.125f);
    EXPECT_EQ (content->audio->sampleRate, 96000.0);
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (ImpulseContainerFile, scrambledAudioWhoseBlockDoesNotMatchIsFoundWithoutChannels)
{
    const auto file = folder.getChildFile ("short.tovi3");
    juce::ValueTree root ("KelvarnImpulseFormat");
    auto audio = plainAudioTree ("XAudioData", {1.0f, 2.0f}, 88200.0);
    // The block holds two floats, 8 bytes, while 1 × 3 × 4 = 12 are now claimed.
    audio.setProperty ("NumSamples", 3, nullptr);
    root.appendChild (audio, nullptr);
    writeTree (file, root);

    juce::String errors;
    const auto content = readImpulseContainerFile (file, errors, true, false, nullptr);
    ASSERT_NE (content, nullptr);
    ASSERT_NE (content->audio, nullptr);
    // A damaged block is no read error: the audio object exists, keeps its rate and has zero
    // channels. Callers have to look at the channel count as well as at null.
    EXPECT_EQ (content->audio->samples.getNumChannels(), 0);
    EXPECT_EQ (content->audio->sampleRate, 88200.0);
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (ImpulseContainerFile, anAttributeOnlyReadLoadsTheAttributesAnswersNoneAndReportsNothing)
{
    const auto file = folder.getChildFile ("attributes.tovi3");
    juce::String errors;
    writeImpulseContainer (file, *makeImpulse (1, 4, 44100.0), attributes, picture(), errors);

    Settings loaded ("ImpulseFileAttributes");
    loaded.setString ("Description", "old");
    // The file has no such key. It must be gone afterwards, which shows that loading replaces the
    // settings instead of merging into them.
    loaded.setString ("Stale", "gone after the load");

    // With both flags off the answer is null even on success, so the empty error text is the sign
    // that the read worked.
    EXPECT_EQ (readImpulseContainerFile (file, errors, false, false, &loaded), nullptr);
    EXPECT_TRUE (errors.isEmpty()) << errors;
    EXPECT_EQ (loaded.getString ("Description", {}), "Church, true stereo");
    EXPECT_EQ (loaded.getString ("Stale", "none"), "none");

    // Attributes come along with the audio too.
    Settings withAudio ("ImpulseFileAttributes");
    const auto content = readImpulseContainerFile (file, errors, true, true, &withAudio);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (withAudio.getString ("Description", {}), "Church, true stereo");
    EXPECT_EQ (content->image, picture());

    // An unreadable file is still reported, and leaves empty attributes.
    const auto missing = folder.getChildFile ("missing.tovi3");
    // The settings still hold the values of the first load here; a failed read empties them, so a
    // caller can't mistake old attributes for those of the new file.
    EXPECT_EQ (readImpulseContainerFile (missing, errors, false, false, &loaded), nullptr);
    EXPECT_EQ (errors, "Couldn't read file: \n" + missing.getFullPathName());
    EXPECT_EQ (loaded.getString ("Description", "none"), "none");
}

TEST_F (ImpulseContainerFile, unreadableFilesGiveNoneWithTheirPathAndAreNeverWritten)
{
    const auto garbage = folder.getChildFile ("garbage.tovi3");
    garbage.replaceWithText ("RIFF....WAVEfmt this is no tree");
    const auto empty = folder.getChildFile ("empty.tovi3");
    empty.create();
    // Taken before the reads, so that a reader that rewrote or touched the file would show in the
    // time stamp as well as in the content.
    const auto before = garbage.getLastModificationTime();

    for (const auto& file : {garbage, empty, folder.getChildFile ("missing.tovi3")})
    {
        // A new string per file, since messages are appended and the comparison is for the exact
        // text.
        juce::String errors;
        EXPECT_EQ (readImpulseContainerFile (file, errors, true, true, nullptr), nullptr);
        EXPECT_EQ (errors, "Couldn't read file: \n" + file.getFullPathName());
    }

    EXPECT_EQ (garbage.loadFileAsString(), "RIFF....WAVEfmt this is no tree");
    EXPECT_EQ (garbage.getLastModificationTime(), before);
    EXPECT_EQ (folder.getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               2);
    // Counts hidden entries too, which the check before leaves out. Two means garbage and empty
    // alone: the missing file was not created by trying to read it, and no temporary file stayed
    // behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

TEST_F (ImpulseContainerFile, theMemoryReaderParsesTheSameBytesAndReportsNothing)
{
    const auto file = folder.getChildFile ("memory.tovi3");
    juce::String errors;
    writeImpulseContainer (file, *makeImpulse (2, 7, 32000.0), attributes, picture(), errors);

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // This form takes no error string, so null is its one sign of failure.
    const auto content =
        readImpulseContainer (bytes.getData(), (juce::int64) bytes.getSize(), true, true, nullptr);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->audio->samples.getNumSamples(), 7);
    EXPECT_EQ (content->image, picture());

    // Ten bytes end inside the root's type name, which is 20 letters long and comes first in the
    // file. A null pointer with length 0 must be accepted as well and give null.
    EXPECT_EQ (readImpulseContainer (bytes.getData(), 10, true, true, nullptr), nullptr);
    EXPECT_EQ (readImpulseContainer (nullptr, 0, true, true, nullptr), nullptr);
}

TEST_F (ImpulseContainerFile, aFailedWriteKeepsWhatWasThereAndSaysWhichFile)
{
    // A folder where the file should be: the finished temporary file cannot replace it.
    const auto target = folder.getChildFile ("occupied.tovi3");
    target.createDirectory();
    // A file inside keeps the folder from being empty, and its text shows afterwards that the
    // failed write did not clear the folder away.
    target.getChildFile ("keep.txt").replaceWithText ("kept");

    juce::String errors = "first\n";
    writeImpulseContainer (target, *makeImpulse (1, 3, 44100.0), attributes, {}, errors);
    EXPECT_EQ (errors, "first\nCouldn't write to file: " + target.getFullPathName());
    EXPECT_EQ (target.getChildFile ("keep.txt").loadFileAsString(), "kept");
    // The one entry is the occupied folder; the count does not go into subfolders, so keep.txt is
    // not part of it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"),
               1); // no temporary left

    // A parent that is a file: nothing can be created there.
    const auto blocker = folder.getChildFile ("plain-file");
    blocker.replaceWithText ("x");
    errors.clear();
    const auto impossible = blocker.getChildFile ("x.tovi3");
    writeImpulseContainer (impossible, *makeImpulse (1, 3, 44100.0), attributes, {}, errors);
    EXPECT_EQ (errors, "Couldn't write to file: " + impossible.getFullPathName());
}

TEST_F (ImpulseContainerFile, rewritingAFileReplacesItsContent)
{
    const auto file = folder.getChildFile ("again.tovi3");
    juce::String errors;
    writeImpulseContainer (file, *makeImpulse (1, 3, 44100.0), attributes, picture(), errors);
    // Differs from the first write in channels, length and rate and has no picture, so anything
    // kept from the first file would show.
    writeImpulseContainer (file, *makeImpulse (3, 9, 48000.0), attributes, {}, errors);
    ASSERT_TRUE (errors.isEmpty());

    // Asks for the picture too, though there is none: as long as the audio is found, its absence
    // is neither a null result nor a failure.
    const auto content = readImpulseContainerFile (file, errors, true, true, nullptr);
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->audio->samples.getNumChannels(), 3);
    EXPECT_EQ (content->audio->sampleRate, 48000.0);
    EXPECT_TRUE (content->image.isEmpty());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
