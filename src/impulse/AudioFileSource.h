#pragma once

#include "impulse/AudioSampleBufferVant.h"
#include "impulse/CompressedAudioDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace VantLib
{

/** A plain audio file opened for reading as an impulse, through JUCE's basic formats (WAV, AIFF,
    FLAC, Ogg Vorbis). The owner reads it whole with readAll and then destroys it.

    Headers are not trusted with the length: WAV and AIFF are read only as far as the file holds
    sample data, and the compressed formats are decoded here until the decoder stops, within the
    file's memory budget (see CompressedAudioDecoder), so their length is known only once read.
*/
class AudioFileSource
{
public:
    /** Opens the file with the first format that claims it by name and gives a reader. */
    explicit AudioFileSource (const juce::String& path);

    /** Adopts a reader that was opened elsewhere. */
    AudioFileSource (const juce::String& path, std::unique_ptr<juce::AudioFormatReader> reader);

    /** Reads the whole file into target in blocks of blockSize frames; the target takes the
        reader's format name, channel count and rate. Reads once.
        @throws MemoryException when a compressed file decodes to more than its size allows */
    void readAll (AudioSampleBufferVant& target);

    juce::String path;
    bool valid = false;
    int length = 0; // for a compressed format: 0 until readAll, then the frames decoded
    int numChannels = 0;
    double sampleRate = 0.0;
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::unique_ptr<CompressedAudioDecoder> decoder; // instead of the reader for compressed formats
    int blockSize = 32768;

    /** Longest file read: lengths are kept in an int. */
    static constexpr juce::int64 maxLength = 2147483646;

private:
    void open (const juce::File& file);
    void takeReader (std::unique_ptr<juce::AudioFormatReader> newReader);
    void takeDecoder (std::unique_ptr<CompressedAudioDecoder> newDecoder);
};

/** Reads numSamples frames from the reader, starting at readerStartSample, into the buffer at
    startSample. Frames before the reader's start read as silence; buffer channels beyond the
    reader's copy the last channel read; integer data becomes float in [-1, 1). */
void readReaderIntoBuffer (juce::AudioBuffer<float>& buffer, juce::AudioFormatReader& reader, int startSample,
                           int numSamples, juce::int64 readerStartSample);

} // namespace VantLib
