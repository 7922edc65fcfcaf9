#pragma once

#include "modulation/MultiplicativeRamp.h"

#include <juce_dsp/juce_dsp.h>

namespace VantLib
{

/** The gain of a kernel's modulated signal. A kernel starts at its target level; later targets
    are reached by a glide with a constant ratio per sample (even steps in dB) over 0.1 s. */
class ModulationLevel
{
public:
    static constexpr double glideSeconds = 0.1;

    /** The gain for a level in dB: 0 at -100 dB and below. */
    static float gainForDecibels (double decibels) noexcept;

    /** The first setting: the level is the target at once; later glides last
        floor (0.1 x sampleRate) samples. */
    void prepare (float newTarget, double sampleRate) noexcept;

    /** A changed target restarts the glide from the level reached. */
    void setTarget (float newTarget) noexcept { ramp.setTarget (newTarget); }

    /** Multiplies every channel of the block, frame by frame, by the level. */
    void apply (juce::dsp::AudioBlock<float> block) noexcept;

    float getTarget() const noexcept { return ramp.getTarget(); }
    double getCurrent() const noexcept { return ramp.getCurrent(); }
    int getCountdown() const noexcept { return ramp.getCountdown(); }
    int getSteps() const noexcept { return ramp.getSteps(); }

private:
    MultiplicativeRamp ramp;
};

} // namespace VantLib
