// A whole kernel build of a 3 s true-stereo impulse at 48 kHz with every impulse edit on: the
// early-reflection shaping, decay, three-band damping, the five envelopes, trim and auto gain.
// "first" is the build of a fresh model (the file read, the white-noise analysis run);
// "cached" is a later build after a damping change, which needs neither. Run it by hand in a
// Release build under a display (xvfb-run): the model posts change messages.

#include "impulse_edits/ImpulseTestBuffers.h"
#include "kernel/ConvolutionPluginV2_MainData.h"
#include "support/FolderCallback.h"
#include "support/TestProcessor.h"
#include "support/WaveFileWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numSamples = 3 * 48000;

/** A decaying noise tail with a few early reflections, four channels. */
float room (int channel, int i)
{
    auto noise = (float) (((i * 7919 + channel * 104729) % 2001) - 1000) * 0.001f;
    auto sample = noise * std::exp (-3.0f * (float) i / (float) sampleRate);

    if (i % 997 == 0 && i < 15000)
        sample += 0.5f;

    return i == 200 + channel ? 1.0f : sample;
}

/** The impulse file in a folder of its own, removed at the end. */
struct ImpulseFolder
{
    ImpulseFolder()
    {
        folder.createDirectory();
        tovi::test::writeFloatWave (file, 4, numSamples, sampleRate, room);
    }

    ~ImpulseFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("kernel_build", {});
    juce::File file = folder.getChildFile ("Hall true stereo.wav");
};

class Model
{
public:
    explicit Model (const juce::File& file)
        : library (file.getParentDirectory().getFullPathName(), "UserImpulses")
    {
        mainData.switches.analyse = true;
        mainData.switches.edit = true;
        processor.setRateAndBufferSizeDetails (sampleRate, 512);
        mainData.loadImpulseFiles ({file.getFullPathName()});

        auto& p = mainData.getParameters();
        p.setChannelLayout (4000);
        p.setIntProperty ("AutoGainMethod", 3);
        p.setDirectImpulseMode (3);
        p.setDouble ("EarlyReflectionsThreshold", -0.8);
        p.setDouble ("DecayPerSecond", -6.0);
        p.setDouble ("DampingLow", -6.0);
        p.setDouble ("DampingMid", -12.0);
        p.setDouble ("DampingHigh", -24.0);
        p.setDouble ("BeginPosition", 0.01);
        p.setDouble ("EndPosition", 0.9);
        p.setEarlyReflectionsGainEnvelope (tovi::test::lineEnvelope (0.3, 0.6).toValueTree());
        p.setVolumeEnvelope (tovi::test::lineEnvelope (1.0, 0.7).toValueTree());
        p.setLowPassEnvelope (tovi::test::lineEnvelope (1.0, 0.6).toValueTree());
        p.setHighPassEnvelope (tovi::test::lineEnvelope (0.0, 0.2).toValueTree());
        p.setStereoWidthEnvelope (tovi::test::lineEnvelope (0.5, 0.8).toValueTree());
        p.setPanEnvelope (tovi::test::lineEnvelope (0.4, 0.6).toValueTree());
    }

    bool build()
    {
        std::unique_ptr<VantLib::CKernel> kernel (mainData.kernelNeeded());
        kernel->startThreadInit (0, 0);
        return kernel->isValid();
    }

    tovi::test::TestProcessor processor;
    tovi::test::FolderCallback library;
    VantLib::ConvolutionPluginV2_MainData mainData{processor, {&library}, nullptr};
};

void firstBuild (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ImpulseFolder impulse;

    for (auto _ : state)
    {
        state.PauseTiming();
        auto model = std::make_unique<Model> (impulse.file);
        state.ResumeTiming();

        if (! model->build())
            state.SkipWithError ("build failed");

        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

void cachedBuild (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ImpulseFolder impulse;
    Model model (impulse.file);
    model.build();
    double damping = -6.0;

    for (auto _ : state)
    {
        damping = damping < -6.5 ? -6.0 : -7.0;
        model.mainData.getParameters().setDouble ("DampingLow", damping);

        if (! model.build())
            state.SkipWithError ("build failed");
    }
}
} // namespace

// Five builds each; one in the smoke run of CI (TOVI_BENCHMARK_SMOKE set).
const int builds = std::getenv ("TOVI_BENCHMARK_SMOKE") != nullptr ? 1 : 5;

BENCHMARK (firstBuild)->Unit (benchmark::kMillisecond)->Iterations (builds);
BENCHMARK (cachedBuild)->Unit (benchmark::kMillisecond)->Iterations (builds);

BENCHMARK_MAIN();
