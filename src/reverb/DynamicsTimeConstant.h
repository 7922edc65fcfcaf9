#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace VantLib
{

/** The coefficient of a one-pole glide with a time constant: exp (-1 / (time x rate)), or 0 (a jump)
    for a time of 0. Recomputed only when the time or the rate changes. */
class DynamicsTimeConstant
{
public:
    void prepare (const juce::dsp::ProcessSpec& newSpec) noexcept
    {
        sampleRate = newSpec.sampleRate;
        update();
    }

    void setTime (double seconds) noexcept
    {
        if (seconds == time)
            return;

        time = seconds;
        update();
    }

    double getTime() const noexcept { return time; }
    float getCoefficient() const noexcept { return coefficient; }

private:
    void update() noexcept
    {
        coefficient = time > 0.0 && sampleRate > 0.0 ? (float) std::exp (-1.0 / (time * sampleRate)) : 0.0f;
    }

    double time = 0.0;
    double sampleRate = 0.0;
    float coefficient = 0.0f;
};

} // namespace VantLib
