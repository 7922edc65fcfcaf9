/*
 * Checks resampleAudioBuffer for output length, level, exact pass-through, timing and sound
 * quality. Most tests synthesise a signal at one rate, convert it, and compare the result with a
 * value worked out from the rate ratio or with the same sine generated directly at the target
 * rate. The quality measurements skip the first and last 4000 output samples, where the signal's
 * abrupt start and end disturb the filter.
 */
#include "impulse/ImpulseResampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VantLib;

namespace
{
// The phase is zero at sample 0 whatever the rate, so sines made at two rates describe the same
// waveform and can be compared sample by sample after conversion.
juce::AudioBuffer<float> sine (double frequency, double rate, int length, double amplitude = 0.5)
{
    juce::AudioBuffer<float> b (1, length);
    for (int i = 0; i < length; ++i)
        b.setSample (
            0, i,
            (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate)));
    return b;
}

/** Amplitude of the given frequency in [from, to), by a least-squares fit of sin and cos. */
double amplitudeAt (const juce::AudioBuffer<float>& b, double frequency, double rate, int from, int to)
{
    // These sums are the coefficients of the two normal equations for x = a * sin + bb * cos.
    // Solving both together keeps the result right when the range does not hold a whole number of
    // periods.
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (int i = from; i < to; ++i)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * frequency * i / rate;
        const double s = std::sin (w), c = std::cos (w), x = b.getSample (0, i);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x * s;
        xc += x * c;
    }
    // The determinant approaches zero at 0 Hz, at half the sample rate and for very short ranges,
    // so the frequency must lie clearly between those limits.
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, bb = (xc * ss - xs * sc) / det;
    // Combining both parts gives an amplitude that does not depend on phase, so a delay in the
    // resampler would not alter it.
    return std::hypot (a, bb);
}
} // namespace

TEST (ImpulseResampling, oneSecondAt44100BecomesOneSecondAt48000)
{
    const auto source = sine (1000.0, 44100.0, 44100);
    bool resampled = false;
    const auto out = resampleAudioBuffer (source, false, resampled, 44100.0, 48000.0);

    EXPECT_TRUE (resampled);
    EXPECT_EQ (out->getNumChannels(), 1);
    EXPECT_EQ (out->getNumSamples(), 48000);

    const auto down = resampleAudioBuffer (source, false, resampled, 48000.0, 44100.0);
    // The same 44100 samples are now treated as 48 kHz material: 44100 * 0.91875 = 40516.875,
    // which is truncated to 40516 rather than rounded up.
    EXPECT_EQ (down->getNumSamples(), (int) std::trunc (44100.0 / 48000.0 * 44100.0));
}

TEST (ImpulseResampling, keepLevelScalesBySourceOverTargetRate)
{
    const auto source = sine (1000.0, 44100.0, 44100);
    bool resampled = false;
    const auto plain = resampleAudioBuffer (source, false, resampled, 44100.0, 48000.0);
    const auto kept = resampleAudioBuffer (source, true, resampled, 44100.0, 48000.0);

    ASSERT_EQ (plain->getNumSamples(), kept->getNumSamples());
    // The factor is 44100 / 48000 = 0.91875. A 1 kHz sine repeats every 48 samples at 48 kHz, and
    // 97 = 2 * 48 + 1, so successive checks move through all phases of the wave instead of hitting
    // the same one.
    for (int i = 0; i < plain->getNumSamples(); i += 97)
        EXPECT_FLOAT_EQ (kept->getSample (0, i), plain->getSample (0, i) * 0.91875f);
}

TEST (ImpulseResampling, equalOrUnusableRatesGiveAnExactCopyAndReportNoResampling)
{
    juce::AudioBuffer<float> source (2, 300);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
            source.setSample (ch, i, std::sin ((float) (i * (ch + 1))) * 0.3f);

    const std::pair<double, double> rates[] = {
        {48000.0, 48000.0},
        {0.0, 48000.0},
        {44100.0, 0.0},
        {-44100.0, 48000.0},
        {std::numeric_limits<double>::quiet_NaN(), 48000.0},
        {44100.0, std::numeric_limits<double>::infinity()},
    };

    for (const auto& [from, to] : rates)
    {
        SCOPED_TRACE (juce::String (from) + " -> " + juce::String (to));
        // Starts as true, so the check fails if the function returns early without writing the
        // flag.
        bool resampled = true;
        // Level keeping is switched on deliberately: scaling by the rate ratio would silence the
        // copy for a source rate of 0 and fill it with NaN for a NaN rate. The exact comparison
        // below shows that no gain is applied.
        const auto out = resampleAudioBuffer (source, true, resampled, from, to);
        EXPECT_FALSE (resampled);
        ASSERT_EQ (out->getNumChannels(), 2);
        ASSERT_EQ (out->getNumSamples(), 300);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 300; ++i)
                EXPECT_EQ (out->getSample (ch, i), source.getSample (ch, i));
    }
}

TEST (ImpulseResampling, aUnitImpulseLandsWhereTheRateRatioPutsItOnEveryChannel)
{
    // Covers the very first samples, the neighbours 1023 and 1024, and places well inside the
    // buffer. The two-channel source uses entries 3 and 5, that is 1023 and 5000.
    const int positions[] = {0, 1, 441, 1023, 1024, 5000, 20000};
    juce::AudioBuffer<float> source (2, 30000);
    source.clear();
    source.setSample (0, positions[3], 1.0f);
    source.setSample (1, positions[5], 1.0f);

    for (int n : positions)
    {
        juce::AudioBuffer<float> single (1, 30000);
        single.clear();
        single.setSample (0, n, 1.0f);

        for (auto [from, to] :
             {std::pair{44100.0, 48000.0}, std::pair{48000.0, 44100.0}, std::pair{44100.0, 96000.0}})
        {
            bool resampled = false;
            const auto out = resampleAudioBuffer (single, false, resampled, from, to);
            // Compares magnitudes, so a negative ripple larger than the main peak would be found
            // and reported as a wrong position.
            const auto peak =
                (int) (std::max_element (out->getReadPointer (0),
                                         out->getReadPointer (0) + out->getNumSamples(),
                                         [] (float a, float b) { return std::abs (a) < std::abs (b); }) -
                       out->getReadPointer (0));
            // Position 441 should land on 480 at 48 kHz. Converting from 48000 to 44100 gives
            // 405.17, which falls between two samples, hence the tolerance of one.
            EXPECT_NEAR (peak, std::round (n * to / from), 1.0) << n << " at " << from << " -> " << to;
        }
    }

    // Channels are converted separately.
    bool resampled = false;
    const auto out = resampleAudioBuffer (source, false, resampled, 44100.0, 48000.0);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* d = out->getReadPointer (ch);
        const auto peak = std::max_element (d, d + out->getNumSamples()) - d;
        // The expected peaks are 1113 for the first channel and 5442 for the second, so mixed or
        // swapped channels would miss by thousands of samples.
        EXPECT_NEAR ((double) peak, std::round (positions[ch == 0 ? 3 : 5] * 48000.0 / 44100.0), 1.0);
    }
}

TEST (ImpulseResampling, aSineKeepsMoreThan100DecibelsOfSignalToNoiseAwayFromTheEdges)
{
    bool resampled = false;
    const auto out = resampleAudioBuffer (sine (1000.0, 44100.0, 44100), false, resampled, 44100.0, 48000.0);
    const auto reference = sine (1000.0, 48000.0, 48000);

    double signal = 0, noise = 0;
    for (int i = 4000; i < 44000; ++i)
    {
        // The difference is taken sample by sample, so a small delay or gain error counts as noise
        // just as distortion does.
        const double r = reference.getSample (0, i), e = (double) out->getSample (0, i) - r;
        signal += r * r;
        noise += e * e;
    }

    // The sums are energies, hence the factor 10. 100 dB means the noise energy is at most 1e-10
    // of the signal's, or 1e-5 in amplitude.
    EXPECT_GE (10.0 * std::log10 (signal / noise), 100.0);
}

TEST (ImpulseResampling, thePassBandIsFlatWithinATenthOfADecibelUpTo20kHz)
{
    for (double frequency : {50.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0, 19500.0, 20000.0})
    {
        bool resampled = false;
        const auto out =
            resampleAudioBuffer (sine (frequency, 44100.0, 22050), false, resampled, 44100.0, 48000.0);
        // The 22050 input samples become 24000, which leaves the range 4000 to 20000 clear of both
        // ends. The divisor must match the default amplitude of sine.
        const double gain = amplitudeAt (*out, frequency, 48000.0, 4000, 20000) / 0.5;
        // A tenth of a decibel allows the gain to stray by about 1.2 percent either way.
        EXPECT_NEAR (20.0 * std::log10 (gain), 0.0, 0.1) << frequency << " Hz";
    }
}
