#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace VantLib
{

/** The simple per-sample edits of a kernel build on its working copy of the impulse. */
class ImpulseEdits
{
public:
    /** Plays the impulse backwards. */
    static void reverse (juce::AudioBuffer<float>& impulse);

    /** An exponential change of decibelsPerSecond (limited to ±maxDecayPerSecond) over the
        playing time: negative shortens the tail, positive makes it louder. */
    static void applyDecay (juce::AudioBuffer<float>& impulse, double decibelsPerSecond, double sampleRate);

    static constexpr double maxDecayPerSecond = 24.0;

    /** Lowers the whole impulse so that the tail after tailStart samples peaks at +3 dB at most.
        Quiet tails (peak 0.1 or less) are left alone. */
    static void limitTailPeak (juce::AudioBuffer<float>& impulse, int tailStart);

    /** Keeps the part between the begin and end fractions of the impulse (at least one sample)
        and fades it in or out over 3 ms where it was cut. */
    static void trimAndFade (juce::AudioBuffer<float>& impulse, double beginPosition, double endPosition,
                             double sampleRate);
};

} // namespace VantLib
