#pragma once

#include "impulse_edits/BuildCancellation.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace VantLib
{

/** Three-band damping of the working copy: the impulse is split with zero-phase first-order
    Butterworth filters at two frequencies, each band gets an exponential decay of its own, and
    the bands are summed again. */
class ImpulseDamping
{
public:
    /** Decibels of the low, mid and high band. */
    struct Amounts
    {
        double low = 0.0;
        double mid = 0.0;
        double high = 0.0;

        bool isZero() const noexcept { return low == 0.0 && mid == 0.0 && high == 0.0; }
    };

    /** Stored amounts are limited to this many dB either way. */
    static constexpr double maxAmount = 60.0;

    /** The decibels per second the damping works with. The current format stores the change over
        the whole impulse; the old format stored decibels per second. */
    static Amounts toDecibelsPerSecond (const Amounts& stored, bool oldFormat, double durationSeconds);

    /** Old-format amounts (decibels per second) as the current format stores them. */
    static Amounts toCurrentFormat (const Amounts& decibelsPerSecond, double durationSeconds);

    /** Damps every channel: the low band below lowMidFrequency, the mid band up to
        midHighFrequency, the high band above. Nothing happens when all three amounts are 0.
        Answers false when cancelled; the impulse is then partly damped. */
    static bool apply (juce::AudioBuffer<float>& impulse, const Amounts& decibelsPerSecond,
                       double lowMidFrequency, double midHighFrequency, double sampleRate,
                       const BuildCancellation& cancellation);
};

} // namespace VantLib
