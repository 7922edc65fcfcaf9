/*
 * Tests reading an audio file whole into a float buffer, through AudioFileSource and the
 * readReaderIntoBuffer function. Each test writes a known sine signal with JUCE's own writers,
 * reads it back and compares samples within the precision of the format. A recording reader put in
 * front of the real one shows the block sizes asked for. Further tests cover mono input for two
 * channels, reads that start before the first frame, unreadable files, and a header that claims
 * more data than the file has.
 */
#include "impulse/AudioFileSource.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace VantLib;

namespace
{
/** The test signal: a different sine per channel, well inside full scale. */
float signalAt (int channel, int i, double rate)
{
    // Channel 0 carries 440 Hz and channel 1 carries 880 Hz, so swapped or duplicated channels
    // would show up in the comparison.
    return (float) (0.5 *
                    std::sin (2.0 * juce::MathConstants<double>::pi * (440.0 * (channel + 1)) * i / rate));
}

juce::File writeFile (juce::AudioFormat& format, const juce::String& name, int channels, int frames, int bits,
                      double rate = 44100.0, int quality = 0)
{
    const auto file = tovi::test::makeTemporaryFolder ("audio").getChildFile (name);
    juce::AudioBuffer<float> data (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            data.setSample (ch, i, signalAt (ch, i, rate));

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    // On success the writer owns the stream, which is why the unique_ptr lets go of it below. When
    // no writer comes back, the stream still belongs to the unique_ptr and is freed on return.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, {}, quality));
    EXPECT_NE (writer, nullptr) << name;
    if (writer == nullptr)
        return {};
    stream.release();
    writer->writeFromAudioSampleBuffer (data, 0, frames);
    // The writer is destroyed as the function returns, which finishes the header and closes the
    // file. Callers therefore open a complete file.
    return file;
}

/** Passes reads through to a real reader and records each one. */
class RecordingReader : public juce::AudioFormatReader
{
public:
    // The base class gets no stream because the inner reader holds it. The public format fields
    // are copied by hand, since users of a reader look at them directly.
    explicit RecordingReader (std::unique_ptr<juce::AudioFormatReader> r)
        : AudioFormatReader (nullptr, r->getFormatName())
        , inner (std::move (r))
    {
        sampleRate = inner->sampleRate;
        bitsPerSample = inner->bitsPerSample;
        lengthInSamples = inner->lengthInSamples;
        numChannels = inner->numChannels;
        usesFloatingPointData = inner->usesFloatingPointData;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int num) override
    {
        // Records start frame and frame count before passing the read on, so a read that fails is
        // recorded as well.
        calls.push_back ({start, num});
        return inner->readSamples (dest, numDest, offset, start, num);
    }

    std::vector<std::pair<juce::int64, int>> calls;

private:
    std::unique_ptr<juce::AudioFormatReader> inner;
};

std::unique_ptr<juce::AudioFormatReader> wavReaderFor (const juce::File& file)
{
    // With true, JUCE deletes the stream if it can't make a reader; otherwise the reader owns it.
    return std::unique_ptr<juce::AudioFormatReader> (
        juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
}
} // namespace

TEST (AudioFileSource, readsEveryBasicFormatThatJuceWrites)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        juce::AudioFormat* format;
        const char* name;
        int bits;
        int quality;
        double tolerance;
        const char* formatName;
    };
    // Tolerances follow the bit depth: one step is 1/2^15 at 16 bits and 1/2^23 at 24 bits. Ogg
    // Vorbis is lossy and gets a much wider margin, even at the quality index of 10.
    const Case cases[] = {
        {&wav, "a.wav", 16, 0, 1.0 / 32768.0, "WAV file"},
        {&wav, "b.wav", 24, 0, 1.0 / 8388608.0, "WAV file"},
        {&wav, "c.wav", 32, 0, 1.0e-7, "WAV file"},
        {&aiff, "d.aiff", 16, 0, 1.0 / 32768.0, "AIFF file"},
        {&aiff, "e.aif", 24, 0, 1.0 / 8388608.0, "AIFF file"},
        {&flac, "f.flac", 16, 0, 1.0 / 32768.0, "FLAC file"},
        {&flac, "g.flac", 24, 0, 1.0 / 8388608.0, "FLAC file"},
        {&ogg, "h.ogg", 16, 10, 0.02, "Ogg-Vorbis file"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int frames = 5000;
        const auto file = writeFile (*c.format, c.name, 2, frames, c.bits, 48000.0, c.quality);

        AudioFileSource source (file.getFullPathName());
        ASSERT_TRUE (source.valid);
        EXPECT_EQ (source.numChannels, 2);
        EXPECT_EQ (source.length, frames);
        EXPECT_EQ (source.sampleRate, 48000.0);

        // Starts with no channels and no frames, so size, rate and format name must all be set by
        // readAll.
        AudioSampleBufferVant impulse (0, 0, 0.0);
        source.readAll (impulse);
        EXPECT_EQ (impulse.formatName, c.formatName);
        EXPECT_EQ (impulse.sampleRate, 48000.0);
        ASSERT_EQ (impulse.samples.getNumChannels(), 2);
        ASSERT_EQ (impulse.samples.getNumSamples(), frames);

        double worst = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 100; i < frames - 100; ++i) // lossy codecs smear the very edges
                worst = juce::jmax (worst, std::abs ((double) impulse.samples.getSample (ch, i) -
                                                     (double) signalAt (ch, i, 48000.0)));
        EXPECT_LE (worst, c.tolerance);
    }
}

TEST (AudioFileSource, aLongFileIsReadInBlocksOf32768Frames)
{
    const auto file = writeFile (*std::make_unique<juce::WavAudioFormat>(), "long.wav", 1, 70000, 24);
    // The reader is wrapped before the source gets it, so each read the source makes is seen.
    auto recording = std::make_unique<RecordingReader> (wavReaderFor (file));
    // Taken before the move, after which the local pointer is null. The list belongs to the reader
    // now held by the source, so it is only good while the source lives.
    auto* calls = &recording->calls;

    AudioFileSource source (file.getFullPathName(), std::move (recording));
    AudioSampleBufferVant impulse (0, 0, 0.0);
    source.readAll (impulse);

    // 70000 frames are two full blocks of 32768 and a rest of 70000 − 65536 = 4464.
    const std::vector<std::pair<juce::int64, int>> expected{{0, 32768}, {32768, 32768}, {65536, 4464}};
    EXPECT_EQ (*calls, expected);
    ASSERT_EQ (impulse.samples.getNumSamples(), 70000);

    // The first and last frame and both sides of each block border, where a wrong offset would
    // show first.
    for (int i : {0, 32767, 32768, 65535, 65536, 69999})
        EXPECT_NEAR (impulse.samples.getSample (0, i), signalAt (0, i, 44100.0), 1.0 / 8388608.0) << i;
}

TEST (AudioFileSource, aMonoReaderReadIntoTwoChannelsCopiesChannelZero)
{
    const auto file = writeFile (*std::make_unique<juce::WavAudioFormat>(), "mono.wav", 1, 1000, 16);
    const auto reader = wavReaderFor (file);

    juce::AudioBuffer<float> buffer (2, 1000);
    buffer.clear();
    readReaderIntoBuffer (buffer, *reader, 0, 1000, 0);

    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_NEAR (buffer.getSample (0, i), signalAt (0, i, 44100.0), 1.0 / 32768.0);
        // Compared exactly and not within a tolerance: channel 1 must be a copy, not a second
        // conversion.
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
    }
}

TEST (AudioFileSource, framesBeforeTheReadersStartReadAsSilence)
{
    const auto file = writeFile (*std::make_unique<juce::WavAudioFormat>(), "offset.wav", 2, 1000, 32);
    const auto reader = wavReaderFor (file);

    juce::AudioBuffer<float> buffer (2, 300);
    // JUCE leaves a new buffer's memory unset. Frames 0 to 99 are not part of the read below, so
    // they are silent only because of this call.
    buffer.clear();
    // Writes 200 frames from buffer frame 100 on, starting at reader frame −50. Buffer frames 100
    // to 149 lie before the file's start and are silent; frame 150 gets the file's frame 0, and
    // frame 299 its frame 149.
    readReaderIntoBuffer (buffer, *reader, 100, 200, -50);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 150; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), 0.0f) << i;
        for (int i = 150; i < 300; ++i)
            EXPECT_NEAR (buffer.getSample (ch, i), signalAt (ch, i - 150, 44100.0), 1.0e-7) << i;
    }

    readReaderIntoBuffer (buffer, *reader, 0, 0, 0); // nothing to do
}

TEST (AudioFileSource, filesNoFormatCanReadGiveAnInvalidSource)
{
    const auto folder = tovi::test::makeTemporaryFolder ("bad");
    folder.getChildFile ("noise.wav").replaceWithText ("this is not a RIFF file at all");
    folder.getChildFile ("impulse.txt").replaceWithText ("RIFF");

    // In turn: a known extension with foreign content, a RIFF marker under an unknown extension, a
    // file that isn't there, and an empty path.
    for (const auto& path : {folder.getChildFile ("noise.wav").getFullPathName(),
                             folder.getChildFile ("impulse.txt").getFullPathName(),
                             folder.getChildFile ("missing.wav").getFullPathName(), juce::String()})
    {
        SCOPED_TRACE (path);
        AudioFileSource source (path);
        EXPECT_FALSE (source.valid);
        EXPECT_EQ (source.reader, nullptr);
        EXPECT_EQ (source.numChannels, 0);
        EXPECT_EQ (source.length, 0);

        // Starts with one channel and one sample, so the zero below shows that readAll empties the
        // buffer for an invalid source and does not leave old content in place.
        AudioSampleBufferVant impulse (1, 1, 0.0);
        source.readAll (impulse);
        EXPECT_EQ (impulse.samples.getNumChannels(), 0);
    }
}

TEST (AudioFileSource, uncompressedFileClaimingMoreFramesThanItHoldsIsReadOnlyAsFarAsItsBytes)
{
    juce::WavAudioFormat wav;
    const int frames = 100;
    const auto file = writeFile (wav, "claims-more.wav", 2, frames, 16);
    ASSERT_TRUE (file.existsAsFile());

    // Make the data chunk claim 2^30 frames of 4 bytes; the file keeps its 100 real frames.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    const auto dataChunk = juce::String (juce::CharPointer_ASCII ("data")).toStdString();
    const auto* found = std::search (data, data + bytes.getSize(), dataChunk.begin(), dataChunk.end());
    ASSERT_NE (found, data + bytes.getSize());
    // In 32 bits 4u << 30 wraps to 0, and taking 4 away gives 0xFFFFFFFC: a multiple of the 4-byte
    // frame just below the largest size the field can hold.
    const juce::uint32 claimedBytes = (juce::uint32) (4u << 30) - 4u; // little-endian in the header
    // The size field follows the four letters of the chunk id. The loop stores the lowest byte
    // first, so it becomes FC FF FF FF.
    auto* sizeField = const_cast<char*> (found) + 4;
    for (int i = 0; i < 4; ++i)
        sizeField[i] = (char) ((claimedBytes >> (8 * i)) & 0xff);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    AudioFileSource source (file.getFullPathName());
    ASSERT_TRUE (source.valid);
    // A 16-bit stereo frame takes 4 bytes, so the file size divided by 4 is the most it could
    // hold. Header bytes count in that bound too, which is why the length may lie a little above
    // 100.
    EXPECT_LE (source.length, (int) (file.getSize() / 4));
    EXPECT_GE (source.length, frames);

    AudioSampleBufferVant impulse (0, 0, 0.0);
    source.readAll (impulse);
    ASSERT_EQ (impulse.samples.getNumChannels(), 2);
    EXPECT_EQ (impulse.samples.getNumSamples(), source.length);
    // Only the 100 frames that were really written are compared; anything the reader adds after
    // them is left open.
    for (int i = 0; i < frames; ++i)
        EXPECT_NEAR (impulse.samples.getSample (1, i), signalAt (1, i, 44100.0), 1.0 / 32768.0) << i;
}
