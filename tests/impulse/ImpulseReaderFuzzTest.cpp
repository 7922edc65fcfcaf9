/*
 * Feeds damaged copies of valid impulse files to three readers and checks that a read yields
 * either nothing or an impulse no larger than its input can justify. A seeded generator turns a
 * good fixture into a new damaged block each round. The container reader takes that block from
 * memory, while the other two load it from a file rewritten beforehand. The allocation counter is
 * reset just before a read and its peak compared with a cap derived from the damaged size, so an
 * oversized buffer is noticed even when the read fails afterwards.
 */
#include "impulse/AudioFileArrangement.h"
#include "impulse/ImpulseContainer.h"
#include "impulse/ImpulseMemoryBudget.h"
#include "impulse/MemoryException.h"
#include "impulse/ToviImpulseFileReader.h"

#include "CraftedAudio.h"
#include "ToviFixtureWriter.h"
#include "core/Settings.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <random>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer this test program refuses any single allocation above 256 MiB: a reader
// that believes a size taken from damaged data aborts the run instead of passing by luck.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=256";
}
#endif

using namespace VantLib;
using tovi::test::AllocationCounter;
using tovi::test::ToviFixtureWriter;

namespace
{
/** Damaged copies of a valid file: cut short, bits flipped, bytes set to extreme values, or
    random bytes altogether. */
class Damage
{
public:
    // The standard fixes the output of mt19937, so a seed gives the same damage on each run. Every
    // call draws from the same sequence, so a failing round is only reproduced by running the
    // rounds before it as well.
    explicit Damage (uint32_t seed)
        : random (seed)
    {
    }

    // Works on a copy, so the fixture stays intact for later rounds. The original must not be
    // empty, because its size is used as a divisor.
    juce::MemoryBlock next (const juce::MemoryBlock& original)
    {
        juce::MemoryBlock bytes (original);
        auto* d = static_cast<uint8_t*> (bytes.getData());
        const auto size = bytes.getSize();

        switch (random() % 4)
        {
            case 0:
                // The new size runs from 0 to size - 1, so at least one byte is lost and a
                // completely empty input is possible.
                bytes.setSize (random() % size);
                break;

            case 1:
                // Makes one to eight flips. Positions may repeat, and flipping the same bit twice
                // restores it, so a round can end up with fewer changed bits than flips.
                for (int i = 0, n = 1 + (int) (random() % 8); i < n; ++i)
                    d[random() % size] ^= (uint8_t) (1u << (random() % 8));
                break;

            case 2:
            {
                static constexpr uint8_t extremes[] = {0xff, 0x7f, 0x80, 0x00, 0x84, '9'};
                for (int i = 0, n = 1 + (int) (random() % 4); i < n; ++i)
                    d[random() % size] = extremes[random() % sizeof (extremes)];
                break;
            }

            default:
                bytes.setSize (random() % 600);
                // The pointer is fetched again here because setSize may have moved the data, which
                // would leave d dangling. The two cases that write through d never resize.
                for (size_t i = 0; i < bytes.getSize(); ++i)
                    static_cast<uint8_t*> (bytes.getData())[i] = (uint8_t) random();
                break;
        }

        return bytes;
    }

private:
    std::mt19937 random;
};

// The channels differ in sign and size: the first runs 0.9, 0.45, 0.3 and so on, the second starts
// at -0.25.
ToviFixtureWriter::Channels smallImpulse()
{
    ToviFixtureWriter::Channels channels (2);
    for (int i = 0; i < 48; ++i)
    {
        channels[0].push_back (0.9f / (float) (i + 1));
        channels[1].push_back (-0.5f / (float) (i + 2));
    }
    return channels;
}

juce::MemoryBlock somePicture()
{
    return {"picture bytes for the fuzz fixtures", 35};
}

void overwrite (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // FileOutputStream opens an existing file with its position at the end. Without the rewind and
    // the truncation, a round would append to the previous damage or keep its tail. The stream is
    // flushed and closed on return, before the reader opens the file.
    juce::FileOutputStream out (file, 1024);
    ASSERT_TRUE (out.openedOk());
    out.setPosition (0);
    out.truncate();

    if (! bytes.isEmpty())
        out.write (bytes.getData(), bytes.getSize());
}

/** The allocation cap of every round: the reader's sample budget for a file of that size, and
    what any read holds besides (stream buffers, parser and decoder state). */
juce::int64 allocationCap (juce::int64 fileBytes, juce::int64 bytesPerFileByte)
{
    // The fixed extra is 1 MiB (1,048,576 bytes). It dominates for tiny inputs, where a cap
    // proportional to the file size alone would leave no room for the reader's own state.
    return ImpulseMemoryBudget::maxSampleBytes (fileBytes, bytesPerFileByte) + (1 << 20);
}

/** A ".tovi3" container holds its samples as they are, in a tree that is parsed from a copy of the
    bytes and copied once more into the impulse. */
constexpr juce::int64 containerBytesPerFileByte = 4;

// The container and tovi tests run this many rounds for each of their two fixtures, 3000 in total
// per test.
constexpr int roundsPerFixture = 1500;
} // namespace

TEST (ImpulseReadersFuzz, damagedTovi3ContainersGiveNoneOrAnImpulseTheBytesCanHold)
{
    const auto folder = tovi::test::makeTemporaryFolder ("fuzz3");
    const auto file = folder.getChildFile ("valid.tovi3");

    AudioSampleBufferVant impulse (2, 48, 44100.0);
    const auto channels = smallImpulse();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48; ++i)
            impulse.samples.setSample (ch, i, channels[(size_t) ch][(size_t) i]);

    Settings written ("ImpulseFileAttributes");
    written.setString ("Description", "fuzz");
    juce::String errors;

    for (bool withPicture : {false, true})
    {
        writeImpulseContainer (file, impulse, written, withPicture ? somePicture() : juce::MemoryBlock(),
                               errors);
        // Stops here if the fixture could not be written, since damaging an invalid file would let
        // the rounds pass without exercising much of the reader.
        ASSERT_TRUE (errors.isEmpty());

        juce::MemoryBlock valid;
        file.loadFileAsData (valid);
        // Created inside the loop, so the variants with and without a picture both start from the
        // beginning of the same random sequence.
        Damage damage (0x70713);
        Settings attributes ("ImpulseFileAttributes");
        AllocationCounter counter;

        for (int round = 0; round < roundsPerFixture; ++round)
        {
            const auto bytes = damage.next (valid);
            counter.reset();
            const auto content = readImpulseContainer (bytes.getData(), (juce::int64) bytes.getSize(), true,
                                                       true, &attributes);
            // For 1000 damaged bytes the cap is 4000 + 1,048,576 = 1,052,576 bytes. It is checked
            // before the null test, so rejected containers are held to it too.
            EXPECT_LE (counter.getPeakBytes(),
                       (juce::int64) bytes.getSize() * containerBytesPerFileByte + (1 << 20))
                << round;

            if (content == nullptr)
                continue;

            EXPECT_LE (content->image.getSize(), bytes.getSize());

            if (content->audio != nullptr)
            {
                // Samples are stored as 4-byte floats, so the intact impulse needs 2 * 48 * 4 =
                // 384 bytes of input. The factors are widened to size_t first, so that absurd
                // dimensions cannot overflow int and slip under the limit.
                const auto& s = content->audio->samples;
                EXPECT_LE ((size_t) s.getNumChannels() * (size_t) s.getNumSamples() * 4, bytes.getSize())
                    << round;
            }
        }
    }
}

TEST (ImpulseReadersFuzz, damagedToviFilesFailOrLoadAnImpulseTheFileCanHold)
{
    const auto folder = tovi::test::makeTemporaryFolder ("fuzz");
    const auto file = folder.getChildFile ("damaged.tovi");
    const auto channels = smallImpulse();

    const juce::MemoryBlock fixtures[] = {
        ToviFixtureWriter::compatibilityFile (channels, true),
        ToviFixtureWriter::blockFile (channels, true, somePicture(), true),
    };

    Damage damage (0x7041);
    AllocationCounter counter;

    for (const auto& valid : fixtures)
    {
        for (int round = 0; round < roundsPerFixture; ++round)
        {
            const auto bytes = damage.next (valid);
            overwrite (file, bytes);

            ToviImpulseFileReader reader;
            counter.reset();
            // Both stay false when load reports an ordinary failure. A MemoryException leaves ok
            // false and sets refused, so the checks below can tell the two apart.
            bool ok = false, refused = false;

            try
            {
                ok = reader.load (file.getFullPathName());
            }
            catch (const MemoryException&)
            {
                refused = true;
            }

            EXPECT_LE (counter.getPeakBytes(), allocationCap ((juce::int64) bytes.getSize(),
                                                              ImpulseMemoryBudget::toviBytesPerFileByte))
                << round;
            // Status 1 goes with success and 3 with either kind of failure, so a load that throws
            // must still leave the reader marked as failed.
            EXPECT_EQ (reader.getStatus(), ok ? 1 : 3);
            // The short circuit matters: takeImpulse is called here only after a refusal, so for
            // other rounds the impulse is still there to be taken below.
            EXPECT_FALSE (refused && reader.takeImpulse() != nullptr);
            EXPECT_LE (reader.getPicture().getSize(), bytes.getSize());

            if (const auto impulse = reader.takeImpulse())
            {
                const auto& s = impulse->samples;
                EXPECT_LE (s.getNumChannels(), ToviImpulseFileReader::maxChannels);
                // Limits the length of one channel, not the sum of all. Adding 3 rounds a partial
                // sample up: 10 bytes allow 3 samples (12 <= 13) but not 4 (16 > 13).
                EXPECT_LE ((size_t) s.getNumSamples() * 4, bytes.getSize() + 3) << round;
            }
        }
    }
}

TEST (ImpulseReadersFuzz, damagedPlainAudioFilesGiveNoneARefusalOrSamplesTheirBytesAllow)
{
    const auto folder = tovi::test::makeTemporaryFolder ("fuzzaudio");
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;

    // Several FLAC frames and Ogg pages, so that damage to one leaves others to decode.
    const auto signal = tovi::test::makeIntegerSignal (2, 20000, 16, 0xf022);
    const auto signal24 = tovi::test::makeIntegerSignal (2, 2000, 24, 0xf024);

    struct Fixture
    {
        const char* fileName;
        juce::MemoryBlock valid;
        juce::int64 bytesPerFileByte; // uncompressed: 4 bytes of samples per byte of 8-bit data

        /** Compressed files may use the budget's allowance; uncompressed ones hold what they hold. */
        juce::int64 maxSampleBytes (juce::int64 fileBytes) const
        {
            // The factor 4 also serves as the mark of an uncompressed format, so 1000 file bytes
            // allow 4000 bytes of samples. A compressed format given a factor of exactly 4 would
            // lose the budget's allowance.
            return bytesPerFileByte == 4 ? 4 * fileBytes
                                         : ImpulseMemoryBudget::maxSampleBytes (fileBytes, bytesPerFileByte);
        }
    };
    const Fixture fixtures[] = {
        {"damaged.flac", tovi::test::encodeIntegers (flac, signal, 44100.0, 5),
         ImpulseMemoryBudget::flacBytesPerFileByte},
        {"damaged.ogg", tovi::test::encodeFloats (ogg, signal.expected, 44100.0, 16, 3),
         ImpulseMemoryBudget::vorbisBytesPerFileByte},
        {"damaged.wav", tovi::test::encodeIntegers (wav, signal24, 44100.0), 4},
        {"damaged.aiff", tovi::test::encodeIntegers (aiff, signal24, 44100.0), 4},
    };

    Damage damage (0xa0d10);
    AllocationCounter counter;

    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE (fixture.fileName);
        const auto file = folder.getChildFile (fixture.fileName);

        // That is 300 rounds per format, 1200 in all. One generator serves all four, so adding or
        // reordering fixtures changes the damage that later ones receive.
        for (int round = 0; round < roundsPerFixture / 5; ++round)
        {
            const auto bytes = damage.next (fixture.valid);
            overwrite (file, bytes);
            const auto fileBytes = (juce::int64) bytes.getSize();

            counter.reset();
            std::unique_ptr<AudioSampleBufferVant> impulse;
            juce::String errors;

            try
            {
                // If this throws, impulse stays null: the refusal counts as a valid outcome and
                // only the allocation peak is checked.
                impulse = AudioFileArrangement::readImpulseFile (file, errors);
            }
            catch (const MemoryException&)
            {
            }

            EXPECT_LE (counter.getPeakBytes(), allocationCap (fileBytes, fixture.bytesPerFileByte)) << round;

            if (impulse != nullptr)
            {
                const auto& s = impulse->samples;
                EXPECT_LE ((juce::int64) s.getNumChannels() * s.getNumSamples() *
                               (juce::int64) sizeof (float),
                           fixture.maxSampleBytes (fileBytes))
                    << round;
            }
        }
    }
}
