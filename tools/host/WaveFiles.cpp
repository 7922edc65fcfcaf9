/*
 * Loads audio files into float buffers, at the caller's rate if one is given, and saves buffers as
 * float WAV files. Reading first settles how many frames the file really holds, then reads just
 * those and resamples them last. Writing checks the destination, fills a temporary file, closes
 * it, checks its size and only then replaces the target. Failures come back as false with a
 * message in error.
 */
#include "host/WaveFiles.h"

#include "platform/Resampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace ToviHost
{
namespace
{
// Replaces samples with a version at targetRate. Each channel runs through a resampler of its own,
// because the converter carries state from one chunk to the next.
void convertRate (juce::AudioBuffer<float>& samples, double sourceRate, double targetRate)
{
    constexpr int chunk = 4096;
    // Rounded up, so that a last partial sample is kept: 1000 samples from 44100 to 48000 Hz
    // become 1089.
    const int expected = (int) std::ceil (samples.getNumSamples() * targetRate / sourceRate);
    juce::AudioBuffer<float> converted (samples.getNumChannels(), expected);
    converted.clear();
    std::vector<double> in ((size_t) chunk);

    for (int c = 0; c < samples.getNumChannels(); ++c)
    {
        VantLib::Platform::Resampler resampler (sourceRate, targetRate, chunk);
        int written = 0;

        // Zeros after the end bring out the converter's delayed last samples.
        for (int position = 0; written < expected; position += chunk)
        {
            for (int i = 0; i < chunk; ++i)
                in[(size_t) i] =
                    position + i < samples.getNumSamples() ? samples.getSample (c, position + i) : 0.0;

            const double* out = nullptr;
            const int ready = resampler.process (in.data(), chunk, out);

            // The resampler decides how many samples a chunk yields; those beyond the expected
            // length are dropped.
            for (int i = 0; i < ready && written < expected; ++i)
                converted.setSample (c, written++, (float) out[i]);
        }
    }

    samples = std::move (converted);
}

// The sample frames that the file really holds, for the formats read in place (WAV, AIFF); for
// the others, the header's count.
juce::int64 countFramesPresent (juce::AudioFormatManager& formats, const juce::File& file,
                                const juce::AudioFormatReader& reader)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        // Finds the format that opened the file by its name, since the reader holds no pointer to
        // it.
        if (format->getFormatName() != reader.getFormatName())
            continue;

        const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (
            format->createMemoryMappedReader (file));

        // No mapped reader means that the format can't be mapped, and the header's count is used
        // below. A reader that fails to map counts as 0 frames instead.
        if (mapped != nullptr)
            return mapped->mapEntireFile() ? mapped->getMappedSection().getEnd() : 0;
    }

    return reader.lengthInSamples;
}
} // namespace

bool readAudioFile (const juce::File& file, double& sampleRate, juce::AudioBuffer<float>& samples,
                    juce::String& error, juce::String& warning)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = "Can't read the audio file " + file.getFullPathName();
        return false;
    }

    // A recording that was cut short still claims its whole length.
    constexpr juce::int64 maxSamples = 48000LL * 60 * 60;
    const auto present = juce::jmin (reader->lengthInSamples, countFramesPresent (formats, file, *reader));

    // The limit is 172,800,000 frames whatever the file's rate, which also keeps the casts to int
    // below within range.
    if (present > maxSamples || reader->numChannels < 1 || reader->sampleRate <= 0.0)
    {
        error = "The audio file " + file.getFullPathName() + " is longer than an hour or has no audio";
        return false;
    }

    // Not a failure: reading goes on with the shorter length. Otherwise warning is left as the
    // caller passed it.
    if (present < reader->lengthInSamples)
        warning = "Warning: " + file.getFullPathName() + " holds " + juce::String (present) + " of the " +
                  juce::String (reader->lengthInSamples) +
                  " sample frames its header claims; rendering those";

    samples.setSize ((int) reader->numChannels, (int) present);

    if (! reader->read (&samples, 0, (int) present, 0, true, true))
    {
        error = "Can't read the audio file " + file.getFullPathName();
        return false;
    }

    // sampleRate works both ways: 0 or less asks for the file's own rate and receives it, while a
    // positive value is the rate to convert to.
    if (sampleRate <= 0.0)
        sampleRate = reader->sampleRate;
    else if (reader->sampleRate != sampleRate)
        convertRate (samples, reader->sampleRate, sampleRate);

    return true;
}

// Only looks and creates nothing. The tests run from the file to its folder, and error names the
// first that fails; it is untouched on success.
bool canWriteFile (const juce::File& file, juce::String& error)
{
    const auto folder = file.getParentDirectory();

    if (file.isDirectory())
        error = file.getFullPathName() + " is a folder";
    else if (! folder.isDirectory())
        error = "The folder " + folder.getFullPathName() + " does not exist";
    else if (! folder.hasWriteAccess())
        error = "The folder " + folder.getFullPathName() + " is not writable";
    else
        return true;

    return false;
}

bool writeFloatWaveFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                         juce::String& error)
{
    if (! canWriteFile (file, error))
        return false;

    // Lies in the target's folder, and its destructor deletes it if it has not been moved into
    // place.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    {
        // This scope ends before the size is read below, so that the writer and its stream are
        // closed and everything is flushed by then.
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        if (stream->openedOk())
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
                stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), 32, {}, 0));

            if (writer != nullptr)
            {
                // The writer now owns the stream, so the unique_ptr must let go or it would be
                // deleted twice. Without a writer, the unique_ptr still deletes it.
                stream.release();
                written = writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
            }
        }
    }

    // The writer finishes the file when it is deleted and cannot tell a short write then: the
    // size says whether every sample reached the disk.
    const auto dataBytes = (juce::int64) samples.getNumSamples() * samples.getNumChannels() * 4;
    // A lower bound, as a longer header does no harm: 48000 stereo frames are 384000 bytes of
    // samples, so the file must have at least 384044.
    written = written && temporary.getFile().getSize() >= dataBytes + 44;

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
    {
        error = "Couldn't write the file " + file.getFullPathName();
        return false;
    }

    return true;
}

} // namespace ToviHost
