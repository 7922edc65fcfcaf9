#include "content_library/BandSynthesiser.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace ContentLibrary
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double lowestCentre = 125.0;

/** Pulses per second of the grainy texture. */
constexpr double velvetDensity = 1800.0;

/** Samples of silence after an impulse while it is band-limited. */
constexpr int bandLimitMargin = 16384;

/** The last stretch of every impulse fades out, so that it never ends in a step. */
constexpr double endFadeSeconds = 0.02;

/** Half the length of the filter that places an arrival: 64 samples (1.3 ms) on either side. */
constexpr int arrivalHalfLength = 64;

/** The gain of an arrival at a frequency: its band gains joined by straight lines over the
    octaves between the band centres (62.5 Hz to 16 kHz), flat beyond them. Smooth in frequency,
    so that the filter made from it is short. */
double gainAt (const SynthesisBands& gains, double frequency)
{
    const double octave = std::log2 (std::max (frequency, 1.0) / 62.5);
    const double position = std::clamp (octave, 0.0, (double) (numSynthesisBands - 1));
    const auto below = std::min ((int) position, numSynthesisBands - 2);
    const double fraction = position - below;
    return gains[(size_t) below] * (1.0 - fraction) + gains[(size_t) below + 1] * fraction;
}

/** Adds an arrival (the direct sound or a reflection) at a fractional sample position: a short
    linear-phase filter with the arrival's gain per frequency, designed by frequency sampling
    (2 * arrivalHalfLength points) and Blackman-windowed. */
void addArrival (std::vector<float>& samples, double position, const SynthesisBands& gains)
{
    constexpr int points = 2 * arrivalHalfLength;
    std::array<double, points / 2 + 1> magnitudes{};

    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = gainAt (gains, (double) k * sampleRate / points);

    const int centre = (int) std::floor (position);

    for (int i = centre - arrivalHalfLength + 1; i <= centre + arrivalHalfLength; ++i)
    {
        if (i < 0 || i >= (int) samples.size())
            continue;

        const double x = i - position;
        const double angle = 2.0 * pi * x / points;

        // The cosines of the harmonics by recurrence: cos ((k + 1) a) = 2 cos a cos (k a) - cos ((k - 1) a).
        double previous = 1.0, current = std::cos (angle), sum = magnitudes[0];
        const double twiceCosine = 2.0 * current;

        for (size_t k = 1; k < magnitudes.size() - 1; ++k)
        {
            sum += 2.0 * magnitudes[k] * current;
            const double next = twiceCosine * current - previous;
            previous = current;
            current = next;
        }

        sum += magnitudes.back() * current;

        const double w = x / arrivalHalfLength;
        const double window =
            std::abs (w) >= 1.0 ? 0.0 : 0.42 + 0.5 * std::cos (pi * w) + 0.08 * std::cos (2.0 * pi * w);
        samples[(size_t) i] += (float) (sum / points * window);
    }
}

/** Unit-power noise, the same for the same seed on every machine (the engine's output sequence
    is fixed by the C++ standard; the conversions here are our own). */
std::vector<float> makeNoise (int numSamples, Texture texture, std::uint64_t seed)
{
    std::mt19937_64 engine (seed);
    const auto uniform = [&engine] { return (double) (engine() >> 11) * (1.0 / 9007199254740992.0); };
    std::vector<float> noise ((size_t) numSamples, 0.0f);

    if (texture == Texture::grainy)
    {
        // Velvet noise: one pulse of random sign at a random place in every grid period.
        const double period = sampleRate / velvetDensity;
        const float height = (float) std::sqrt (period);

        for (double start = 0.0; start < numSamples; start += period)
        {
            const auto at = (int) (start + uniform() * period);
            const float sign = uniform() < 0.5 ? -1.0f : 1.0f;

            if (at < numSamples)
                noise[(size_t) at] = sign * height;
        }

        return noise;
    }

    for (int i = 0; i < numSamples; i += 2)
    {
        // Box-Muller: two Gaussian values from two uniform ones.
        const double radius = std::sqrt (-2.0 * std::log (1.0 - uniform()));
        const double angle = 2.0 * pi * uniform();
        noise[(size_t) i] = (float) (radius * std::cos (angle));

        if (i + 1 < numSamples)
            noise[(size_t) i + 1] = (float) (radius * std::sin (angle));
    }

    return noise;
}

/** The tail envelope of one band: 0 before the start, a linear rise, then the decay. */
struct TailEnvelope
{
    TailEnvelope (double t60, double startSeconds, double riseSeconds)
        : start ((int) std::ceil (startSeconds * sampleRate))
        , rise (std::max (1, (int) std::round (riseSeconds * sampleRate)))
        , decayPerSample (std::exp (-3.0 * std::log (10.0) / (std::max (t60, 0.001) * sampleRate)))
    {
    }

    template <typename Visit>
    void forEach (int numSamples, Visit&& visit) const
    {
        double level = 1.0;

        for (int i = std::max (0, start); i < numSamples; ++i)
        {
            const int k = i - start;
            visit (i, level * (k < rise ? (double) (k + 1) / rise : 1.0));
            level *= decayPerSample;
        }
    }

    double energy (int numSamples) const
    {
        double sum = 0.0;
        forEach (numSamples, [&sum] (int, double value) { sum += value * value; });
        return sum;
    }

    const int start, rise;
    const double decayPerSample;
};

/** Evens out the slow swings of a band's noise power, keeping its mean: power averaged over
    four periods of the band's width is made constant. Gaussian noise in a narrow band swells
    and fades at the rate of its bandwidth, and a short decay in a low band would otherwise
    decay as much by chance as by design. The gain changes at a quarter of the bandwidth, so
    the noise stays in its band. The signal is one period of a periodic noise: the average
    wraps round. */
void levelOut (float* samples, int numSamples, double bandwidth)
{
    const int window =
        std::clamp ((int) std::round (4.0 / std::max (bandwidth, 88.0) * sampleRate), 1, numSamples);
    std::vector<double> power ((size_t) numSamples);
    double sum = 0.0, total = 0.0;

    for (int i = 0; i < numSamples; ++i)
        total += (double) samples[i] * samples[i];

    for (int i = 0; i < window; ++i)
        sum += (double) samples[i] * samples[i];

    // power[i]: the mean over the window centred on sample i.
    for (int i = 0; i < numSamples; ++i)
    {
        const int centre = (i + window / 2) % numSamples;
        power[(size_t) centre] = sum / window;
        const int leaving = i, entering = (i + window) % numSamples;
        sum += (double) samples[entering] * samples[entering] - (double) samples[leaving] * samples[leaving];
    }

    const double mean = total / numSamples;

    for (int i = 0; i < numSamples; ++i)
        samples[i] = (float) (samples[i] * std::sqrt (mean / std::max (power[(size_t) i], mean * 1.0e-6)));
}

int binOf (double frequency, int fftSize)
{
    return std::min (fftSize / 2 + 1, (int) std::ceil (frequency * fftSize / sampleRate));
}

void fadeOutEnd (std::vector<float>& samples)
{
    const int length = std::min ((int) samples.size(), (int) (endFadeSeconds * sampleRate));
    const int first = (int) samples.size() - length;

    for (int i = 0; i < length; ++i)
        samples[(size_t) (first + i)] *= (float) (0.5 + 0.5 * std::cos (pi * (i + 1) / length));
}
} // namespace

//==============================================================================
double getSynthesisBandLow (int band)
{
    return band == 0 ? 0.0 : lowestCentre * std::pow (2.0, band - 1) / std::sqrt (2.0);
}

double getSynthesisBandHigh (int band)
{
    return band == numSynthesisBands - 1 ? sampleRate / 2.0
                                         : lowestCentre * std::pow (2.0, band) / std::sqrt (2.0);
}

SynthesisBands extendBands (const Bands& bands)
{
    return {bands[0], bands[0], bands[1], bands[2], bands[3], bands[4], bands[5], bands[5], bands[5]};
}

SynthesisBands getSynthesisAirAttenuation()
{
    auto air = extendBands (airAttenuation);
    air[7] = 0.0242;
    air[8] = 0.0863;
    return air;
}

//==============================================================================
RealFft& BandSynthesiser::getFft (int size)
{
    auto& fft = ffts[size];

    if (fft == nullptr)
        fft = std::make_unique<RealFft> (size);

    return *fft;
}

std::vector<float> BandSynthesiser::render (const ChannelPlan& plan)
{
    const int n = plan.numSamples;
    auto& fft = getFft (RealFft::sizeFor (n));
    const int size = fft.getSize();
    std::vector<float> samples ((size_t) n, 0.0f);

    // The tail: stationary noise cut into the bands, each then shaped by its envelope. Cutting
    // before shaping keeps every band's decay exact: the cut spreads nothing in time.
    const auto noise = makeNoise (size, plan.texture, plan.seed);
    std::copy (noise.begin(), noise.end(), fft.getSignal());
    fft.forward();
    const std::vector<std::complex<float>> spectrum (fft.getSpectrum(), fft.getSpectrum() + fft.getNumBins());

    for (int band = 0; band < numSynthesisBands; ++band)
    {
        if (plan.tailEnergy[(size_t) band] <= 0.0)
            continue;

        const int first = binOf (getSynthesisBandLow (band), size);
        const int last =
            band == numSynthesisBands - 1 ? fft.getNumBins() : binOf (getSynthesisBandHigh (band), size);
        auto* bins = fft.getSpectrum();
        std::fill (bins, bins + fft.getNumBins(), std::complex<float>());
        std::copy (spectrum.begin() + first, spectrum.begin() + last, bins + first);
        fft.inverse();

        const TailEnvelope envelope (plan.tailDecay[(size_t) band], plan.tailStart[(size_t) band],
                                     plan.tailRiseSeconds);
        const double envelopeEnergy = envelope.energy (n);
        const double gain =
            envelopeEnergy > 0.0 ? std::sqrt (plan.tailEnergy[(size_t) band] / envelopeEnergy) : 0.0;
        float* bandNoise = fft.getSignal();
        levelOut (bandNoise, size, getSynthesisBandHigh (band) - getSynthesisBandLow (band));

        envelope.forEach (n, [&] (int i, double value)
                          { samples[(size_t) i] += (float) (gain * value) * bandNoise[i]; });
    }

    for (const auto& arrival : plan.arrivals)
        addArrival (samples, arrival.seconds * sampleRate, arrival.gains);

    if (plan.lowCutHz > 0.0 || plan.highCutHz > 0.0)
    {
        // With room after the end, so that the band limit's ringing does not wrap round.
        auto& limiter = getFft (RealFft::sizeFor (n + bandLimitMargin));
        std::fill (limiter.getSignal(), limiter.getSignal() + limiter.getSize(), 0.0f);
        std::copy (samples.begin(), samples.end(), limiter.getSignal());
        limiter.forward();
        applyBandLimit (limiter.getSpectrum(), limiter.getNumBins(), limiter.getSize(), plan.lowCutHz,
                        plan.highCutHz);
        limiter.inverse();
        std::copy (limiter.getSignal(), limiter.getSignal() + n, samples.begin());
    }

    fadeOutEnd (samples);
    return samples;
}

std::vector<float>
BandSynthesiser::renderResponse (int numSamples, int fftSize,
                                 const std::function<std::complex<double> (double)>& response,
                                 double lowCutHz, double highCutHz)
{
    auto& fft = getFft (fftSize);
    auto* bins = fft.getSpectrum();

    for (int k = 0; k < fft.getNumBins(); ++k)
    {
        const auto value = response (k * sampleRate / fftSize);
        bins[k] = {(float) value.real(), (float) value.imag()};
    }

    // A real signal has real values at 0 Hz and at half the rate.
    bins[0] = {bins[0].real(), 0.0f};
    bins[fft.getNumBins() - 1] = {bins[fft.getNumBins() - 1].real(), 0.0f};

    applyBandLimit (bins, fft.getNumBins(), fftSize, lowCutHz, highCutHz);
    fft.inverse();

    std::vector<float> samples (fft.getSignal(), fft.getSignal() + std::min (numSamples, fftSize));
    fadeOutEnd (samples);
    return samples;
}

void BandSynthesiser::applyBandLimit (std::complex<float>* bins, int numBins, int fftSize, double lowCutHz,
                                      double highCutHz)
{
    // Half-octave raised-cosine slopes below the low cut and above the high cut.
    const auto slope = [] (double octavesInside)
    { return 0.5 - 0.5 * std::cos (pi * std::clamp (octavesInside * 2.0, 0.0, 1.0)); };

    for (int k = 0; k < numBins; ++k)
    {
        const double frequency = k * sampleRate / fftSize;
        double gain = 1.0;

        if (lowCutHz > 0.0)
            gain *= frequency <= 0.0 ? 0.0 : slope (std::log2 (frequency / lowCutHz) + 0.5);

        if (highCutHz > 0.0)
            gain *= frequency <= 0.0 ? 1.0 : slope (std::log2 (highCutHz / frequency) + 0.5);

        bins[k] *= (float) gain;
    }
}

} // namespace ContentLibrary
