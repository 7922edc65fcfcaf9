/*
 * Turns a key signal into a gain that is applied to another signal, sample by sample. Each key
 * sample updates one detector per channel, the loudest result becomes a level in decibels, the
 * subclass turns that into a target, and the gain glides towards it before it multiplies the
 * signal. Detectors and gain carry over from block to block, so prepare() must run first and
 * blocks must arrive in order. Only the two meter values are atomic; the rest belongs to the
 * processing thread.
 */
#include "reverb/DynamicsDsp.h"

#include <cmath>

namespace VantLib
{
namespace
{
/** Keeps the decibels of silence finite: a level of 0 reads as -500 dB. */
constexpr float levelFloor = 1.0e-25f;

/** 10^(dB / 20) as exp (dB x ln (10) / 20), which costs less per sample. */
constexpr float decibelsToNaturalLog = 0.11512925464970229f;
} // namespace

void DynamicsDsp::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    // All detectors are replaced by new ones whose time is 0, which is why the stored RMS time is
    // handed out again below. Attack and release keep their times and need only the new rate.
    detectors.assign ((size_t) spec.numChannels, Detector());

    attack.prepare (spec);
    release.prepare (spec);

    for (auto& detector : detectors)
    {
        detector.time.prepare (spec);
        detector.time.setTime (rmsTime);
    }

    reset();
}

void DynamicsDsp::reset() noexcept
{
    for (auto& detector : detectors)
        detector.meanSquare = 0.0f;

    // The level restarts at 0 dB but is overwritten by the first sample; the resting gain comes
    // from the subclass and is where the first glide starts.
    levelDb = 0.0f;
    gainDb = getRestingGainDb();
    meterLevelDb.store (levelDb, std::memory_order_relaxed);
    meterGainDb.store (gainDb, std::memory_order_relaxed);
}

void DynamicsDsp::setRmsTime (double seconds) noexcept
{
    rmsTime = seconds;

    for (auto& detector : detectors)
        detector.time.setTime (seconds);
}

float DynamicsDsp::detectLevelDb (const juce::dsp::AudioBlock<const float>& key, size_t index,
                                  size_t numKeyChannels) noexcept
{
    float loudest = 0.0f; // the largest mean square: its root is the loudest channel's level

    for (size_t c = 0; c < numKeyChannels; ++c)
    {
        auto& detector = detectors[c];
        float x = key.getChannelPointer (c)[index];

        // One bad key sample must not leave the detector, and so the wet signal, broken for good.
        if (! std::isfinite (x))
            x = 0.0f;

        const float square = x * x;
        // One-pole average of the square: from 0, with a square of 1 and a coefficient of 0.9, it
        // moves to (0 - 1) x 0.9 + 1 = 0.1. A coefficient of 0 follows the square at once.
        detector.meanSquare = (detector.meanSquare - square) * detector.time.getCoefficient() + square;

        // A finite but huge sample can still overflow when squared, so the average is checked as
        // well as the input.
        if (! std::isfinite (detector.meanSquare))
            detector.meanSquare = 0.0f;

        loudest = std::max (loudest, detector.meanSquare);
    }

    return 20.0f * std::log10 (std::sqrt (loudest) + levelFloor);
}

void DynamicsDsp::process (const juce::dsp::AudioBlock<float>& signal,
                           const juce::dsp::AudioBlock<const float>& key) noexcept
{
    // Key and signal may differ in channel count and length; only what both the blocks and the
    // prepared state cover is touched.
    const size_t numKeyChannels = std::min (detectors.size(), key.getNumChannels());
    const size_t numSignalChannels = std::min ((size_t) spec.numChannels, signal.getNumChannels());
    const size_t numSamples = std::min (signal.getNumSamples(), key.getNumSamples());

    for (size_t i = 0; i < numSamples; ++i)
    {
        levelDb = detectLevelDb (key, i, numKeyChannels);
        // Called exactly once per sample and in order, which a subclass that counts samples relies
        // on.
        const float targetDb = computeTargetDb (levelDb);
        const float k = usesAttack (gainDb, targetDb) ? attack.getCoefficient() : release.getCoefficient();
        gainDb = (gainDb - targetDb) * k + targetDb;

        // A glide from or to a non-finite value would never recover by itself, so the gain jumps
        // to the target.
        if (! std::isfinite (gainDb))
            gainDb = targetDb;

        // For -20 dB the exponent is about -2.3026, which gives a gain of 0.1.
        const float gain = std::exp (gainDb * decibelsToNaturalLog);

        // All key channels of this sample have been read by now, so a key that is the signal
        // itself is still measured before the gain changes it.
        for (size_t c = 0; c < numSignalChannels; ++c)
            signal.getChannelPointer (c)[i] *= gain;
    }

    // Stored once per block, from its last sample. The two stores are independent, so a reader may
    // briefly see values of two different blocks.
    meterLevelDb.store (levelDb, std::memory_order_relaxed);
    meterGainDb.store (gainDb, std::memory_order_relaxed);
}

} // namespace VantLib
