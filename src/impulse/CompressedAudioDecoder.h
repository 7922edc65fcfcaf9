#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace VantLib
{

/** Decodes a compressed audio file (FLAC or Ogg Vorbis) from its start until the decoder stops.

    The length that such a file's header states is never used: a few kilobytes can claim billions
    of frames. The samples are collected in bounded pieces as the decoder really produces them, and
    the whole may take at most the file's budget (ImpulseMemoryBudget) for its format, so neither
    the memory nor the time of a read can exceed what the file's size allows.
*/
class CompressedAudioDecoder
{
public:
    virtual ~CompressedAudioDecoder() = default;

    /** True for the formats decoded here rather than through JUCE's readers. */
    static bool decodes (const juce::String& formatName);

    /** A decoder for the stream when formatName is a format decoded here ("FLAC file",
        "Ogg-Vorbis file") and the stream's headers can be read; none otherwise. */
    static std::unique_ptr<CompressedAudioDecoder> open (const juce::String& formatName,
                                                         std::unique_ptr<juce::InputStream> stream);

    /** Decodes everything that follows the headers into target (channels from the headers;
        integer data scaled to [-1, 1)), at most maxFrames frames. Decodes only once.
        @throws MemoryException when the samples would exceed the budget, std::bad_alloc when
                memory runs out */
    virtual void decodeAll (juce::AudioBuffer<float>& target, juce::int64 maxFrames) = 0;

    juce::String formatName;
    int numChannels = 0;
    double sampleRate = 0.0;

    /** The most sample memory the whole decode may take, from the file's size. */
    juce::int64 maxSampleBytes = 0;

    CompressedAudioDecoder (const CompressedAudioDecoder&) = delete;
    CompressedAudioDecoder& operator= (const CompressedAudioDecoder&) = delete;

protected:
    CompressedAudioDecoder() = default;
};

} // namespace VantLib
