/*
 * Multiplies the audio by a periodic gain curve built per channel in the work buffer. For each
 * chunk, makeCurves evaluates the waveform from a phase shared by the channels plus offset and
 * spread; shapes other than the sine are then smoothed, the depth is applied, and the result
 * becomes a gain either through an exponential or by adding a bias of 1. prepare sizes the buffers
 * and has to run first. With tempo sync, syncToHost sets the phase and rate that the following
 * chunks start from.
 */
#include "modulation/TremoloDsp.h"

#include "platform/VectorOps.h"

#include <cmath>

namespace VantLib
{
using Platform::VectorOps;

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr float twoPiFloat = juce::MathConstants<float>::twoPi;
constexpr double glideSeconds = 0.05;

// 10^(0.60206 x) = 4^x: full depth swings the gain between 1/4 and 4.
constexpr float logarithmicExponent = 0.60206f * 2.302585093f;

float sineShape (float x) noexcept
{
    return std::sin (x);
}

float squareShape (float x) noexcept
{
    // Expects x within one period, 0 to 2 pi, like the saws below; makeCurves wraps the phase
    // before calling a shape.
    return x < juce::MathConstants<float>::pi ? 1.0f : -1.0f;
}

float sawUpShape (float x) noexcept
{
    return x * 0.31830987f - 1.0f;
}

float sawDownShape (float x) noexcept
{
    return 1.0f - x * 0.31830987f;
}
} // namespace

TremoloDsp::TremoloDsp()
    : shape (sineShape)
{
    depth.setRampDurationSeconds (glideSeconds);
    bias.setRampDurationSeconds (glideSeconds);
}

TremoloDsp::ShapeFunction TremoloDsp::getShapeFunction (int number) noexcept
{
    switch (number)
    {
        case square:
            return squareShape;
        case sawUp:
            return sawUpShape;
        case sawDown:
            return sawDownShape;
        default:
            return sineShape;
    }
}

//==============================================================================
void TremoloDsp::prepare (const juce::dsp::ProcessSpec& spec)
{
    shape = sineShape;
    sampleRate = (double) (float) spec.sampleRate;
    maxBlockSize = std::max (1, (int) spec.maximumBlockSize);
    numChannels = (int) spec.numChannels;

    basePhases.assign ((size_t) maxBlockSize, 0.0f);
    offsets.assign ((size_t) maxBlockSize, 0.0f);
    spreads.assign ((size_t) maxBlockSize, 0.0f);

    phase = 0.0;
    resetGlides();
    // Lets the next syncToHost set the host rate at once rather than glide to it; the first
    // processed chunk clears it.
    jump = true;

    work.setSize (numChannels, maxBlockSize);
    depth.prepare (spec);
    bias.prepare (spec);
    bias.reset();

    updateSmoothingCoefficient();
    smoothingStates.assign ((size_t) numChannels, 0.0f);
}

void TremoloDsp::reset() noexcept
{
    depth.reset();
    bias.reset();

    phase = 0.0;
    resetGlides();
    jump = true;
    std::fill (smoothingStates.begin(), smoothingStates.end(), 0.0f);
}

void TremoloDsp::resetGlides() noexcept
{
    if (sampleRate > 0.0)
        for (auto* glide : {&rate, &offset, &spread})
            glide->reset (sampleRate, glideSeconds);
}

void TremoloDsp::updateSmoothingCoefficient() noexcept
{
    // A one-pole coefficient: 5 ms at 48000 Hz gives exp (-1 / 240), about 0.996. A time of 0
    // gives 0, which passes the curve through unchanged and avoids the division.
    smoothingCoefficient =
        smoothingTime > 0.0 ? (float) std::exp (-1.0 / (smoothingTime * sampleRate)) : 0.0f;
}

//==============================================================================
void TremoloDsp::setParameters (int newShape, float depthPercent, float frequencyHz, float offsetDegrees,
                                float spreadDegrees, bool newLogarithmic, bool newTempoSync,
                                TempoSyncTime::Value newNote, float smoothingMs) noexcept
{
    if (newShape != shapeNumber)
    {
        shapeNumber = newShape;
        // The sine bypasses the smoothing, so the states could stem from a much earlier curve.
        std::fill (smoothingStates.begin(), smoothingStates.end(), 0.0f);
        shape = getShapeFunction (newShape);
    }

    depth.setGainLinear (depthPercent / 100.0f);
    logarithmic = newLogarithmic;

    if (! tempoSync)
        rate.setTargetValue (frequencyHz);

    offset.setTargetValue (offsetDegrees / 360.0f * juce::MathConstants<float>::pi * 2.0f);
    spread.setTargetValue (spreadDegrees / 360.0f * juce::MathConstants<float>::pi * 2.0f);

    tempoSync = newTempoSync;
    note = newNote;
    bias.setBias (1.0f);

    if (const double time = (double) smoothingMs / 1000.0; time != smoothingTime)
    {
        smoothingTime = time;
        updateSmoothingCoefficient();
    }
}

void TremoloDsp::syncToHost (double tempoBpm, double positionInQuarterNotes) noexcept
{
    if (! tempoSync)
        return;

    const double tempo = tempoBpm > 0.0 ? tempoBpm : 120.0;
    const double wholeNotes = TempoSyncTime::getLengthInWholeNotes (note);

    // The oscillator restarts every note length of the host timeline; a position before the
    // timeline's start still gives a phase within the period.
    float cycles = std::fmod ((float) positionInQuarterNotes * 0.25f / (float) wholeNotes, 1.0f);

    // For a quarter note, position 2.5 gives 0.5 cycles; position -0.25 gives -0.25, which becomes
    // 0.75.
    if (cycles < 0.0f)
        cycles += 1.0f;

    phase = twoPiFloat * cycles;

    // Converts beats per second into periods per second: a quarter note at 120 gives 2 / 0.25 *
    // 0.25 = 2 Hz.
    const auto syncedRate = (float) (tempo / 60.0 / wholeNotes * 0.25);

    if (jump)
        rate.setCurrentAndTargetValue (syncedRate);
    else
        rate.setTargetValue (syncedRate);
}

//==============================================================================
void TremoloDsp::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const auto numSamples = block.getNumSamples();

    if (numChannels == 0)
        return;

    for (size_t start = 0; start < numSamples; start += (size_t) maxBlockSize)
        processChunk (block.getSubBlock (start, std::min ((size_t) maxBlockSize, numSamples - start)));
}

void TremoloDsp::processChunk (juce::dsp::AudioBlock<float> block) noexcept
{
    const int channels = std::min ((int) block.getNumChannels(), numChannels);
    const int n = (int) block.getNumSamples();

    if (channels == 0)
        return;

    makeCurves (channels, n);
    jump = false;

    // Square and saw curves jump, and the one-pole filter rounds those edges, which would
    // otherwise click; a sine has no edges and is left as it is.
    if (shapeNumber != sine)
        for (int ch = 0; ch < channels; ++ch)
        {
            float* curve = work.getWritePointer (ch);
            float state = smoothingStates[(size_t) ch];

            for (int k = 0; k < n; ++k)
            {
                state = smoothingCoefficient * state + (1.0f - smoothingCoefficient) * curve[k];
                curve[k] = state;
            }

            smoothingStates[(size_t) ch] = state;
        }

    // The view is cut to the n samples in use, so the depth and bias glides advance by the length
    // of the chunk and not of the whole buffer.
    auto curves = juce::dsp::AudioBlock<float> (work)
                      .getSubsetChannelBlock (0, (size_t) channels)
                      .getSubBlock (0, (size_t) n);
    depth.process (juce::dsp::ProcessContextReplacing<float> (curves));

    if (logarithmic)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            // With the depth applied, the gain is 4^(depth * curve): a depth of 0.5 swings it
            // between 0.5 and 2. It is already 1 where the curve is 0, so no bias is added.
            VectorOps::scale (curves.getChannelPointer ((size_t) ch), logarithmicExponent, n);
            VectorOps::exp (curves.getChannelPointer ((size_t) ch), n);
        }
    }
    else
    {
        // The gain is 1 + depth * curve: a depth of 0.5 swings it between 0.5 and 1.5.
        bias.process (juce::dsp::ProcessContextReplacing<float> (curves));
    }

    for (int ch = 0; ch < channels; ++ch)
        VectorOps::multiply (block.getChannelPointer ((size_t) ch), curves.getChannelPointer ((size_t) ch),
                             n);
}

void TremoloDsp::makeCurves (int channels, int n) noexcept
{
    const double phasePerHz = twoPi / sampleRate;

    // With settled glides the phase step is constant, so the channels can be computed one after
    // the other without storing values per sample.
    if (! rate.isSmoothing() && ! offset.isSmoothing() && ! spread.isSmoothing())
    {
        const double step = phasePerHz * (double) rate.getTargetValue();

        for (int ch = 0; ch < channels; ++ch)
        {
            float* curve = work.getWritePointer (ch);
            double theta =
                phase + (double) offset.getCurrentValue() + (double) (spread.getCurrentValue() * (float) ch);

            for (int k = 0; k < n; ++k)
            {
                theta = std::fmod (theta, twoPi);
                curve[k] = shape ((float) theta);
                theta += step;
            }
        }

        // Advanced once after the channel loop, since the channels start from the same phase;
        // offset and spread stay out of it.
        phase = std::fmod (step * n + phase, twoPi);
        return;
    }

    // The glides and the phase advance once per sample and are stored for the channels to share;
    // advancing them per channel would run them too fast. The phase is stored before its step, as
    // in the settled case.
    for (int k = 0; k < n; ++k)
    {
        spreads[(size_t) k] = spread.getNextValue();
        offsets[(size_t) k] = offset.getNextValue();
        basePhases[(size_t) k] = (float) phase;
        phase = std::fmod (phase + phasePerHz * (double) rate.getNextValue(), twoPi);
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        float* curve = work.getWritePointer (ch);

        // A spread of 90 degrees puts channel 2 half a period ahead of channel 0.
        for (int k = 0; k < n; ++k)
            curve[k] = shape (std::fmod (
                basePhases[(size_t) k] + offsets[(size_t) k] + spreads[(size_t) k] * (float) ch, twoPiFloat));
    }
}

} // namespace VantLib
