#include "impulse/AudioFileSource.h"

#include "impulse/ImpulseMemoryBudget.h"

#include <cstring>
#include <limits>

namespace VantLib
{

namespace
{
/** Where the sample data of a WAV or AIFF stream starts: the first "data" (WAV) or "SSND" (AIFF)
    chunk; -1 when there is none. A later chunk of that kind would start later still, so the data
    counted from here is never less than what the file's reader can reach. */
juce::int64 findSampleDataStart (juce::InputStream& stream, bool bigEndian)
{
    const auto total = stream.getTotalLength();
    const auto readSize = [&stream, bigEndian]
    { return (juce::int64) (uint32_t) (bigEndian ? stream.readIntBigEndian() : stream.readInt()); };

    // Chunks follow the 12 bytes of "RIFF"/"RF64"/"FORM", the size and the form type.
    for (juce::int64 position = 12; position + 8 <= total;)
    {
        stream.setPosition (position);
        char id[4];

        if (stream.read (id, 4) != 4)
            break;

        const auto size = readSize();
        const auto body = position + 8;

        if (! bigEndian && std::memcmp (id, "data", 4) == 0)
            return body;

        if (bigEndian && std::memcmp (id, "SSND", 4) == 0)
            return body + 8 + readSize(); // after the offset and block size fields, plus the offset

        position = body + size + (size & 1);
    }

    return -1;
}

/** Uncompressed formats take their length from a header that anyone can write: a file of a few
    bytes may claim billions of frames, and reading it whole would reserve all of them. Their frames
    cannot outnumber the bytes after the start of their sample data, so the length is capped there.
    Formats that no rule here knows are capped by the general budget. */
juce::int64 getFramesTheStreamCanHold (const juce::AudioFormatReader& reader)
{
    constexpr auto unlimited = std::numeric_limits<juce::int64>::max();
    const auto& name = reader.getFormatName();
    const auto streamBytes = reader.input != nullptr ? reader.input->getTotalLength() : (juce::int64) -1;

    if (streamBytes < 0 || reader.numChannels == 0)
        return unlimited;

    if (name != "WAV file" && name != "AIFF file")
        return ImpulseMemoryBudget::maxSampleBytes (streamBytes, ImpulseMemoryBudget::otherBytesPerFileByte) /
               ((juce::int64) reader.numChannels * (juce::int64) sizeof (float));

    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);

    if (bytesPerFrame <= 0)
        return unlimited;

    // The readers set their own position before every read, so looking at the chunks is harmless.
    const auto dataStart = findSampleDataStart (*reader.input, name == "AIFF file");
    return juce::jmax ((juce::int64) 0, streamBytes - juce::jmax ((juce::int64) 0, dataStart)) /
           bytesPerFrame;
}
} // namespace

AudioFileSource::AudioFileSource (const juce::String& pathToOpen)
    : path (pathToOpen)
{
    if (juce::File::isAbsolutePath (path))
        open (juce::File (path));
}

AudioFileSource::AudioFileSource (const juce::String& pathOfReader,
                                  std::unique_ptr<juce::AudioFormatReader> r)
    : path (pathOfReader)
{
    takeReader (std::move (r));
}

void AudioFileSource::open (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (! stream->openedOk())
            continue;

        if (CompressedAudioDecoder::decodes (format->getFormatName()))
            takeDecoder (CompressedAudioDecoder::open (format->getFormatName(), std::move (stream)));
        else // the format deletes the stream itself when it cannot read it
            takeReader (
                std::unique_ptr<juce::AudioFormatReader> (format->createReaderFor (stream.release(), true)));

        return;
    }
}

void AudioFileSource::takeReader (std::unique_ptr<juce::AudioFormatReader> newReader)
{
    reader = std::move (newReader);

    if (reader == nullptr)
        return;

    length = (int) juce::jmin (reader->lengthInSamples, maxLength, getFramesTheStreamCanHold (*reader));
    numChannels = (int) reader->numChannels;
    sampleRate = reader->sampleRate;
    valid = length >= 0;
}

void AudioFileSource::takeDecoder (std::unique_ptr<CompressedAudioDecoder> newDecoder)
{
    decoder = std::move (newDecoder);

    if (decoder == nullptr)
        return;

    numChannels = decoder->numChannels;
    sampleRate = decoder->sampleRate;
    valid = true;
}

void AudioFileSource::readAll (AudioSampleBufferVant& target)
{
    target.samples.setSize (0, 0);
    target.sampleRate = 1.0;

    if (decoder != nullptr)
    {
        target.formatName = decoder->formatName;
        decoder->decodeAll (target.samples, maxLength);
        length = target.samples.getNumSamples();

        // As for any file without frames: no channels, rate 1.
        if (length > 0)
            target.sampleRate = decoder->sampleRate;
        else
            target.samples.setSize (0, 0);

        return;
    }

    if (reader == nullptr)
        return;

    target.formatName = reader->getFormatName();

    if (length <= 0)
        return;

    target.samples.setSize (numChannels, length, false, false, true);
    target.sampleRate = reader->sampleRate;

    int position = 0;

    // A build asked to stop (its kernel is going) stops between chunks: what it read is dropped.
    for (; position <= length - blockSize; position += blockSize)
    {
        if (juce::Thread::currentThreadShouldExit())
            return;

        readReaderIntoBuffer (target.samples, *reader, position, blockSize, position);
    }

    if (position < length)
        readReaderIntoBuffer (target.samples, *reader, position, length - position, position);
}

void readReaderIntoBuffer (juce::AudioBuffer<float>& buffer, juce::AudioFormatReader& reader, int startSample,
                           int numSamples, juce::int64 readerStartSample)
{
    jassert (startSample >= 0 && startSample + numSamples <= buffer.getNumSamples());
    numSamples = juce::jmin (numSamples, buffer.getNumSamples() - startSample);

    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || startSample < 0 || numChannels == 0)
        return;

    juce::HeapBlock<int*> destinations ((size_t) numChannels);

    for (int ch = 0; ch < numChannels; ++ch)
        destinations[ch] = reinterpret_cast<int*> (buffer.getWritePointer (ch, startSample));

    int offset = 0, remaining = numSamples;

    if (readerStartSample < 0)
    {
        const auto silent = (int) juce::jmin ((juce::int64) remaining, -readerStartSample);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (ch, startSample), silent);

        offset = silent;
        remaining -= silent;
        readerStartSample = 0;
    }

    const int channelsRead = juce::jmin ((int) reader.numChannels, numChannels);

    if (remaining > 0 && channelsRead > 0)
        reader.readSamples (destinations, channelsRead, offset, readerStartSample, remaining);

    // Extra channels repeat the last one read (a mono file fills both sides of a stereo buffer).
    if (channelsRead > 0)
        for (int ch = channelsRead; ch < numChannels; ++ch)
            std::memcpy (destinations[ch], destinations[channelsRead - 1],
                         (size_t) numSamples * sizeof (float));

    if (! reader.usesFloatingPointData)
    {
        constexpr float scale = 1.0f / (float) 0x80000000u;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* data = buffer.getWritePointer (ch, startSample);

            for (int i = 0; i < numSamples; ++i)
            {
                int value;
                std::memcpy (&value, data + i, sizeof (value));
                data[i] = (float) value * scale;
            }
        }
    }
}

} // namespace VantLib
