/*
 * Builds .tovi impulse files in memory as a run of zero-terminated texts and raw 32-bit sample
 * words, appended in call order to one stream. The header has to be written first, since the
 * records or blocks simply follow it. The two whole-file builders derive header and samples from
 * the same channels and crypted flag, so their parts agree. A test that needs a damaged or
 * contradictory file calls the smaller steps itself, or alters the header element before writing
 * it.
 */
#include "ToviFixtureWriter.h"

#include "impulse/ImpulseFormatConstants.h"

#include <cstring>

namespace tovi::test
{

// Reads only the number of channels and their lengths, not the sample values, so callers may pass
// zero-filled vectors of the right size.
juce::XmlElement ToviFixtureWriter::makeHeader (const juce::String& version, double sampleRate, bool crypted,
                                                const Channels& channels)
{
    juce::XmlElement header ("ToviImpulseFile");
    header.setAttribute ("version", version);
    header.setAttribute ("samplerate", juce::String (sampleRate));
    // Written as a word because the reader's boolean attributes accept exactly "true" or "false".
    // It must match the flag given to writeWords, which nothing here checks.
    header.setAttribute ("crypted", crypted ? "true" : "false");
    header.setAttribute ("TALO", "true");
    header.setAttribute ("description", "A small hall");
    header.setAttribute ("ChannelConf", 2000);

    auto* pool = header.createNewChildElement ("IRSamplePool");
    pool->setAttribute ("number", (int) channels.size());

    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        auto* data = pool->createNewChildElement ("AudioSampleData");
        data->setAttribute ("channel", (int) ch);
        data->setAttribute ("NumSamples", (int) channels[ch].size());
        data->setAttribute ("Description", "mic " + juce::String ((int) ch));
        data->setAttribute ("OriginalFile", "hall.wav");
    }

    return header;
}

juce::String ToviFixtureWriter::compressHeader (const juce::String& headerText)
{
    juce::MemoryOutputStream compressed;
    {
        // The inner scope destroys the compressor, which flushes the last of the zlib data into
        // the stream before it is read below.
        juce::GZIPCompressorOutputStream zlib (compressed, 9);
        // The extra byte includes the text's terminating zero in the compressed data.
        zlib.write (headerText.toRawUTF8(), headerText.getNumBytesAsUTF8() + 1);
    }

    // JUCE's base-64 text starts with the decoded byte count and a dot, so the value reads token,
    // count, dot, characters.
    return juce::String (VantLib::ImpulseFormatConstants::toviCompressedHeaderToken) +
           compressed.getMemoryBlock().toBase64Encoding();
}

void ToviFixtureWriter::writeHeader (const juce::XmlElement& header, bool compressed)
{
    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    const auto text = header.toString (format);

    if (! compressed)
    {
        writeText (text);
        return;
    }

    // The real header travels inside "cfh_data"; the outer element adds only the version.
    juce::XmlElement outer ("ToviImpulseFile");
    outer.setAttribute ("version", "2.1");
    outer.setAttribute ("cfh_data", compressHeader (text));
    writeText (outer.toString (format));
}

void ToviFixtureWriter::writeText (const juce::String& text)
{
    // writeString appends a zero byte, which is what separates one text from the next: "BLOCK"
    // takes six bytes.
    out.writeString (text);
}

void ToviFixtureWriter::writeWords (const std::vector<float>& samples, bool crypted)
{
    for (float sample : samples)
    {
        uint32_t word;
        // Copies the bit pattern, so the XOR works on the bits and undoing it restores the exact
        // float.
        std::memcpy (&word, &sample, 4);
        out.writeInt ((int) (crypted ? word ^ VantLib::ImpulseFormatConstants::toviSampleWord : word));
    }
}

void ToviFixtureWriter::writeRecord (int channel, const std::vector<float>& samples, bool crypted)
{
    writeText ("AUDIODATA");
    writeText (juce::String (channel));
    writeText (juce::String ((int) samples.size()));
    writeWords (samples, crypted);
}

void ToviFixtureWriter::writeBlock (const juce::MemoryBlock& payload)
{
    writeText ("BLOCK");
    // The size is a decimal count of bytes. 300 samples of channel 0 give 10 + 2 + 4 + 1200 =
    // 1216.
    writeText (juce::String ((int) payload.getSize()));
    out.write (payload.getData(), payload.getSize());
}

juce::MemoryBlock ToviFixtureWriter::audioPayload (const juce::String& channelText,
                                                   const std::vector<float>& samples, bool crypted)
{
    // A writer of its own collects the payload, because its size has to stand before it in the
    // block. The channel is passed as text so that a test can give one that is no number.
    ToviFixtureWriter payload;
    payload.writeText ("AUDIODATA");
    payload.writeText (channelText);
    payload.writeText (juce::String ((int) samples.size()));
    payload.writeWords (samples, crypted);
    return payload.getData();
}

juce::MemoryBlock ToviFixtureWriter::picturePayload (const juce::MemoryBlock& picture)
{
    ToviFixtureWriter payload;
    payload.writeText ("PICTURE");
    payload.writeText (picture.toBase64Encoding());
    return payload.getData();
}

juce::MemoryBlock ToviFixtureWriter::compatibilityFile (const Channels& channels, bool crypted,
                                                        double sampleRate)
{
    ToviFixtureWriter writer;
    writer.writeHeader (makeHeader ("2.0", sampleRate, crypted, channels));

    for (size_t ch = 0; ch < channels.size(); ++ch)
        writer.writeRecord ((int) ch, channels[ch], crypted);

    return writer.getData();
}

juce::MemoryBlock ToviFixtureWriter::blockFile (const Channels& channels, bool crypted,
                                                const juce::MemoryBlock& picture, bool compressedHeader,
                                                double sampleRate)
{
    ToviFixtureWriter writer;
    writer.writeHeader (makeHeader ("2.1", sampleRate, crypted, channels), compressedHeader);

    for (size_t ch = 0; ch < channels.size(); ++ch)
        writer.writeBlock (audioPayload (juce::String ((int) ch), channels[ch], crypted));

    // An empty picture leaves the block out instead of writing an empty one.
    if (picture.getSize() > 0)
        writer.writeBlock (picturePayload (picture));

    return writer.getData();
}

} // namespace tovi::test
