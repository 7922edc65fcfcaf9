#pragma once

#include "core/NoiseGenerator48.h"
#include "dsp_filters/SmoothedDesignInstances.h"
#include "modulation/MultiplicativeRamp.h"

#include <memory>
#include <vector>

namespace VantLib
{

/** Slowly wandering random signals, one per voice of the random modulation: white noise through
    a fourth-order low pass at the modulation rate, scaled by sqrt (sample rate / rate) so that the
    wander keeps its size whatever the rate.

    The generator starts from the same state in every object and is never reseeded, so the
    modulation of a new kernel is the same every time.
*/
class NoiseModulator
{
public:
    static constexpr int maxVoices = 64;

    NoiseModulator();
    ~NoiseModulator();

    /** Build thread: a new low pass at the stored rate, level and low pass settled. */
    void prepare (double sampleRate, int maxBlockSize);

    /** A changed rate glides the low pass to it over half a second; the level follows. */
    void setCutOff (double hz) noexcept;
    double getCutOff() const noexcept { return cutOff; }

    /** Ends the glides of level and low pass and zeroes the low pass. */
    void reset() noexcept;

    /** Writes numSamples (at most the prepared block size) of each of numVoices (at most 64)
        signals. */
    void process (float* const* voices, int numVoices, int numSamples) noexcept;

private:
    int getGlideSamples() const noexcept;
    float getLevelTarget() const noexcept;
    float nextWhiteNoise() noexcept;

    double cutOff = 100.0;
    double sampleRate = 44100.0;
    MultiplicativeRamp level;
    NoiseGenerator48 generator;
    std::unique_ptr<Dsp::RandomModulationSmoothedDesign> lowPass;
    Dsp::Params parameters;
    std::vector<float> levels;
};

} // namespace VantLib
