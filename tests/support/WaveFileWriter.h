#pragma once

// Writes 32-bit float WAV files for impulse tests, so that the samples read back exactly.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace tovi::test
{

/** sample (channel, index) gives each sample. Answers whether the whole file was written. */
inline bool writeFloatWave (const juce::File& file, int numChannels, int numSamples, double sampleRate,
                            const std::function<float (int, int)>& sample)
{
    juce::AudioBuffer<float> data (numChannels, numSamples);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            data.setSample (ch, i, sample (ch, i));

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (data, 0, numSamples);
}

} // namespace tovi::test
