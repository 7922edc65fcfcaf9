// The impulse display's two costs on the message and render threads, in a Release build:
// - "thumbnail": reducing an edited impulse of 4 s x 4 channels at 48 kHz to (min, max) pairs, at
//   the coarsest resolution (256 samples a pair) and the finest (4), the kernel build excluded;
//   the budget is 10 ms;
// - "paint": drawing a thumbnail of 8 channels into a 1000 x 300 software image, all channels in
//   lanes, linear and in dB; the budget is 5 ms.
// Each reports its CPU time per call (clock_gettime with CLOCK_THREAD_CPUTIME_ID) as "cpu_ms".

#include "gui/impulse/AudioThumbnailVant.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double benchSampleRate = 48000.0;

/** Seeded noise decaying by 60 dB a second. */
juce::AudioBuffer<float> makeImpulse (int numChannels, double seconds)
{
    const int numSamples = (int) (seconds * benchSampleRate);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (59);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i,
                              (2.0f * random.nextFloat() - 1.0f) *
                                  std::pow (10.0f, -3.0f * (float) i / (float) benchSampleRate));

    return buffer;
}

void reportCpuMilliseconds (benchmark::State& state, double cpuSeconds)
{
    state.counters["cpu_ms"] = 1000.0 * cpuSeconds / (double) state.iterations();
}

void thumbnail (benchmark::State& state)
{
    const auto impulse = makeImpulse (4, 4.0);
    const int samplesPerPoint = (int) state.range (0);
    double cpu = 0.0;

    for (auto _ : state)
    {
        const double start = BenchSupport::cpuSeconds();
        const VantLib::AudioThumbnailVant result (impulse, samplesPerPoint);
        benchmark::DoNotOptimize (result.getPeak());
        cpu += BenchSupport::cpuSeconds() - start;
    }

    reportCpuMilliseconds (state, cpu);
}

void paint (benchmark::State& state)
{
    const bool logarithmic = state.range (0) != 0;
    const VantLib::AudioThumbnailVant thumbnail (makeImpulse (8, 2.0), 256);
    juce::Image image (juce::Image::ARGB, 1000, 300, true, juce::SoftwareImageType());
    double cpu = 0.0;

    for (auto _ : state)
    {
        const double start = BenchSupport::cpuSeconds();
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::darkblue);
            thumbnail.drawChannels (g, 1000, 300, logarithmic, -1, 120.0f, 0.0f, 1.0f);
        }
        cpu += BenchSupport::cpuSeconds() - start;
        benchmark::ClobberMemory();
    }

    reportCpuMilliseconds (state, cpu);
}
} // namespace

BENCHMARK (thumbnail)->Arg (256)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (paint)->ArgName ("logarithmic")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
