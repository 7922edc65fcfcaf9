#pragma once

#include "reverb/DynamicsTimeConstant.h"

#include <atomic>
#include <vector>

namespace VantLib
{

/** What the compressor and the gate share: an RMS detector per key channel, the loudest channel in
    decibels, and a gain in decibels that glides to its target with separate attack and release
    coefficients. The subclass decides the target and which coefficient applies.

    The level and the gain of the last sample are kept for the editor's meters, which read them
    from another thread.
*/
class DynamicsDsp
{
public:
    virtual ~DynamicsDsp() = default;

    /** Off the audio thread: one detector per channel to process, coefficients for the sample
        rate, then reset. */
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Clears the detectors and sets the level and the gain to where the processor rests. */
    virtual void reset() noexcept;

    void setAttackTime (double seconds) noexcept { attack.setTime (seconds); }
    void setReleaseTime (double seconds) noexcept { release.setTime (seconds); }
    void setRmsTime (double seconds) noexcept;

    /** Applies the gain to the first channels of the signal (as many as prepared) in place; the key
        is only read and may be the signal itself. */
    void process (const juce::dsp::AudioBlock<float>& signal,
                  const juce::dsp::AudioBlock<const float>& key) noexcept;

    float getLevelDb() const noexcept { return meterLevelDb.load (std::memory_order_relaxed); }
    float getGainDb() const noexcept { return meterGainDb.load (std::memory_order_relaxed); }
    int getNumDetectors() const noexcept { return (int) detectors.size(); }

protected:
    /** The gain target in dB for the detected level of one sample. */
    virtual float computeTargetDb (float detectedDb) noexcept = 0;

    /** Whether the glide from the current gain towards the target uses the attack coefficient. */
    virtual bool usesAttack (float currentDb, float targetDb) const noexcept = 0;

    /** The gain the processor rests at after a reset. */
    virtual float getRestingGainDb() const noexcept = 0;

    double getSampleRate() const noexcept { return spec.sampleRate; }

private:
    struct Detector
    {
        float meanSquare = 0.0f;
        DynamicsTimeConstant time;
    };

    float detectLevelDb (const juce::dsp::AudioBlock<const float>& key, size_t index,
                         size_t numKeyChannels) noexcept;

    juce::dsp::ProcessSpec spec{0.0, 0, 0};
    std::vector<Detector> detectors;
    DynamicsTimeConstant attack, release;
    double rmsTime = 0.001;
    float levelDb = 0.0f;
    float gainDb = 0.0f;
    std::atomic<float> meterLevelDb{0.0f}, meterGainDb{0.0f};
};

} // namespace VantLib
