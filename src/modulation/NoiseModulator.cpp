/*
 * Produces slow random signals by filling the caller's buffers with uniform white noise,
 * low-passing them in place and scaling them by a gliding level. prepare builds the filter and
 * sizes the scratch buffer, so it has to run before process; setCutOff then retunes filter and
 * level together.
 */
#include "modulation/NoiseModulator.h"

#include "modulation/RampScaling.h"

#include <cmath>

namespace VantLib
{

NoiseModulator::NoiseModulator() = default;
NoiseModulator::~NoiseModulator() = default;

int NoiseModulator::getGlideSamples() const noexcept
{
    return (int) std::floor (0.5 * sampleRate);
}

float NoiseModulator::getLevelTarget() const noexcept
{
    // Equals sqrt (sampleRate / cutOff), so both have to be above zero: 44100 Hz and a 100 Hz
    // cutoff give 21.
    return (float) std::exp ((std::log (sampleRate) - std::log (cutOff)) * 0.5);
}

void NoiseModulator::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    level.setTarget (getLevelTarget());

    lowPass = std::make_unique<Dsp::RandomModulationSmoothedDesign> ((int) (0.5 * sampleRate));
    lowPass->findParamIndices();
    // The parameter set is kept as a member, so setCutOff can later change the frequency entry
    // alone.
    parameters[lowPass->paramIndex[Dsp::idSampleRate]] = sampleRate;
    parameters[lowPass->paramIndex[Dsp::idOrder]] = 4.0;
    parameters[lowPass->paramIndex[Dsp::idFrequency]] = cutOff;
    lowPass->setParams (parameters);

    levels.assign ((size_t) std::max (1, maxBlockSize), 0.0f);
    // Comes last, so the level settles on the target set above instead of gliding in.
    reset();
}

void NoiseModulator::setCutOff (double hz) noexcept
{
    if (hz == cutOff)
        return;

    cutOff = hz;

    if (lowPass != nullptr)
    {
        parameters[lowPass->paramIndex[Dsp::idFrequency]] = cutOff;
        lowPass->setParams (parameters);
    }

    level.setTarget (getLevelTarget());
}

void NoiseModulator::reset() noexcept
{
    level.setSteps (getGlideSamples());
    level.reset();

    if (lowPass != nullptr)
        lowPass->reset();
}

float NoiseModulator::nextWhiteNoise() noexcept
{
    // The generator's upper 32 bits give a value in [-0.5, 0.5).
    return (float) ((double) generator.nextBits() * (1.0 / 4294967296.0) - 0.5);
}

void NoiseModulator::process (float* const* voices, int numVoices, int numSamples) noexcept
{
    for (int v = 0; v < numVoices; ++v)
        for (int k = 0; k < numSamples; ++k)
            voices[v][k] = nextWhiteNoise();

    if (lowPass != nullptr)
        lowPass->process (numSamples, numVoices, voices);

    scaleByRamp (level, voices, numVoices, numSamples, levels.data());
}

} // namespace VantLib
