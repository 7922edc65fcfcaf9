#pragma once

#include "reverb/ReverbGlides.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The reverb's pre-delay: a ring per channel that the wet signal passes, delayed by a whole
    number of samples while the delay stands and read between samples (fourth-order Lagrange)
    while it glides to a new delay over half a second.

    The delay is kept in samples, so a stored delay in milliseconds lands on the exact sample
    (10 ms at 48 kHz is 480 samples); a glide reads at the delay it has reached, from the whole
    delay it started on to the one it ends on, so neither end makes a step.
*/
class PreDelayLine
{
public:
    /** The longest delay the ring is made for, in seconds. */
    static constexpr double maxDelaySeconds = 2.0;

    /** Off the audio thread: a cleared ring for the channels, blocks of up to maxBlockSize and
        delays of up to two seconds at the rate. */
    void prepare (int numChannels, int maxBlockSize, double sampleRate);

    /** Empties the ring; the delay and any glide stay. */
    void clear() noexcept;

    /** The delay for a time in milliseconds, in whole samples within the ring; 0 before the ring
        is made. A changed delay glides from the one reached. */
    void setDelayMilliseconds (float milliseconds) noexcept;

    /** Glides from now on last the given number of samples; any glide running ends on its target. */
    void setGlideLength (int numSamples) noexcept;

    /** Writes the block into the ring and replaces it by the delayed signal. Blocks must not be
        longer than the prepared size. */
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    int getMaxDelaySamples() const noexcept { return maxDelaySamples; }
    int getRingLength() const noexcept { return ringLength; }
    int getTargetDelaySamples() const noexcept { return (int) glide.getTarget(); }
    int getGlideLength() const noexcept { return glide.getSteps(); }
    bool isGliding() const noexcept { return glide.isRamping(); }

private:
    void write (const juce::dsp::AudioBlock<float>& block) noexcept;
    void readStatic (const juce::dsp::AudioBlock<float>& block) noexcept;
    void readGliding (const juce::dsp::AudioBlock<float>& block) noexcept;

    /** Ring position of the given sample of the block just written, moved back by offset. */
    int positionOf (int sample, int numSamples, int offset) const noexcept;

    VantLib::LinearGlide glide;
    juce::AudioBuffer<float> ring;
    std::vector<float> delays;
    int ringLength = 0;
    int writePosition = 0;
    int maxDelaySamples = 0;
    double delaySampleRate = 0.0;
};
