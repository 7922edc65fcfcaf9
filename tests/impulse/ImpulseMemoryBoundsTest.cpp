// Files that are cut short, lie about their length or decode to far more than their size: the
// memory a read holds at its peak stays within a small multiple of the file's own size, and the
// result is what the file really holds or a refusal, through every path that reads impulses.

#include "impulse/ArrangementFixture.h"

#include "CraftedAudio.h"
#include "ToviFixtureWriter.h"
#include "impulse/ImpulseMemoryBudget.h"
#include "impulse/MemoryException.h"
#include "support/AllocationCounter.h"

#include <optional>

using namespace VantLib;
using tovi::test::AllocationCounter;
using tovi::test::ToviFixtureWriter;
namespace crafted = tovi::test;

namespace
{
constexpr juce::int64 claimedFrames = juce::int64 (1) << 31;

/** One crafted file and what reading it must give. */
struct CraftedFile
{
    const char* what;
    juce::String fileName;
    juce::MemoryBlock bytes;

    /** The samples the file really holds; none when the read must be refused. */
    std::optional<juce::AudioBuffer<float>> holds;

    /** Frames a lossy decoder may add after them: Vorbis gives out its last block whole when the
        end's granule position no longer says where the audio stops. */
    int extraFramesAllowed = 0;

    /** The peak of the read's memory may be this many times the file's size, plus workingBytes. */
    juce::int64 peakPerFileByte = 0;

    /** Compressed formats may decode up to their budget before they are refused, which includes
        the allowance every file has (ImpulseMemoryBudget). */
    bool mayFillTheAllowance = false;

    juce::int64 getPeakLimit() const
    {
        return peakPerFileByte * (juce::int64) bytes.getSize() + workingBytes +
               (mayFillTheAllowance ? ImpulseMemoryBudget::allowanceBytes : 0);
    }

    /** What any read may hold besides what grows with the file: stream buffers, decoder state,
        the first piece of decoded audio. */
    static constexpr juce::int64 workingBytes = 1 << 20;
};

juce::MemoryBlock toviWithLongChannelZeroAndOneWordForChannel255 (bool blockLayout, bool farChannelFirst)
{
    const std::vector<float> longChannel ((size_t) 1 << 20, 0.25f); // 4 MiB of samples
    const std::vector<float> oneWord{0.5f};

    ToviFixtureWriter writer;
    writer.writeHeader (ToviFixtureWriter::makeHeader (blockLayout ? "2.1" : "2.0", 48000.0, false, {{}}));

    const auto writeChannel = [&] (int channel, const std::vector<float>& samples)
    {
        if (blockLayout)
            writer.writeBlock (ToviFixtureWriter::audioPayload (juce::String (channel), samples, false));
        else
            writer.writeRecord (channel, samples, false);
    };

    if (farChannelFirst)
        writeChannel (255, oneWord);

    writeChannel (0, longChannel);

    if (! farChannelFirst)
        writeChannel (255, oneWord);

    return writer.getData();
}

juce::MemoryBlock toviOfEmptyRecords()
{
    ToviFixtureWriter writer;
    writer.writeHeader (ToviFixtureWriter::makeHeader ("2.0", 48000.0, false, {{}}));
    writer.out.writeRepeatedByte (0, (size_t) 4 << 20); // four million records of an empty tag
    return writer.getData();
}

/** The signal four times over: Vorbis audio on a single page cannot lie about its length (the
    reader takes that page's granule position for where the audio starts), on several it can. */
juce::AudioBuffer<float> withOggPages (const juce::AudioBuffer<float>& signal)
{
    const auto n = signal.getNumSamples();
    juce::AudioBuffer<float> longer (signal.getNumChannels(), 4 * n);

    for (int k = 0; k < 4; ++k)
        for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            longer.copyFrom (ch, k * n, signal, ch, 0, n);

    return longer;
}

std::vector<CraftedFile> craftedFiles()
{
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    const auto short16 = crafted::makeIntegerSignal (2, 3000, 16, 11);
    const auto wave16 = crafted::makeIntegerSignal (2, 262144, 16, 12);
    const auto aiff24 = crafted::makeIntegerSignal (2, 100000, 24, 13);
    const auto oggBytes = crafted::encodeFloats (ogg, withOggPages (short16.expected), 44100.0, 16, 5);
    constexpr auto flacFactor = ImpulseMemoryBudget::flacBytesPerFileByte;
    constexpr auto vorbisFactor = ImpulseMemoryBudget::vorbisBytesPerFileByte;

    juce::AudioBuffer<float> silence (2, 48000 * 60);
    silence.clear();

    std::vector<CraftedFile> files;
    files.push_back ({"compatibility layout: 4 MiB for channel 0, one word for channel 255", "far.tovi",
                      toviWithLongChannelZeroAndOneWordForChannel255 (false, false), std::nullopt, 0, 3});
    files.push_back ({"block layout: 4 MiB for channel 0, one word for channel 255", "far-blocks.tovi",
                      toviWithLongChannelZeroAndOneWordForChannel255 (true, false), std::nullopt, 0, 3});
    files.push_back ({"compatibility layout: channel 255 first, then 4 MiB for channel 0", "far-first.tovi",
                      toviWithLongChannelZeroAndOneWordForChannel255 (false, true), std::nullopt, 0, 3});
    files.push_back ({"compatibility layout: four million empty records", "empty-records.tovi",
                      toviOfEmptyRecords(), juce::AudioBuffer<float> (1, 0), 0, 3});
    files.push_back ({"FLAC claiming 2^31 frames, 3000 present", "lying.flac",
                      crafted::withFlacTotalSamples (crafted::encodeIntegers (flac, short16, 44100.0, 5),
                                                     (uint64_t) claimedFrames),
                      short16.expected, 0, flacFactor});
    files.push_back ({"Ogg Vorbis claiming 2^31 frames, 12000 present", "lying.ogg",
                      crafted::withOggLastGranule (oggBytes, claimedFrames),
                      crafted::decodeWithJuce (ogg, oggBytes), 2048, vorbisFactor});
    files.push_back ({"WAV whose data chunk claims 4 GiB, 1 MiB present", "lying.wav",
                      crafted::withWavDataSize (crafted::encodeIntegers (wav, wave16, 44100.0), 0xfffffff0u),
                      wave16.expected, 0, 3});
    files.push_back (
        {"AIFF claiming 2^31 - 1 frames and 4 GiB of data, 600 KB present", "lying.aiff",
         crafted::withAiffLength (crafted::encodeIntegers (aiff, aiff24, 44100.0), 0x7fffffffu, 0xfffffff0u),
         aiff24.expected, 0, 3});
    files.push_back ({"FLAC of a minute of digital silence: 23 MB of samples in 10 KB", "silence.flac",
                      crafted::encodeFloats (flac, silence, 48000.0, 16, 5), std::nullopt, 0, flacFactor,
                      true});
    files.push_back ({"Ogg Vorbis of a minute of digital silence: 23 MB of samples in 10 KB", "silence.ogg",
                      crafted::encodeFloats (ogg, silence, 48000.0, 16, 0), std::nullopt, 0, vorbisFactor,
                      true});
    return files;
}

struct ReadResult
{
    std::unique_ptr<AudioSampleBufferVant> impulse;
    bool refused = false;
    juce::int64 peakBytes = 0;
};

ReadResult readMeasured (const juce::File& file)
{
    ReadResult result;
    juce::String errors;
    AllocationCounter counter;

    try
    {
        result.impulse = AudioFileArrangement::readImpulseFile (file, errors);
    }
    catch (const MemoryException&)
    {
        result.refused = true;
    }

    result.peakBytes = counter.getPeakBytes();
    return result;
}

void expectHolds (const AudioSampleBufferVant& impulse, const juce::AudioBuffer<float>& holds,
                  int extraFrames)
{
    const auto& s = impulse.samples;
    ASSERT_EQ (s.getNumChannels(), holds.getNumChannels());
    ASSERT_GE (s.getNumSamples(), holds.getNumSamples());
    ASSERT_LE (s.getNumSamples(), holds.getNumSamples() + extraFrames);

    for (int ch = 0; ch < holds.getNumChannels(); ++ch)
        for (int i = 0; i < holds.getNumSamples(); ++i)
            ASSERT_EQ (s.getSample (ch, i), holds.getSample (ch, i)) << "channel " << ch << ", frame " << i;
}
} // namespace

TEST (ImpulseMemoryBounds, craftedFilesGiveTheSamplesTheyHoldOrARefusalWithinTheirMemoryBound)
{
    const auto folder = tovi::test::makeTemporaryFolder ("crafted");

    for (const auto& c : craftedFiles())
    {
        SCOPED_TRACE (c.what);
        const auto file = crafted::writeBytes (folder.getChildFile (c.fileName), c.bytes);
        const auto fileBytes = (juce::int64) c.bytes.getSize();

        const auto r = readMeasured (file);

        // The decoded samples are held until the read ends, so the peak bounds them too (and
        // with them the time the decoder ran).
        EXPECT_LE (r.peakBytes, c.getPeakLimit()) << "file of " << fileBytes << " bytes";
        ::testing::Test::RecordProperty (
            c.fileName.toStdString(),
            (juce::String (fileBytes) + " bytes, peak " + juce::String (r.peakBytes)).toStdString());

        if (! c.holds.has_value())
        {
            EXPECT_TRUE (r.refused);
            EXPECT_EQ (r.impulse, nullptr);
            continue;
        }

        ASSERT_FALSE (r.refused);
        ASSERT_NE (r.impulse, nullptr);
        expectHolds (*r.impulse, *c.holds, c.extraFramesAllowed);
    }
}

TEST (ImpulseMemoryBounds, theLyingCompressedHeadersAreOnesJucesReadersBelieve)
{
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const auto signal = crafted::makeIntegerSignal (2, 3000, 16, 11);
    const auto flacBytes = crafted::encodeIntegers (flac, signal, 44100.0, 5);
    const auto oggBytes = crafted::encodeFloats (ogg, withOggPages (signal.expected), 44100.0, 16, 5);

    EXPECT_EQ (crafted::lengthJuceReads (flac, flacBytes), 3000);
    EXPECT_EQ (crafted::lengthJuceReads (ogg, oggBytes), 12000);
    EXPECT_EQ (
        crafted::lengthJuceReads (flac, crafted::withFlacTotalSamples (flacBytes, (uint64_t) claimedFrames)),
        claimedFrames);
    EXPECT_EQ (crafted::lengthJuceReads (ogg, crafted::withOggLastGranule (oggBytes, claimedFrames)),
               claimedFrames);
}

//==================================================================================================
using ImpulseMemoryBoundsThroughTheArrangement = tovi::test::ArrangementFixture;

TEST_F (ImpulseMemoryBoundsThroughTheArrangement, refusedFilesSaySoAndLeaveThePreviousImpulseInUse)
{
    const auto good = wave ("User/Good.wav", 2, 100);
    setFiles ({good});
    const auto hash = arrangement.getHashCode();

    for (const auto& c : craftedFiles())
    {
        if (c.holds.has_value())
            continue;

        SCOPED_TRACE (c.what);
        const auto path =
            crafted::writeBytes (folder.getChildFile ("User").getChildFile (c.fileName), c.bytes)
                .getFullPathName();
        const juce::String refusal = "Not enough memory to read file:" + path + "\n";

        // Loading it as the new impulse: refused, the previous one stays.
        juce::String errors;
        EXPECT_FALSE (arrangement.setFiles ({path}, true, &errors));
        EXPECT_EQ (errors, refusal + "Could not open file:" + path + "\n");
        EXPECT_EQ (arrangement.getHashCode(), hash);
        ASSERT_EQ (arrangement.getNumChannels(), 2);
        EXPECT_EQ (arrangement.getItem (0)->location.getFields().absolutePath, good);

        // Met in a stored arrangement, as the kernel build meets it: its channel stays silent.
        tovi::test::CountingArrangement stored{{&user, &content}};
        stored.restore ({}, itemsOf ({{good, 0}, {path, 0}}));
        juce::String buildErrors;
        bool resampled = false, truncated = false;
        const auto impulse =
            stored.createAudioBuffer (true, buildErrors, resampled, truncated, 48000.0, 60.0);
        ASSERT_NE (impulse, nullptr);
        EXPECT_EQ (buildErrors, refusal);
        ASSERT_EQ (impulse->samples.getNumChannels(), 2);
        EXPECT_EQ (impulse->samples.getNumSamples(), 100);
        EXPECT_EQ (impulse->samples.getSample (0, 10), signal (0, 10));
        EXPECT_EQ (impulse->samples.getMagnitude (1, 0, 100), 0.0f);

        EXPECT_EQ (stored.getSampleRate(), 48000.0);
        EXPECT_EQ (readImpulseImage (juce::File (path)).getSize(), 0u);
    }
}
