#pragma once

// Oversampling settings as a host chunk brings them.

#include <juce_audio_processors/juce_audio_processors.h>

namespace tovi::test
{

struct OversamplingState
{
    int algorithm;
    int factor;
};

/** Loads the processor's own chunk with "Algorithm" and "OverSamplingFactor" replaced. */
inline void loadOversamplingState (juce::AudioProcessor& processor, const OversamplingState& state)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    auto root = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    auto data = root.getChildWithName ("VantAudioProcessorData");
    data.setProperty ("Algorithm", state.algorithm, nullptr);
    data.setProperty ("OverSamplingFactor", state.factor, nullptr);
    juce::MemoryOutputStream crafted;
    root.writeToStream (crafted);
    processor.setStateInformation (crafted.getData(), (int) crafted.getDataSize());
}

} // namespace tovi::test
