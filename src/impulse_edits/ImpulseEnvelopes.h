#pragma once

#include "impulse_edits/BuildCancellation.h"
#include "impulse_edits/Envelope.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace VantLib
{

/** The envelopes the user draws over the impulse, applied to the working copy of a kernel build:
    the envelope is walked sample frame by sample frame, and an operation turns its value at each
    frame into a volume change, a moving low-pass or high-pass filter, a stereo width or a pan.
*/
class ImpulseEnvelopes
{
public:
    /** Gets one pointer per channel at the current sample, the channel count and the envelope's
        value for that frame; edits the samples in place. */
    using Operation = std::function<void (float**, int, float)>;

    /** Walks the envelope over every frame of the impulse. Frame i lies at x = i / n; the frames
        before the first point take its value, those after the last point the last value, the
        ones between two points the line between them. A point that lies beyond the end or before
        an earlier one ends the walk there. Values outside [0, 1] act as the nearest end.
        Answers false when cancelled; the frames walked so far stay changed. */
    static bool walk (const Envelope& envelope, juce::AudioBuffer<float>& impulse, const Operation& operation,
                      const BuildCancellation& cancellation);

    /** Gain 10^(-10 (1 - v)): -200 dB at 0, unchanged at 1. */
    static Operation makeVolume();

    /** A low-pass filter per channel whose cut-off follows the value, from 20 Hz at 0 to
        30 kHz at 1, at most just under half the sample rate. */
    static Operation makeLowPass (double sampleRate, int numChannels);

    /** The same as a high-pass filter. */
    static Operation makeHighPass (double sampleRate, int numChannels);

    /** Width of each channel pair: mono at 0, unchanged at 0.5, the side signal alone at 1. */
    static Operation makeStereoWidth();

    /** Constant-power balance of each channel pair: left only at 0, unchanged at 0.5, right only at 1. */
    static Operation makePan();

    /** The filter cut-off of an envelope value, before the cap. */
    static double getCutoffFrequency (double value) noexcept;
};

} // namespace VantLib
