// What the equaliser's curve display costs: updateCurves (every band's response per pixel column,
// the curves, the selected band's area, the knobs) on a 1000-pixel-wide display with 16 active
// bands of mixed types, and one paint of the stored curves at 1000 x 300. Per call the CPU time
// of the message thread (CLOCK_THREAD_CPUTIME_ID): median and 99th percentile. A release build
// should stay within 10 ms per update and 5 ms per paint.

#include "equalizer/EqualizerCore.h"
#include "equalizer/EqualizerCoreFilter.h"
#include "gui/equalizer/Base.h"
#include "gui/equalizer/CurveDisplay.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int numBands = 16;
constexpr int width = 1000;
constexpr int height = 300;

class BenchOwner : public VantLib::Equalizer::Core::Owner
{
public:
    const juce::CriticalSection& getCallbackLock() const override { return lock; }
    int getOversamplingFactor() const override { return 1; }

    juce::CriticalSection lock;
};

/** 16 bands of bells, shelves and Butterworth cuts across the range, some in mid and side. */
struct CurvesWithSixteenBands
{
    CurvesWithSixteenBands()
    {
        core.prepare (512, 2, 48000.0);
        const int types[] = {10, 6, 7, 14, 21, 10, 10, 3};

        for (int i = 0; i < numBands; ++i)
        {
            auto& band = core.getBand (i);
            band.setFrequency (30.0 * std::pow (1.5, i));
            band.setGain (i % 2 == 0 ? 4.0 : -5.0);
            band.setQ (1.2);
            band.setOrder (4);
            band.setMsMode (i % 5 == 4 ? 1 : (i % 7 == 6 ? 2 : 0));
            band.setType (types[i % 8]);
        }

        base.selectBand (3);
        display.setGainRange (30.0);
        display.setSize (width, height);
    }

    BenchOwner owner;
    VantLib::Equalizer::Core core{owner, numBands, 0, nullptr};
    VantLib::Equalizer::GUI::Base base{core};
    VantLib::Equalizer::GUI::CurveDisplay display{core, base};
};

void updateCurves (benchmark::State& state)
{
    CurvesWithSixteenBands subject;
    std::vector<double> ms;
    ms.reserve (1 << 16);

    for (auto _ : state)
    {
        const double start = BenchSupport::cpuSeconds();
        subject.display.updateCurves();
        ms.push_back ((BenchSupport::cpuSeconds() - start) * 1000.0);
    }

    BenchSupport::reportPercentiles (state, ms);
    state.SetLabel ("1000 px, 16 bands");
}

void paintCurves (benchmark::State& state)
{
    CurvesWithSixteenBands subject;
    subject.display.updateCurves();
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    std::vector<double> ms;
    ms.reserve (1 << 16);

    for (auto _ : state)
    {
        const double start = BenchSupport::cpuSeconds();
        {
            juce::Graphics g (image);
            subject.display.paint (g);
        }
        ms.push_back ((BenchSupport::cpuSeconds() - start) * 1000.0);
    }

    BenchSupport::reportPercentiles (state, ms);
    state.SetLabel ("1000 x 300");
}
} // namespace

BENCHMARK (updateCurves)->Unit (benchmark::kMillisecond);
BENCHMARK (paintCurves)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
