/*
 * Chooses a gain for each listed peak, multiplies the impulse around the peak by it and stores it
 * in the peak. The peak list and the impulse are matched by channel index, and peak times become
 * sample positions through the rate in the settings. The impulse is changed in place: where the
 * windows of neighbouring peaks overlap their factors multiply, and a second call on the same
 * buffer would shape it twice.
 */
#include "impulse_edits/EarlyReflectionShaping.h"

#include "windows/AnalysisWindows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VantLib
{
namespace
{
constexpr double epsilon = std::numeric_limits<double>::epsilon();

/** Multiplies the samples within halfWidth of centre by 1 - w × (1 - gain), w a Blackman window
    over the 2 × halfWidth + 1 samples: the gain itself at the centre, 1 at the window's ends. */
void scaleAround (float* samples, int numSamples, double centre, double halfWidth, float gain)
{
    // The window is clipped to the buffer but keeps its shape: centre 10 with half width 88 covers
    // samples 0 to 98, starting partway up the window.
    const double first = std::max (0.0, centre - halfWidth);
    const double last = std::min ((double) numSamples - 1.0, centre + halfWidth);

    // A NaN centre fails this too.
    if (! (first <= last))
        return;

    const BlackmanWindow2 window;
    const float step = halfWidth > 0.0 ? (float) (1.0 / halfWidth) : 0.0f;
    const float reduction = 1.0f - gain;

    for (auto i = (juce::int64) first; i <= (juce::int64) last; ++i)
    {
        // With no width the one window value is its centre value 1.
        const auto position = (double) i - (centre - halfWidth);
        // The position runs from 0 to 2 × halfWidth, so half of it times step runs from 0 to 1,
        // with 0.5 at the centre.
        const float w = halfWidth > 0.0 ? window.windowValue (1.0f, (float) position * 0.5f, step) : 1.0f;
        // With gain 0.25 and w 0.5 the factor is 1 - 0.5 × 0.75 = 0.625.
        samples[i] *= 1.0f - w * reduction;
    }
}
} // namespace

float EarlyReflectionShaping::getLevel (double threshold) noexcept
{
    const double decibels = threshold < 0.0 ? threshold * 36.0 : (1.0 - threshold) * -36.0;
    return (float) std::pow (10.0, decibels / 20.0);
}

double EarlyReflectionShaping::getEnvelopeValue (const Envelope& envelope, double t)
{
    // getNumPoints takes the same lock again, which works because a juce::CriticalSection is
    // re-entrant. The point references below stay valid only while it is held.
    const juce::ScopedLock sl (envelope.getLock());
    const int numPoints = envelope.getNumPoints();

    if (numPoints == 0)
        return 1.0;

    const auto& first = envelope.getPoint (0);
    const auto& last = envelope.getPoint (numPoints - 1);

    // Written as a negation so that a NaN t ends here too.
    if (numPoints == 1 || ! (t > first.x))
        return first.y;

    if (! (t < last.x))
        return last.y;

    for (int i = 1; i < numPoints; ++i)
    {
        const auto& right = envelope.getPoint (i);

        if (! (t <= right.x))
            continue;

        const auto& left = envelope.getPoint (i - 1);

        if (right.x == left.x)
            return left.y;

        // Between (0.2, 0.4) and (0.6, 0.8), t = 0.3 gives 0.4 + 0.4 × 0.1 / 0.4 = 0.5.
        return juce::jlimit (0.0, 1.0, left.y + (right.y - left.y) * (t - left.x) / (right.x - left.x));
    }

    return last.y;
}

float EarlyReflectionShaping::getEnvelopeGain (double value) noexcept
{
    // The value spans 42 dB around 0.5: 0.75 gives exponent 0.525, a gain of about 3.35 or +10.5
    // dB. Values outside 0 to 1 act as the nearer end.
    const double exponent = value < 0.0 ? -1.05 : (std::min (value, 1.0) - 0.5) * 42.0 / 20.0;
    return std::pow (10.0f, (float) exponent);
}

void EarlyReflectionShaping::apply (AudioPeakFinder::MagnitudePeakArray* peaks,
                                    juce::AudioBuffer<float>& impulse, const Settings& settings,
                                    const Envelope& gainEnvelope, const Envelope& defaultEnvelope)
{
    if (peaks == nullptr)
        return;

    const int numImpulseChannels = impulse.getNumChannels();
    // The list may have been measured on another channel count, so only channels present in both
    // are visited.
    const int numChannels = std::min ((int) peaks->size(), numImpulseChannels);
    const int mode = std::min (settings.directImpulseMode, 3);
    const int directMode = std::max (mode, 1);
    const double threshold = settings.threshold;

    // Nothing would change the sound here, so the impulse is left alone. The gains still need the
    // reset, since an earlier build may have stored others in the same list.
    if (std::abs (threshold) < epsilon && directMode == 2 && gainEnvelope.equals (defaultEnvelope))
    {
        for (int c = 0; c < numChannels; ++c)
            for (auto& peak : (*peaks)[(size_t) c])
                peak.setGain (1.0f);

        return;
    }

    // A NaN distance from a damaged state acts as no width.
    const double width = std::nearbyint (settings.sampleRate * settings.peakDistanceMs * 0.001);
    // 2 ms at 44100 Hz is 88.2 samples, rounded to a half width of 88.
    const double halfWidth = width > 0.0 ? width : 0.0;
    const float level = getLevel (threshold);
    const double window = settings.analysisWindowSeconds;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& list = (*peaks)[(size_t) c];

        for (size_t p = 0; p < list.size(); ++p)
        {
            auto& peak = list[p];

            // The strongest peak of a channel is taken to be the direct sound.
            bool isDirectSound = false;

            // Relies on the lists being sorted largest first. Mode 3 on an impulse without exactly
            // four channels keeps the direct sound.
            if (p == 0)
                isDirectSound =
                    mode < 2 || (numImpulseChannels == 4 && directMode == 3 && (c == 0 || c == 3));

            float gain = 1.0f;

            // The comparisons are strict, so a peak exactly at the level stays. A removed peak
            // never reaches the envelope.
            if ((threshold < 0.0 && peak.magnitude > level) || (threshold > 0.0 && peak.magnitude < level) ||
                isDirectSound)
            {
                gain = 0.0f;
            }
            else
            {
                // With a window of 0.3 s, a peak at 0.125 s lies at (0.125 + 0.05) / 0.35 = 0.5 on
                // the envelope.
                const double t = (peak.time + envelopeLeadSeconds) / (window + envelopeLeadSeconds);

                // A peak outside the envelope's span keeps gain 1.
                if (t >= 0.0 && t <= 1.0)
                    gain = getEnvelopeGain (getEnvelopeValue (gainEnvelope, t));
            }

            // Floats next to 1 differ from it by far more than this bound, so only a gain of
            // exactly 1 skips the scaling.
            if (std::abs ((double) gain - 1.0) >= 2.220446e-16)
                scaleAround (impulse.getWritePointer (c), impulse.getNumSamples(),
                             std::nearbyint (peak.time * settings.sampleRate), halfWidth, gain);

            peak.setGain (gain);
        }
    }
}

} // namespace VantLib
