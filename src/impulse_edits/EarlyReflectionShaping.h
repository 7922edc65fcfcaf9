#pragma once

#include "impulse_edits/AudioPeakFinder.h"
#include "impulse_edits/Envelope.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace VantLib
{

/** Gives every early-reflection peak a gain of its own: removes the direct sound, drops peaks
    above or below a level, and scales the rest by the early-reflection gain envelope. Each peak
    is scaled through a Blackman window centred on it, so the change fades in and out over the
    peak distance on either side. The gains are written into the peak list for the view.
*/
class EarlyReflectionShaping
{
public:
    struct Settings
    {
        /** "EarlyReflectionsThreshold": 0 keeps every peak; below 0 the peaks at or under the
            level, above 0 the peaks at or over it. */
        double threshold = 0.0;

        /** "DirectImpulseMode": 1 removes each channel's strongest peak, 2 keeps it, 3 removes
            it on the direct paths (channels 0 and 3) of a four-channel impulse. */
        int directImpulseMode = 2;

        double peakDistanceMs = 2.0;
        double analysisWindowSeconds = 0.3;

        /** The rate of the impulse being shaped: the kernel rate times the pitch ratio. */
        double sampleRate = 44100.0;
    };

    /** Shapes the impulse around the peaks (none when peaks is null) and stores each visited
        peak's gain. With no threshold, the default envelope and mode 2 only the gains are reset. */
    static void apply (AudioPeakFinder::MagnitudePeakArray* peaks, juce::AudioBuffer<float>& impulse,
                       const Settings& settings, const Envelope& gainEnvelope,
                       const Envelope& defaultEnvelope);

    /** The level that the threshold compares peak magnitudes with. */
    static float getLevel (double threshold) noexcept;

    /** The envelope's value at t: its end values outside its points, linear between them. */
    static double getEnvelopeValue (const Envelope& envelope, double t);

    /** The gain of an envelope value: -21 dB at 0, 0 dB at 0.5, +21 dB at 1. */
    static float getEnvelopeGain (double value) noexcept;

    /** Envelope x 0 lies this long before the impulse starts. */
    static constexpr double envelopeLeadSeconds = 0.05;
};

} // namespace VantLib
