#pragma once

#include "modulation/TempoSyncTime.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace VantLib
{

/** A tremolo: a low-frequency oscillator of one of four shapes multiplies the signal.

    The rate is free or follows the host tempo and position; each channel's oscillator runs
    "spread" radians after the previous one; the square and saw shapes can be smoothed by a
    one-pole low pass; the depth maps linearly (gain 1 ± depth) or logarithmically (gain 4^(±depth),
    ±12 dB at full depth). Rate, offset, spread and depth glide over 0.05 s.
*/
class TremoloDsp
{
public:
    enum Shape
    {
        sine = 0,
        square,
        sawUp,
        sawDown
    };

    TremoloDsp();

    /** Build thread: sizes everything for the rate, block size and channels given, and resets;
        the shape becomes the sine. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Settles depth, gain bias, rate, offset and spread, restarts the oscillator and clears the
        smoothing. The next host sync takes its rate at once. */
    void reset() noexcept;

    /** Between blocks. A changed shape clears the smoothing. The frequency counts only while the
        tempo sync stored by the previous call is off, so switching sync off takes effect at the
        next call. Any shape number outside the list is the sine. */
    void setParameters (int shape, float depthPercent, float frequencyHz, float offsetDegrees,
                        float spreadDegrees, bool logarithmic, bool tempoSync, TempoSyncTime::Value note,
                        float smoothingMs) noexcept;

    /** Between blocks, while the tempo sync is on: phase and rate from the host position (in
        quarter notes) and tempo; a tempo of 0 or below counts as 120 beats per minute. */
    void syncToHost (double tempoBpm, double positionInQuarterNotes) noexcept;

    /** Multiplies up to the prepared channels of the block (any length) by the gain curve;
        further channels pass unchanged. */
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    float getRate() const noexcept { return rate.getTargetValue(); }
    double getPhase() const noexcept { return phase; }

private:
    using ShapeFunction = float (*) (float);
    static ShapeFunction getShapeFunction (int shapeNumber) noexcept;

    void processChunk (juce::dsp::AudioBlock<float> block) noexcept;
    void makeCurves (int numChannels, int n) noexcept;
    void resetGlides() noexcept;
    void updateSmoothingCoefficient() noexcept;

    int shapeNumber = sine;
    ShapeFunction shape;
    std::vector<float> basePhases, offsets, spreads;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> rate{440.0f}, spread{0.0f}, offset{0.0f};
    bool tempoSync = false;
    TempoSyncTime::Value note = TempoSyncTime::quarter;
    double sampleRate = 48000.0;
    double phase = 0.0;
    bool jump = false;
    juce::dsp::Gain<float> depth;
    juce::dsp::Bias<float> bias;
    bool logarithmic = false;
    double smoothingTime = 0.001;
    float smoothingCoefficient = 0.0f;
    std::vector<float> smoothingStates;
    juce::AudioBuffer<float> work;
    int maxBlockSize = 0, numChannels = 0;
};

} // namespace VantLib
