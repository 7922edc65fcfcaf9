#pragma once

// Room-acoustics measurements of an impulse, written for the tests: octave bands, Schroeder's
// backward integration and the decay fitted between -5 and -25 dB, averaged over the channels.
//
// The octave filters are 8th-order Butterworth high- and low-pass pairs at the band edges, run
// over the time-reversed impulse: a filter's own ringing then falls before the decay instead of
// lengthening it, which short decays in low bands would otherwise show.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovi::test
{

/** One second-order section after the RBJ cookbook (direct form I). */
class Biquad
{
public:
    static Biquad lowPass (double frequency, double q, double sampleRate)
    {
        return make (frequency, q, sampleRate, false);
    }
    static Biquad highPass (double frequency, double q, double sampleRate)
    {
        return make (frequency, q, sampleRate, true);
    }

    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    static Biquad make (double frequency, double q, double sampleRate, bool isHighPass)
    {
        const double w = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
        const double alpha = std::sin (w) / (2.0 * q), c = std::cos (w), a0 = 1.0 + alpha;
        Biquad f;
        f.b1 = (isHighPass ? -(1.0 + c) : 1.0 - c) / a0;
        f.b0 = f.b2 = (isHighPass ? (1.0 + c) : (1.0 - c)) / 2.0 / a0;
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

/** The octave band around centre (edges centre / sqrt 2 and centre * sqrt 2) of a channel. */
inline std::vector<double> octaveBand (const float* samples, int numSamples, double centre, double sampleRate)
{
    // The Q values of an 8th-order Butterworth filter as four sections.
    const double qs[] = {0.50979558, 0.60134489, 0.89997622, 2.56291545};
    std::vector<Biquad> sections;

    for (auto q : qs)
    {
        sections.push_back (Biquad::highPass (centre / std::sqrt (2.0), q, sampleRate));
        sections.push_back (Biquad::lowPass (centre * std::sqrt (2.0), q, sampleRate));
    }

    std::vector<double> band ((size_t) numSamples);

    for (int i = numSamples; i-- > 0;)
    {
        double x = samples[i];

        for (auto& section : sections)
            x = section.process (x);

        band[(size_t) i] = x;
    }

    return band;
}

/** Schroeder's energy decay curve in dB (0 at the start). */
inline std::vector<double> schroederDecay (const std::vector<double>& samples)
{
    std::vector<double> curve (samples.size());
    double remaining = 0.0;

    for (size_t i = samples.size(); i-- > 0;)
    {
        remaining += samples[i] * samples[i];
        curve[i] = remaining;
    }

    const double total = curve.empty() ? 0.0 : curve.front();

    for (auto& value : curve)
        value = 10.0 * std::log10 (std::max (value, 1.0e-300) / total);

    return curve;
}

/** T60 from the straight line fitted to the decay curve between -5 and -25 dB (T20 x 3). */
inline double reverberationTime (const std::vector<double>& curve, double sampleRate)
{
    double n = 0.0, sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0;

    for (size_t i = 0; i < curve.size(); ++i)
    {
        if (curve[i] > -5.0 || curve[i] < -25.0)
            continue;

        const double x = (double) i / sampleRate;
        n += 1.0;
        sumX += x;
        sumY += curve[i];
        sumXX += x * x;
        sumXY += x * curve[i];
    }

    const double slope = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
    return -60.0 / slope;
}

/** T60 per octave band of the decay averaged over the channels (the energy decay curves of all
    source and microphone pairs summed, as a measurement averages positions). */
inline std::vector<double> bandReverberationTimes (const juce::AudioBuffer<float>& impulse,
                                                   const std::vector<double>& centres, double sampleRate)
{
    std::vector<std::vector<double>> energies (centres.size(),
                                               std::vector<double> ((size_t) impulse.getNumSamples()));

    for (int c = 0; c < impulse.getNumChannels(); ++c)
    {
        for (size_t b = 0; b < centres.size(); ++b)
        {
            const auto band =
                octaveBand (impulse.getReadPointer (c), impulse.getNumSamples(), centres[b], sampleRate);

            for (size_t i = 0; i < band.size(); ++i)
                energies[b][i] += band[i] * band[i];
        }
    }

    std::vector<double> times;

    for (auto& energy : energies)
    {
        // schroederDecay squares its input: give it the square roots of the summed energies.
        for (auto& e : energy)
            e = std::sqrt (e);

        times.push_back (reverberationTime (schroederDecay (energy), sampleRate));
    }

    return times;
}

/** Pearson's correlation of two channels over [start, end). */
inline double correlation (const juce::AudioBuffer<float>& impulse, int a, int b, int start, int end)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;

    for (int i = start; i < end; ++i)
    {
        const double x = impulse.getSample (a, i), y = impulse.getSample (b, i);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }

    return ab / std::sqrt (aa * bb);
}

} // namespace tovi::test
