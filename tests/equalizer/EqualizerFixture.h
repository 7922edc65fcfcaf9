#pragma once

#include "equalizer/EqualizerCore.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/EqualizerCoreFilterIIRKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace equalizer_test
{

using VantLib::Equalizer::Core;
using Band = Core::Filter;

/** The processor side of a core: its callback lock and oversampling factor. */
class TestOwner : public Core::Owner
{
public:
    const juce::CriticalSection& getCallbackLock() const override { return callbackLock; }
    int getOversamplingFactor() const override { return factor; }

    juce::CriticalSection callbackLock;
    int factor = 1;
};

/** A core of eight bands, all off, prepared as asked. */
struct EqualizerFixture
{
    explicit EqualizerFixture (double rate = 48000.0, int blockSizeToUse = 512, int channels = 2)
        : sampleRate (rate)
        , blockSize (blockSizeToUse)
        , numChannels (channels)
    {
        core.prepare (blockSize, numChannels, sampleRate);
    }

    Band& band (int index) { return core.getBand (index); }

    /** Runs the core over the buffer in blocks of blockSize (the last one shorter). */
    void process (juce::AudioBuffer<float>& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, buffer.getNumSamples() - start);
            VantLib::AudioView block (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(),
                                      (size_t) start, (size_t) n);
            core.processBlock (numChannels, block);
        }
    }

    /** Processes blocks of silence. */
    void processSilence (int numBlocks)
    {
        juce::AudioBuffer<float> buffer (numChannels, blockSize);

        for (int i = 0; i < numBlocks; ++i)
        {
            buffer.clear();
            process (buffer);
        }
    }

    /** A band of the given type at a frequency; gain in dB, Q as a double. The type comes last,
        so that the band's kernel starts at these values instead of gliding to them. */
    void setBand (int index, int type, double frequency, double gain = 0.0, double q = 0.7)
    {
        auto& b = band (index);
        b.setFrequency (frequency);
        b.setGain (gain);
        b.setQ (q);
        b.setType (type);
    }

    /** Layout 5 set by hand: a low shelf, three bells and a high shelf, all at 0 dB. */
    void setLayoutFive()
    {
        setBand (0, 6, 70.0);
        setBand (1, 10, 250.0);
        setBand (2, 10, 800.0);
        setBand (3, 10, 3000.0);
        setBand (4, 7, 10000.0);
    }

    TestOwner owner;
    Core core{owner, 8, 10, nullptr};
    double sampleRate;
    int blockSize;
    int numChannels;
};

//==============================================================================
/** Second-order section in direct form I, coefficients divided by a0, run in double precision. */
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    std::complex<double> response (double frequency, double rate) const
    {
        const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / rate);
        const auto z2 = z1 * z1;
        return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
    }

    double magnitudeDb (double frequency, double rate) const
    {
        return 20.0 * std::log10 (std::abs (response (frequency, rate)));
    }

    /** Filters the samples from a zero state. */
    std::vector<double> filter (const std::vector<double>& x) const
    {
        std::vector<double> y (x.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        for (size_t n = 0; n < x.size(); ++n)
        {
            y[n] = b0 * x[n] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x[n];
            y2 = y1;
            y1 = y[n];
        }

        return y;
    }

    static Biquad fromCookbook (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }

    /** The cookbook peaking equaliser. */
    static Biquad peaking (double frequency, double gainDb, double q, double rate)
    {
        const double a = std::pow (10.0, gainDb / 40.0);
        const double w0 = 2.0 * juce::MathConstants<double>::pi * frequency / rate;
        const double alpha = std::sin (w0) / (2.0 * q);
        return fromCookbook (1 + alpha * a, -2 * std::cos (w0), 1 - alpha * a, 1 + alpha / a,
                             -2 * std::cos (w0), 1 - alpha / a);
    }
};

/** Deterministic noise in -amplitude..amplitude. */
inline std::vector<double> noise (int numSamples, int seed, double amplitude = 0.5)
{
    juce::Random random (seed);
    std::vector<double> x ((size_t) numSamples);

    for (auto& sample : x)
        sample = amplitude * (2.0 * random.nextDouble() - 1.0);

    return x;
}

/** The signal rounded to float, as the audio path carries it. */
inline std::vector<double> asFloat (std::vector<double> x)
{
    for (auto& sample : x)
        sample = (double) (float) sample;

    return x;
}

inline void copyToChannel (juce::AudioBuffer<float>& buffer, int channel, const std::vector<double>& x)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (channel, i, (float) x[(size_t) i]);
}

inline std::vector<double> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    std::vector<double> x ((size_t) buffer.getNumSamples());

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        x[(size_t) i] = buffer.getSample (channel, i);

    return x;
}

/** The largest difference between two signals from a start sample on. */
inline double maxDifference (const std::vector<double>& a, const std::vector<double>& b, size_t start = 0)
{
    double worst = 0;

    for (size_t i = start; i < std::min (a.size(), b.size()); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));

    return worst;
}

/** Runs the body on a thread of its own, as a host's audio thread: on the test's message thread
    the bands would realise every change themselves. */
inline void onAnAudioThread (const std::function<void()>& body)
{
    std::thread audio (body);
    audio.join();
}

/** Waits until a change made on an audio thread has been realised by the core's "ThreadStarter":
    its kernel is queued, or its glide has started. */
inline bool waitForUpdate (Band& band, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (band.isUpdateDeferred())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

/** Waits until the shared deletion queue of band kernels has deleted everything it was given. */
inline bool waitForDeletions (Band& band, int timeoutMs = 5000)
{
    auto& queue = band.getKernelProcessor().getDeletionQueue();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (queue.getNumReady() > 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

} // namespace equalizer_test
