/*
 * Builds audio files in memory for tests, and alters their headers so that they claim another
 * length than they hold. A signal is made as integers and as the floats expected from them,
 * encoded with a JUCE writer into a memory block and, if wanted, decoded again with JUCE for
 * comparison. The functions whose names begin with "with" take a finished block by value, patch
 * its length fields and return it, so the caller's block stays as it was. Failures are thrown as
 * std::runtime_error, except in lengthJuceReads, which answers −1 when there is no reader.
 */
#include "CraftedAudio.h"

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

namespace tovi::test
{

namespace
{
uint8_t* bytesOf (juce::MemoryBlock& block)
{
    return static_cast<uint8_t*> (block.getData());
}

/** The offset of a chunk's id in a RIFF or FORM file; throws when there is none. */
size_t findChunk (const juce::MemoryBlock& file, const char* id, bool bigEndian)
{
    const auto* d = static_cast<const uint8_t*> (file.getData());

    // The first 12 bytes are the outer id, its size and the form type. The condition makes sure a
    // full 8-byte chunk header is there before it is read.
    for (size_t position = 12; position + 8 <= file.getSize();)
    {
        const auto size = bigEndian ? juce::ByteOrder::bigEndianInt (d + position + 4)
                                    : juce::ByteOrder::littleEndianInt (d + position + 4);

        // The position of the id itself is returned, so callers add 4 to reach the size and 8 to
        // reach the content.
        if (std::memcmp (d + position, id, 4) == 0)
            return position;

        // Chunks are padded to an even length, and the padding byte is not part of the size: a
        // size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        position += 8 + size + (size & 1);
    }

    throw std::runtime_error (std::string ("no chunk ") + id);
}

void putBigEndian32 (uint8_t* d, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        d[i] = (uint8_t) (value >> (24 - 8 * i));
}

void putLittleEndian (uint8_t* d, uint64_t value, int numBytes)
{
    // Lowest byte first: 0x0102 in two bytes is stored as 02 01.
    for (int i = 0; i < numBytes; ++i)
        d[i] = (uint8_t) (value >> (8 * i));
}

/** Ogg's page checksum: CRC-32 with the polynomial 0x04c11db7, not reflected, starting at 0. */
uint32_t oggChecksum (const uint8_t* data, size_t size)
{
    uint32_t crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        // Each byte enters at the top of the register, because this form of the CRC works from the
        // highest bit down and tests bit 31.
        crc ^= (uint32_t) data[i] << 24;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }

    return crc;
}

std::unique_ptr<juce::AudioFormatWriter> writerInto (juce::AudioFormat& format, juce::MemoryBlock& block,
                                                     double rate, int channels, int bits, int quality)
{
    // With false the stream overwrites the block instead of appending to it. It writes into the
    // caller's block, which must outlive the writer.
    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream, rate, (unsigned int) channels, bits, {}, quality));

    if (writer == nullptr)
    {
        // The writer takes over the stream only when it is created, so on failure it has to be
        // freed here.
        delete stream;
        throw std::runtime_error ("no writer");
    }

    return writer;
}

std::unique_ptr<juce::AudioFormatReader> readerFor (juce::AudioFormat& format, const juce::MemoryBlock& bytes)
{
    // The first true makes the stream keep its own copy of the bytes, so the reader doesn't depend
    // on the block. The second lets JUCE delete the stream when no reader can be made.
    return std::unique_ptr<juce::AudioFormatReader> (
        format.createReaderFor (new juce::MemoryInputStream (bytes, true), true));
}
} // namespace

// Fills both forms of the signal from the same rounded integers, so the expected floats describe
// exactly what gets encoded and not the noise before rounding.
IntegerSignal makeIntegerSignal (int numChannels, int numFrames, int bits, uint32_t seed)
{
    IntegerSignal signal;
    signal.bits = bits;
    signal.expected.setSize (numChannels, numFrames);

    std::mt19937 random (seed);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    // For 16 bits full is 32767 and unit is 1/32768, so the expected samples stay strictly inside
    // −1 to 1.
    const auto full = (double) ((1 << (bits - 1)) - 1);
    const auto unit = std::ldexp (1.0f, -(bits - 1));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        std::vector<int> channel;

        for (int i = 0; i < numFrames; ++i)
        {
            // Noise that fades like an impulse response, down to about a twentieth (e^−3) of full
            // level at the end.
            const auto q =
                (int) std::lround (noise (random) * full * std::exp (-3.0 * i / juce::jmax (1, numFrames)));
            // JUCE writers take integers in the top bits of 32: at 16 bits, 1 becomes 65536. The
            // shift is done unsigned so that negative values keep their bit pattern.
            channel.push_back ((int) ((uint32_t) q << (32 - bits)));
            signal.expected.setSample (ch, i, (float) q * unit);
        }

        signal.leftJustified.push_back (std::move (channel));
    }

    return signal;
}

juce::MemoryBlock encodeIntegers (juce::AudioFormat& format, const IntegerSignal& signal, double rate,
                                  int quality)
{
    juce::MemoryBlock block;
    {
        // The writer lives in this inner scope so that it is destroyed, and has written its last
        // bytes and header, before the block is returned.
        const auto channels = (int) signal.leftJustified.size();
        auto writer = writerInto (format, block, rate, channels, signal.bits, quality);
        std::vector<const int*> pointers;

        for (const auto& channel : signal.leftJustified)
            pointers.push_back (channel.data());

        // JUCE's write finds the end of the channel list by a null pointer.
        pointers.push_back (nullptr);

        if (! writer->write (pointers.data(), signal.expected.getNumSamples()))
            throw std::runtime_error ("write failed");
    }
    return block;
}

juce::MemoryBlock encodeFloats (juce::AudioFormat& format, const juce::AudioBuffer<float>& samples,
                                double rate, int bits, int quality)
{
    juce::MemoryBlock block;
    {
        // Scoped as in encodeIntegers: the block is complete only once the writer is gone.
        auto writer = writerInto (format, block, rate, samples.getNumChannels(), bits, quality);

        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
            throw std::runtime_error ("write failed");
    }
    return block;
}

juce::AudioBuffer<float> decodeWithJuce (juce::AudioFormat& format, const juce::MemoryBlock& bytes)
{
    const auto reader = readerFor (format, bytes);

    if (reader == nullptr)
        throw std::runtime_error ("no reader");

    // The buffer takes its size from the length the reader reports, so a patched length field has
    // a direct effect on it. lengthJuceReads gives that length without decoding.
    juce::AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}

juce::int64 lengthJuceReads (juce::AudioFormat& format, const juce::MemoryBlock& bytes)
{
    const auto reader = readerFor (format, bytes);
    // −1 keeps "no reader" apart from a file that opens with a length of 0.
    return reader != nullptr ? reader->lengthInSamples : -1;
}

juce::MemoryBlock withFlacTotalSamples (juce::MemoryBlock flac, uint64_t frames)
{
    auto* d = bytesOf (flac);

    // "fLaC", then STREAMINFO first: its header (4 bytes), then at byte 10 of its body 64 bits of
    // rate (20), channels (3), bits per sample (5) and total samples (36), big-endian.
    if (flac.getSize() < 42 || std::memcmp (d, "fLaC", 4) != 0 || (d[4] & 0x7f) != 0)
        throw std::runtime_error ("not FLAC");

    // The fields start at byte 18: 4 for the marker, 4 for the block header and 10 into the body.
    // The 42 bytes asked for above are the marker, that header and the 34-byte body.
    uint64_t fields = 0;

    for (int i = 0; i < 8; ++i)
        fields = (fields << 8) | d[18 + i];

    // Keeps the upper 28 bits (20 + 3 + 5) and replaces the lower 36. Bits of the frame count
    // above 36 are dropped, so they can't spill into the bit depth.
    fields = (fields & ~((uint64_t (1) << 36) - 1)) | (frames & ((uint64_t (1) << 36) - 1));

    for (int i = 0; i < 8; ++i)
        d[18 + i] = (uint8_t) (fields >> (56 - 8 * i));

    return flac;
}

juce::MemoryBlock withOggLastGranule (juce::MemoryBlock ogg, int64_t granule)
{
    auto* d = bytesOf (ogg);
    // A page header has at least 27 bytes, so the backward search starts at the last place where
    // one fits. The position is signed so that it can drop below zero, which also covers blocks
    // shorter than 27 bytes.
    auto page = (juce::int64) ogg.getSize() - 27;

    while (page >= 0 && std::memcmp (d + page, "OggS", 4) != 0)
        --page;

    if (page < 0)
        throw std::runtime_error ("not Ogg");

    auto* header = d + page;
    const int segments = header[26];
    // The header is followed by one length byte per segment. Two segments of 255 and 10 bytes make
    // a page of 27 + 2 + 265 = 294 bytes.
    size_t pageSize = 27 + (size_t) segments;

    for (int i = 0; i < segments; ++i)
        pageSize += header[27 + i];

    // The page must end exactly at the end of the file. This also turns down an "OggS" that only
    // happens to occur inside packet data.
    if ((size_t) page + pageSize != ogg.getSize())
        throw std::runtime_error ("the last page does not end the file");

    putLittleEndian (header + 6, (uint64_t) granule, 8);
    // The checksum is defined over the page with its own field set to zero, and it covers the
    // granule position too. So the granule goes in first, then the zeros, then the new checksum.
    putLittleEndian (header + 22, 0, 4);
    putLittleEndian (header + 22, oggChecksum (header, pageSize), 4);
    return ogg;
}

juce::MemoryBlock withWavDataSize (juce::MemoryBlock wav, uint32_t bytes)
{
    // Only the size of the data chunk changes; the outer RIFF size and the sample bytes stay as
    // they are.
    putLittleEndian (bytesOf (wav) + findChunk (wav, "data", false) + 4, bytes, 4);
    return wav;
}

juce::MemoryBlock withAiffLength (juce::MemoryBlock aiff, uint32_t frames, uint32_t bytes)
{
    // "COMM": channels (2 bytes), then frames (4), big-endian.
    const auto comm = findChunk (aiff, "COMM", true);
    // Both chunks are looked up before anything is changed, because findChunk steps from chunk to
    // chunk by the stored sizes and a patched one would lead it astray.
    const auto ssnd = findChunk (aiff, "SSND", true);
    // 8 bytes of chunk header and 2 of channel count come before the frame count. Frames and bytes
    // are set independently, so a caller can make them disagree.
    putBigEndian32 (bytesOf (aiff) + comm + 8 + 2, frames);
    putBigEndian32 (bytesOf (aiff) + ssnd + 4, bytes);
    return aiff;
}

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // Creates the parent folder first, so callers may name a file in a folder that does not exist
    // yet. The file is returned so that the call can be used inside an expression.
    file.getParentDirectory().createDirectory();

    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());

    return file;
}

} // namespace tovi::test
