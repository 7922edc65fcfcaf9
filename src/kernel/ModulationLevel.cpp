/*
 * Multiplies blocks by a level that starts on its target and glides to later ones with a constant
 * ratio per sample. prepare has to come first, since it sets the glide length that setTarget uses.
 */
#include "kernel/ModulationLevel.h"

#include <cmath>

namespace VantLib
{

float ModulationLevel::gainForDecibels (double decibels) noexcept
{
    return decibels > -100.0 ? (float) std::pow (10.0, 0.05 * decibels) : 0.0f;
}

void ModulationLevel::prepare (float newTarget, double sampleRate) noexcept
{
    target = newTarget;
    steps = (int) std::floor (glideSeconds * sampleRate);
    // Kept above zero, because a glide multiplies this value and could never leave 0.
    current = std::max ((double) newTarget, lowestLevel);
    countdown = 0;
}

void ModulationLevel::setTarget (float newTarget) noexcept
{
    if (newTarget == target)
        return;

    target = newTarget;

    if (steps <= 0)
    {
        current = target;
        countdown = 0;
        return;
    }

    // The factor is the steps-th root of target over current: from 1 to 0.01 in 2 steps it is 0.1.
    countdown = steps;
    factor = std::exp (
        (std::log (std::max ((double) target, lowestLevel)) - std::log (std::max (current, lowestLevel))) /
        steps);
}

void ModulationLevel::apply (juce::dsp::AudioBlock<float> block) noexcept
{
    if (countdown <= 0)
    {
        block.multiplyBy (target);
        return;
    }

    const auto numChannels = block.getNumChannels();

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        // Used for the samples after a glide that ends inside the block.
        float gain = target;

        if (countdown > 0)
        {
            --countdown;
            current *= factor;
            gain = (float) current;
        }

        for (size_t c = 0; c < numChannels; ++c)
            block.getChannelPointer (c)[i] *= gain;
    }
}

} // namespace VantLib
