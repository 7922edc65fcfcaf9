/*
 * Pushes audio through a plug-in block by block on the calling thread and builds a repeatable
 * signal to feed it. In render, a single sample position ties everything together: it selects the
 * input to copy, drives the transport the plug-in sees, and says where the result lands in the
 * output. The play head is installed before preparing and removed before returning. Random choices
 * come from seeded generators, so the order of the draws is part of the result.
 */
#include "host/Renderer.h"

#include <cmath>
#include <ctime>
#include <random>

namespace ToviHost
{
namespace
{
/** A transport that plays from sample 0 at a fixed tempo in 4/4. */
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    TransportPlayHead (double rate, double tempo)
        : sampleRate (rate)
        , bpm (tempo)
    {
    }

    // Everything follows from the sample position. At 48000 Hz and 120 bpm, position 120000 is 2.5
    // seconds and 5 quarter notes, and the last bar started at floor (5 / 4) * 4 = 4.
    juce::Optional<PositionInfo> getPosition() const override
    {
        const double seconds = (double) position / sampleRate;
        const double quarterNotes = seconds * bpm / 60.0;

        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature{4, 4});
        info.setTimeInSamples (position);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (quarterNotes);
        info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / 4.0) * 4.0);
        info.setIsPlaying (true);
        return info;
    }

    // In samples; render sets it before each processBlock call, so it stays put for the length of
    // a block.
    juce::int64 position = 0;

private:
    const double sampleRate, bpm;
};

// Counts the calling thread only: work that a plug-in hands to threads of its own is not included.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** A plucked string (Karplus-Strong) added into one channel at a gain. */
void addPluck (float* samples, int numSamples, int start, double frequency, float gain, std::mt19937& random,
               double sampleRate)
{
    // The delay line's length sets the pitch: 110 Hz at 48000 Hz gives 436 samples. At least 2
    // keeps the line from being empty at very high frequencies.
    const int period = juce::jmax (2, (int) std::round (sampleRate / frequency));
    std::vector<float> line ((size_t) period);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (auto& x : line)
        x = noise (random);

    float previous = 0.0f;

    for (int i = start, k = 0; i < numSamples; ++i, k = (k + 1) % period)
    {
        const float current = line[(size_t) k];
        samples[i] += gain * current;
        // Each pass averages neighbouring samples and loses a little level, so high harmonics die
        // away before low ones.
        line[(size_t) k] = 0.996f * 0.5f * (current + previous);
        previous = current;
    }
}
} // namespace

juce::String RenderStatistics::describe() const
{
    const double cpuPerSecond = audioSeconds > 0.0 ? cpuSeconds / audioSeconds : 0.0;
    return juce::String (cpuPerSecond, 4) + " CPU seconds per audio second; longest call " +
           juce::String (longestCallSeconds * 1000.0, 3) + " ms for a block of " +
           juce::String (longestCallBlockSeconds * 1000.0, 3) + " ms";
}

juce::AudioBuffer<float> render (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input,
                                 const RenderSettings& settings, RenderStatistics& statistics)
{
    TransportPlayHead playHead (settings.sampleRate, settings.bpm);
    // The mode and the play head are set before prepareToPlay, so that the plug-in can already
    // take them into account there.
    plugin.setNonRealtime (! settings.realtime);
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (settings.sampleRate, settings.blockSize);

    const int numInputs = plugin.getTotalNumInputChannels();
    const int numOutputs = plugin.getTotalNumOutputChannels();
    const int inputLength = input.getNumSamples();
    const int total = inputLength + (int) std::lround (settings.tailSeconds * settings.sampleRate);

    juce::AudioBuffer<float> output (numOutputs, total);
    output.clear();
    // processBlock works in place, so the buffer needs room for whichever is larger, the inputs or
    // the outputs.
    juce::AudioBuffer<float> block (juce::jmax (1, numInputs, numOutputs), settings.blockSize);
    juce::MidiBuffer midi;

    std::mt19937 random (settings.seed);
    std::uniform_int_distribution<int> blockSizes (1, settings.blockSize);
    statistics = {};

    const int window = (int) std::lround (RenderSettings::tailWindowSeconds * settings.sampleRate);
    // A floor of 60 dB gives a gain of 0.001. The -1000 replaces JUCE's default limit of -100 dB,
    // below which the gain would become 0.
    const auto floorGain = juce::Decibels::decibelsToGain (-settings.tailFloorDecibels, -1000.0);
    float peak = 0.0f;
    int rendered = total;

    for (int position = 0; position < total;)
    {
        const int n =
            juce::jmin (settings.randomBlocks ? blockSizes (random) : settings.blockSize, total - position);
        // The buffer was allocated at the full block size, so shrinking and growing it here reuses
        // that memory. Clearing it then removes the previous block's output.
        block.setSize (block.getNumChannels(), n, false, false, true);
        block.clear();

        // With 1000 input samples and blocks of 512, this is 512, then 488, then 0 for the tail.
        const int fromInput = juce::jlimit (0, n, inputLength - position);

        for (int c = 0; c < numInputs && input.getNumChannels() > 0 && fromInput > 0; ++c)
            block.copyFrom (c, 0, input, juce::jmin (c, input.getNumChannels() - 1), position, fromInput);

        playHead.position = position;
        const auto cpuBefore = threadCpuSeconds();
        // The wall clock is read inside the CPU clock readings, so it times little besides the
        // call itself.
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();

        plugin.processBlock (block, midi);

        const auto callSeconds = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 0.001;
        statistics.cpuSeconds += threadCpuSeconds() - cpuBefore;
        // Drops events the plug-in may have put out, which would otherwise go back into it with
        // the next block.
        midi.clear();

        if (callSeconds > statistics.longestCallSeconds)
        {
            statistics.longestCallSeconds = callSeconds;
            statistics.longestCallBlockSeconds = n / settings.sampleRate;
        }

        for (int c = 0; c < numOutputs; ++c)
            output.copyFrom (c, position, block, c, 0, n);

        peak = juce::jmax (peak, output.getMagnitude (position, n));
        position += n;

        // The tail is measured, from the output itself: it ends once it has died away.
        if (settings.tailFloorDecibels > 0.0 && position - window >= inputLength &&
            output.getMagnitude (position - window, window) <= peak * floorGain)
        {
            // The measured window must lie wholly after the input: with 48000 input samples at
            // 48000 Hz, the earliest end is 52800. An output silent throughout has a peak of 0 and
            // also meets the test.
            rendered = position;
            break;
        }
    }

    // Cuts off the part that was never rendered and keeps the samples before it.
    output.setSize (numOutputs, rendered, true);
    statistics.audioSeconds = rendered / settings.sampleRate;
    plugin.releaseResources();
    // The play head is a local object, so the plug-in must not keep its address after the return.
    plugin.setPlayHead (nullptr);
    return output;
}

juce::AudioBuffer<float> makeTestSignal (double sampleRate, int numChannels, juce::uint32 seed,
                                         double activeSeconds, double silenceSeconds)
{
    const int active = (int) std::lround (activeSeconds * sampleRate);
    const int total = active + (int) std::lround (silenceSeconds * sampleRate);
    juce::AudioBuffer<float> signal (juce::jmax (1, numChannels), total);
    signal.clear();

    std::mt19937 random (seed);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    // Equal-power panning: a position of 0.5 gives both sides about 0.707, and 0 gives even
    // channels 1 and odd ones 0. Mono takes the full level.
    const auto pan = [&] (int channel, double position)
    {
        if (signal.getNumChannels() == 1)
            return 1.0f;

        const double angle = position * juce::MathConstants<double>::halfPi;
        return (float) (channel % 2 == 0 ? std::cos (angle) : std::sin (angle));
    };

    for (int note = 0; note < 8; ++note)
    {
        // Notes start within the first three quarters, before the fade begins.
        const int start = (int) (unit (random) * juce::jmax (1, active - active / 4));
        // Picks one of 36 semitone steps upwards from 110 Hz: a draw of 0.5 gives step 18, about
        // 311 Hz.
        const double frequency = 110.0 * std::pow (2.0, std::floor (unit (random) * 36.0) / 12.0);
        const double position = unit (random);
        std::mt19937 pluckRandom (random());

        for (int c = 0; c < signal.getNumChannels(); ++c)
        {
            // addPluck advances the generator it is given. A fresh copy for each channel gives all
            // channels the same noise, so they differ in gain alone.
            std::mt19937 channelRandom = pluckRandom;
            addPluck (signal.getWritePointer (c), active, start, frequency, 0.4f * pan (c, position),
                      channelRandom, sampleRate);
        }
    }

    for (int click = 0; click < 6; ++click)
    {
        const int at = (int) (unit (random) * juce::jmax (1, active - 1));
        const double position = unit (random);

        for (int c = 0; c < signal.getNumChannels(); ++c)
            signal.addSample (c, at, 0.9f * pan (c, position));
    }

    // The strings would still ring at the end: they fade out (raised cosine) instead of stopping
    // dead, which would be heard as a click.
    const int fadeLength = active / 4;

    for (int i = 0; i < fadeLength; ++i)
    {
        // Using i + 1 brings the last sample to exactly the end of the curve: a fade of 4 samples
        // has gains of about 0.85, 0.5, 0.15 and 0.
        const auto gain =
            (float) (0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * (i + 1) / fadeLength)));

        for (int c = 0; c < signal.getNumChannels(); ++c)
            signal.setSample (c, active - fadeLength + i,
                              gain * signal.getSample (c, active - fadeLength + i));
    }

    return signal;
}

} // namespace ToviHost
