// Costs of one stereo block up and back down through each oversampling manager, with both
// filter switches on and the product's filter values (cut-off 0.93, 64 taps per unit of factor),
// at factors 2, 4 and 8 and blocks of 64 and 512 host samples. The second generation transforms
// every call, so its cost per sample grows as the blocks shrink.

#include "oversampling/OverSamplingConfiguration.h"
#include "oversampling/OversamplingManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using VantLib::OverSamplingConfiguration;
using VantLib::OversamplingManager;

constexpr int numChannels = 2;

enum Kind
{
    gen1TimeDomain,
    gen1Partitioned,
    gen1MinimumPhase,
    gen2,
    juceEquiripple
};

void upAndDown (benchmark::State& state)
{
    const auto kind = static_cast<Kind> (state.range (0));
    const int factor = static_cast<int> (state.range (1));
    const int blockSize = static_cast<int> (state.range (2));

    const int algorithm = kind == gen2             ? OverSamplingConfiguration::GenerationV2FIR
                          : kind == juceEquiripple ? OverSamplingConfiguration::Juce
                                                   : OverSamplingConfiguration::GenerationV1;
    OverSamplingConfiguration configuration (algorithm, true, true, kind == gen1Partitioned, factor, 0.93, 64,
                                             kind == gen1MinimumPhase, 4, 0);
    std::unique_ptr<OversamplingManager<float>> manager;
    OversamplingManager<float>::create (manager, configuration);
    manager->factor = factor;
    manager->bandlimitFilterSize = 64;
    manager->cutOffNyquist = 0.93;
    manager->useMinimumPhase = kind == gen1MinimumPhase;
    manager->minimumPhaseOrder = 4;
    manager->prepare (numChannels, blockSize, 48000.0);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, static_cast<float> (((i * 7919 + c * 131) % 2001) - 1000) * 0.0005f);

    for (auto _ : state)
    {
        auto raised = manager->processUp (buffer, numChannels, blockSize);
        benchmark::DoNotOptimize (raised.getChannelPointer (0));
        manager->processDown (buffer, numChannels, blockSize);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel (manager->getName().toStdString() + (kind == gen1Partitioned    ? " partitioned"
                                                        : kind == gen1MinimumPhase ? " minimum phase"
                                                                                   : ""));
}

void allCases (benchmark::internal::Benchmark* benchmark)
{
    for (int kind : {gen1TimeDomain, gen1Partitioned, gen1MinimumPhase, gen2, juceEquiripple})
        for (int factor : {2, 4, 8})
            for (int blockSize : {64, 512})
                benchmark->Args ({kind, factor, blockSize});
}
} // namespace

BENCHMARK (upAndDown)->Apply (allCases)->ArgNames ({"kind", "factor", "block"});

BENCHMARK_MAIN();
