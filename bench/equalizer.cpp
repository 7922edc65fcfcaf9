// Costs of the equaliser on the audio thread at 48 kHz, stereo, 512-sample blocks, as CPU seconds
// of the measuring thread per second of audio (clock_gettime with CLOCK_THREAD_CPUTIME_ID):
// - the default five bands (low shelf, three bells, high shelf) steady;
// - the same five bands gliding all the time (every band gets a new frequency every block);
// - one Butterworth band stop (type 17) of order 18 gliding all the time.
// Setters run on the audio thread, as host automation does.

#include "equalizer/EqualizerCore.h"
#include "equalizer/EqualizerCoreFilter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

class Owner : public VantLib::Equalizer::Core::Owner
{
public:
    const juce::CriticalSection& getCallbackLock() const override { return lock; }
    int getOversamplingFactor() const override { return 1; }

    juce::CriticalSection lock;
};

struct Band
{
    int type, order;
    double frequency;
};

const Band layoutFive[] = {{6, 1, 70.0}, {10, 1, 250.0}, {10, 1, 800.0}, {10, 1, 3000.0}, {7, 1, 10000.0}};
const Band bandStop[] = {{17, 18, 1000.0}};

template <size_t N>
void run (benchmark::State& state, const Band (&bands)[N], bool glide)
{
    Owner owner;
    VantLib::Equalizer::Core core (owner, 8, 0, nullptr);
    core.prepare (blockSize, 2, sampleRate);

    for (size_t b = 0; b < N; ++b)
    {
        auto& band = core.getBand ((int) b);
        band.setFrequency (bands[b].frequency);
        band.setOrder (bands[b].order);
        band.setGain (3.0);
        band.setQ (0.7);
        band.setType (bands[b].type);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (3);
    const auto fill = [&]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
    };

    fill();
    core.processBlock (2, VantLib::AudioView (buffer));
    double cpu = 0.0;
    int iteration = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        fill();
        state.ResumeTiming();

        const double start = BenchSupport::cpuSeconds();

        if (glide)
            for (size_t b = 0; b < N; ++b)
                core.getBand ((int) b).setFrequency (bands[b].frequency * (iteration % 2 == 0 ? 1.25 : 0.8));

        core.processBlock (2, VantLib::AudioView (buffer));
        cpu += BenchSupport::cpuSeconds() - start;
        ++iteration;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["cpu_s_per_audio_s"] = cpu / ((double) state.iterations() * blockSize / sampleRate);
}

void layoutFiveSteady (benchmark::State& state)
{
    run (state, layoutFive, false);
}
void layoutFiveGliding (benchmark::State& state)
{
    run (state, layoutFive, true);
}
void bandStopOrder18Gliding (benchmark::State& state)
{
    run (state, bandStop, true);
}
} // namespace

BENCHMARK (layoutFiveSteady)->Unit (benchmark::kMicrosecond);
BENCHMARK (layoutFiveGliding)->Unit (benchmark::kMicrosecond);
BENCHMARK (bandStopOrder18Gliding)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
