#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ToviHost
{

/** Reads an audio file (WAV, AIFF, FLAC, Ogg Vorbis), converted to sampleRate when that is above 0
    and differs from the file's; otherwise sampleRate becomes the file's. False, with the reason
    in error, when it cannot be read. A WAV or AIFF file that holds fewer sample frames than its
    header claims gives those it holds, and says so in warning. */
bool readAudioFile (const juce::File& file, double& sampleRate, juce::AudioBuffer<float>& samples,
                    juce::String& error, juce::String& warning);

/** Whether a file can be written at this place: its folder exists and takes new files. False,
    with the reason in error, when not. */
bool canWriteFile (const juce::File& file, juce::String& error);

/** Writes a 32-bit float WAV file. The samples go to a temporary file beside it, which replaces
    the file only once it is complete: a failed write leaves nothing behind (and an older file as
    it was). */
bool writeFloatWaveFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                         juce::String& error);

} // namespace ToviHost
