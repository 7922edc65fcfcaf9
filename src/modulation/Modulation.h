#pragma once

#include <juce_dsp/juce_dsp.h>

namespace VantLib
{

/** The modulation stage of a convolution kernel: a strategy that moves the reverb.

    The kernel build makes one per kernel and prepares it on the build thread; the kernel resets
    it before its first block and runs a copy of its signal through it on the audio thread, where
    the strategies take no lock and allocate nothing.
*/
class Modulation
{
public:
    virtual ~Modulation() = default;

    /** Sizes everything. The compensation delay is handed over by the build; no strategy uses it. */
    virtual void prepare (int maxBlockSize, int numChannels, int compensationDelaySamples,
                          double sampleRate) = 0;

    /** Drops running state before the first block. */
    virtual void reset() = 0;

    /** Modulates the block in place. */
    virtual void process (juce::dsp::AudioBlock<float> block) = 0;

    /** Whether the build must delay the dry part to line up with this strategy's delay. */
    virtual bool needsCompensationDelay() const = 0;
};

} // namespace VantLib
