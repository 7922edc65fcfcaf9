#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace VantLib
{

/** One impulse response: its samples, the rate they were recorded at and, for plain audio
    files, the name of the format that supplied them. Created by the impulse readers and owned
    by the caller.
*/
class AudioSampleBufferVant
{
public:
    /** numChannels × numSamples samples, content undefined until written.
        @throws MemoryException when the samples get no storage */
    AudioSampleBufferVant (int numChannels, int numSamples, double sampleRate);

    /** Takes the samples from the tree form of an impulse (see audioBufferFromValueTree); a tree
        whose samples cannot be taken gives no channels. The rate comes from "SampleRate" either
        way (0 when missing). */
    AudioSampleBufferVant (const juce::ValueTree& tree, uint64_t key);

    virtual ~AudioSampleBufferVant() = default;

    /** The automatic-gain figure of the kernel builder: the average over the audible channels of
        a factor that grows with the channel's peak-to-average ratio. 1 when no channel is audible. */
    float getWeightedGain() const;

    juce::AudioBuffer<float> samples;
    juce::String formatName;
    double sampleRate = 0.0;
};

} // namespace VantLib
