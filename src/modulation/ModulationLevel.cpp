/*
 * Converts decibels to gain and multiplies blocks by a level whose glide is kept in the ramp.
 */
#include "modulation/ModulationLevel.h"

#include <cmath>

namespace VantLib
{

float ModulationLevel::gainForDecibels (double decibels) noexcept
{
    // -20 dB gives 0.1.
    return decibels > -100.0 ? (float) std::pow (10.0, 0.05 * decibels) : 0.0f;
}

void ModulationLevel::prepare (float newTarget, double sampleRate) noexcept
{
    // At 48000 Hz a glide lasts 4800 samples.
    ramp.setSteps ((int) std::floor (glideSeconds * sampleRate));
    ramp.jumpTo (newTarget);
}

void ModulationLevel::apply (juce::dsp::AudioBlock<float> block) noexcept
{
    if (! ramp.isRamping())
    {
        block.multiplyBy (ramp.getTarget());
        return;
    }

    const auto numChannels = block.getNumChannels();

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        // Drawn once per frame, so all channels share the gain. When the ramp ends inside the
        // block, the remaining frames get the exact target.
        const float gain = ramp.getNextValue();

        for (size_t c = 0; c < numChannels; ++c)
            block.getChannelPointer (c)[i] *= gain;
    }
}

} // namespace VantLib
