#include "impulse/AudioFileSource.h"

#include <limits>

namespace VantLib
{

namespace
{
std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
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

        // The format deletes the stream itself when it cannot read it.
        return std::unique_ptr<juce::AudioFormatReader> (format->createReaderFor (stream.release(), true));
    }

    return {};
}

/** Uncompressed formats take their length from a header that anyone can write: a file of a few
    bytes may claim billions of frames, and reading it whole would reserve all of them. Their frames
    cannot outnumber the stream's bytes, so the length is capped there. */
juce::int64 getFramesTheStreamCanHold (const juce::AudioFormatReader& reader)
{
    const auto isUncompressed = reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
    const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);

    if (! isUncompressed || bytesPerFrame <= 0 || reader.input == nullptr)
        return std::numeric_limits<juce::int64>::max();

    const auto streamBytes = reader.input->getTotalLength();
    return streamBytes >= 0 ? streamBytes / bytesPerFrame : std::numeric_limits<juce::int64>::max();
}
} // namespace

AudioFileSource::AudioFileSource (const juce::String& pathToOpen)
    : path (pathToOpen)
{
    if (juce::File::isAbsolutePath (path))
        takeReader (openReader (juce::File (path)));
}

AudioFileSource::AudioFileSource (const juce::String& pathOfReader,
                                  std::unique_ptr<juce::AudioFormatReader> r)
    : path (pathOfReader)
{
    takeReader (std::move (r));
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

void AudioFileSource::readAll (AudioSampleBufferVant& target)
{
    target.samples.setSize (0, 0);
    target.sampleRate = 1.0;

    if (reader == nullptr)
        return;

    target.formatName = reader->getFormatName();

    if (length <= 0)
        return;

    target.samples.setSize (numChannels, length, false, false, true);
    target.sampleRate = reader->sampleRate;

    int position = 0;

    for (; position <= length - blockSize; position += blockSize)
        readReaderIntoBuffer (target.samples, *reader, position, blockSize, position);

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
