// Costs of a kernel's modulation on the audio thread, per 512-sample block at 48 kHz, each also
// as a share of real time: the random modulation of two channels with eight stages (the costliest
// stereo setting), with and without its amplitude wander, and the tremolo in its plain and
// smoothed, logarithmic forms. Two more runs compare a feedback tail dying out in silence after a
// loud burst with the same feedback fed by noise: without flushing, the silent tail would turn
// denormal and cost many times more.

#include "modulation/RandomModulation.h"
#include "modulation/TremoloDsp.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;

juce::AudioBuffer<float> makeNoise (int numSamples, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (7);

    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < numSamples; ++k)
            buffer.setSample (c, k, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

void reportRealTimeShare (benchmark::State& state)
{
    // CPU seconds per second of audio, in percent.
    state.counters["% real time"] =
        benchmark::Counter ((double) state.iterations() * blockSize / sampleRate * 0.01,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Times the processor on a fresh copy of the input every block. */
template <typename Processor>
void runBlocks (benchmark::State& state, const juce::AudioBuffer<float>& input, Processor& processor)
{
    juce::AudioBuffer<float> block (numChannels, blockSize);

    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        processor.process (juce::dsp::AudioBlock<float> (block));
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportRealTimeShare (state);
}

void randomModulation (benchmark::State& state)
{
    const float amDepth = (float) state.range (0);
    VantLib::RandomModulation modulation;
    modulation.prepare (blockSize, numChannels, 0, sampleRate);
    modulation.setParameters (8.0f, 2.0f, amDepth, 0.7f, 25.0f, 50.0f, 30.0f, 500.0f, false, 9.0f, 8000.0f,
                              120.0);
    modulation.reset();

    runBlocks (state, makeNoise (blockSize, 0.5f), modulation);
}

void feedbackTail (benchmark::State& state)
{
    const bool silentAfterBurst = state.range (0) != 0;
    VantLib::RandomModulation modulation;
    modulation.prepare (blockSize, numChannels, 0, sampleRate);
    modulation.setParameters (8.0f, 2.0f, 0.0f, 0.7f, 0.0f, 95.0f, 0.0f, 1.0f, false, 9.0f, 5000.0f, 120.0);
    modulation.reset();

    auto burst = makeNoise (4800, 1.0f);
    modulation.process (juce::dsp::AudioBlock<float> (burst));

    runBlocks (state, makeNoise (blockSize, silentAfterBurst ? 0.0f : 0.5f), modulation);
}

void tremolo (benchmark::State& state)
{
    const bool smoothedLogarithmicSquare = state.range (0) != 0;
    VantLib::TremoloDsp tremoloDsp;
    tremoloDsp.prepare ({sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels});
    tremoloDsp.setParameters (
        smoothedLogarithmicSquare ? VantLib::TremoloDsp::square : VantLib::TremoloDsp::sine, 50.0f, 3.0f,
        0.0f, 180.0f, smoothedLogarithmicSquare, false, VantLib::TempoSyncTime::quarter, 1.0f);
    tremoloDsp.reset();

    runBlocks (state, makeNoise (blockSize, 0.5f), tremoloDsp);
}
} // namespace

BENCHMARK (randomModulation)->ArgName ("amDepthPercent")->Arg (0)->Arg (30);
BENCHMARK (feedbackTail)->ArgName ("silentAfterBurst")->Arg (0)->Arg (1);
BENCHMARK (tremolo)->ArgName ("smoothedLogSquare")->Arg (0)->Arg (1);

BENCHMARK_MAIN();
