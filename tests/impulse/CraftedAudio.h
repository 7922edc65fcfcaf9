#pragma once

// Audio files for the reader tests, encoded here with JUCE's writers, and copies of them whose
// headers claim lengths the files do not hold.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

namespace tovi::test
{

/** A signal of exact integers at a bit depth, and the floats a reader must give for it:
    integer × 2^-(bits - 1), which single precision holds exactly up to 24 bits. */
struct IntegerSignal
{
    int bits = 16;
    std::vector<std::vector<int>> leftJustified; // as JUCE's writers take integers: 32-bit, top bits
    juce::AudioBuffer<float> expected;
};

/** Decaying noise, like the tail of a room, in every bit of the depth. */
IntegerSignal makeIntegerSignal (int numChannels, int numFrames, int bits, uint32_t seed);

/** The whole file as the format's writer makes it. */
juce::MemoryBlock encodeIntegers (juce::AudioFormat& format, const IntegerSignal& signal, double rate,
                                  int quality = 0);
juce::MemoryBlock encodeFloats (juce::AudioFormat& format, const juce::AudioBuffer<float>& samples,
                                double rate, int bits, int quality = 0);

/** The file as JUCE's own reader for the format reads it, to its stated length. */
juce::AudioBuffer<float> decodeWithJuce (juce::AudioFormat& format, const juce::MemoryBlock& bytes);

/** The length JUCE's own reader takes from the file's header. */
juce::int64 lengthJuceReads (juce::AudioFormat& format, const juce::MemoryBlock& bytes);

/** FLAC with STREAMINFO's 36-bit total of samples set to frames. */
juce::MemoryBlock withFlacTotalSamples (juce::MemoryBlock flac, uint64_t frames);

/** Ogg with the last page's granule position set (its checksum made to match): the length
    readers take from the end of the file. */
juce::MemoryBlock withOggLastGranule (juce::MemoryBlock ogg, int64_t granule);

/** WAV whose "data" chunk claims that many bytes. */
juce::MemoryBlock withWavDataSize (juce::MemoryBlock wav, uint32_t bytes);

/** AIFF whose "COMM" chunk claims that many frames and whose "SSND" chunk that many bytes. */
juce::MemoryBlock withAiffLength (juce::MemoryBlock aiff, uint32_t frames, uint32_t bytes);

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes);

} // namespace tovi::test
