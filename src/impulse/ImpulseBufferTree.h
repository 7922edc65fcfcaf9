#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <memory>

namespace VantLib
{

/** The tree form of an impulse buffer: "NumChannels" and "NumSamples" (ints), "SampleData"
    (channel after channel, little-endian IEEE floats, possibly scrambled) and "SampleRate". */
namespace ImpulseBufferTree
{
inline const juce::Identifier numChannels{"NumChannels"};
inline const juce::Identifier numSamples{"NumSamples"};
inline const juce::Identifier sampleData{"SampleData"};
inline const juce::Identifier sampleRate{"SampleRate"};

/** More channels than any impulse can route: a count above this is damaged data. */
constexpr int maxChannels = 1024;
} // namespace ImpulseBufferTree

/** Reads the samples of the tree form (not the rate). Key 0 means the block is stored plainly;
    any other key descrambles a copy (the tree is not changed). Gives none when "SampleData" is
    not a block, when a count is negative, implausible or not an int, or when the block's size
    is not exactly NumChannels × NumSamples × 4 bytes. */
std::unique_ptr<juce::AudioBuffer<float>> audioBufferFromValueTree (const juce::ValueTree& tree,
                                                                    uint64_t key);

/** Writes the tree form of the buffer into the tree, the block scrambled with the key (0: plain). */
void audioBufferToValueTree (juce::ValueTree& tree, const juce::AudioBuffer<float>& buffer, double sampleRate,
                             uint64_t key);

/** XORs 32-bit little-endian word i with (low 32 bits of key) + i × (high 32 bits of key),
    modulo 2^32. Its own inverse. Bytes after the last whole word are left as they are. */
void scrambleSampleWords (void* data, size_t numBytes, uint64_t key) noexcept;

} // namespace VantLib
