// Costs of the spectrum analyser and the level meters at 48 kHz, as CPU seconds of the measuring
// thread per second of audio (clock_gettime with CLOCK_THREAD_CPUTIME_ID, so that other load on
// the machine does not count):
// - one pass of the "Spectrometer" loop (a 40 ms block taken from the FIFO, analysed and handed
//   to one display that gives the result back), for the FFT analyser at its defaults (2^14
//   points, Blackman window, two channels, a display of 1000 x 250 pixels) and for the filter bank
//   as the processor sets it (third octaves of order 2, channels combined by their maximum), also
//   with its filters kept to two-lane registers as on processors without AVX;
// - the audio thread's share per 512-sample stereo block: the FIFO write and both level analysers.

#include "analyzer/AudioLevelAnalyzer.h"
#include "analyzer/SpectrumAnalyzerThread.h"
#include "dsp_filters/Cascade.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> makeNoise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (7);

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < numSamples; ++k)
            buffer.setSample (c, k, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

void reportCpuShare (benchmark::State& state, double cpuSeconds, int samplesPerIteration)
{
    const double audioSeconds = (double) state.iterations() * samplesPerIteration / sampleRate;
    state.counters["cpu_s_per_audio_s"] = cpuSeconds / audioSeconds;
}

/** A display stand-in that hands every result straight back. */
class RecyclingReceiver : public VantLib::SpectrumReciever
{
public:
    explicit RecyclingReceiver (VantLib::SpectrumAnalyzerThread& t)
        : thread (t)
    {
        thread.addReceiver (*this);
    }

    ~RecyclingReceiver() override { thread.removeReceiver (*this); }

    void spectrumReady() override
    {
        VantLib::SpectrumAnalyzerThread::Output* output = nullptr;

        while (outputQueue.pop (output))
            thread.recycleOutput (output);
    }

private:
    VantLib::SpectrumAnalyzerThread& thread;
};

void setProcessorSettings (VantLib::SpectrumAnalyzerConfiguration& configuration)
{
    configuration.setProperty ("AnalzerMode", 2);
    configuration.setProperty ("SmoothingAvg", 0.0);
    configuration.setProperty ("Smoothing", 0.0);
    configuration.setDisplayRange (48.0f);
    configuration.setProperty ("ChannelCombinerMode", 3);
    configuration.setProperty ("NumberOfPeakFrequenciesToDetect", 0);
    configuration.setProperty ("ShineTrough", 0.4);
}

/** Passes of the analysis loop on this thread, one FIFO block each. */
void analysisPass (benchmark::State& state)
{
    const bool filterBank = state.range (0) != 0;
    const bool narrowRegisters = state.range (0) == 2;
    VantLib::SpectrumAnalyzerConfiguration configuration;

    if (filterBank)
        setProcessorSettings (configuration);

    VantLib::SpectrumAnalyzerThread thread (configuration, 4, 131072);
    thread.setAnalysisSampleRate (sampleRate);
    thread.setDisplayTransformer ({1000, 250, std::log (20.0f), std::log (22050.0f)});
    RecyclingReceiver receiver (thread);

    if (! thread.buildAnalyzer())
    {
        state.SkipWithError ("no analyser");
        return;
    }

    const int blockLength = thread.getTargetBlockSize();
    const auto block = makeNoise (blockLength);
    const VantLib::AudioSampleFIFO<float>::SourceBlock source (block);

    // Past the warm-up fade and the first allocations.
    for (int pass = 0; pass < 20; ++pass)
    {
        thread.writeInput (source);
        thread.runPass();
    }

    Dsp::Cascade::setWideRegistersAllowed (! narrowRegisters);
    const double start = BenchSupport::cpuSeconds();

    for (auto _ : state)
    {
        thread.writeInput (source);
        thread.runPass();
    }

    reportCpuShare (state, BenchSupport::cpuSeconds() - start, blockLength);
    Dsp::Cascade::setWideRegistersAllowed (true);
    state.SetLabel (narrowRegisters
                        ? "filter bank, processor settings, two-lane registers"
                        : (filterBank ? "filter bank, processor settings" : "FFT 2^14, defaults"));
}

/** What the audio thread adds per block while a display is open. */
void audioThreadShare (benchmark::State& state)
{
    VantLib::SpectrumAnalyzerConfiguration configuration;
    VantLib::SpectrumAnalyzerThread thread (configuration, 4, 131072);
    thread.setAnalysisSampleRate (sampleRate);
    thread.buildAnalyzer();

    VantLib::AudioLevelAnalyzer inputLevels, outputLevels;
    const auto block = makeNoise (512);
    const VantLib::AudioSampleFIFO<float>::SourceBlock source (block);
    const double start = BenchSupport::cpuSeconds();
    double notMeasured = 0.0;
    int written = 0;

    for (auto _ : state)
    {
        // Nothing reads the FIFO here: it is renewed before it fills, since a refused write
        // would cost less than an accepted one. The renewal is not counted.
        if (++written * 512 > 120000)
        {
            state.PauseTiming();
            const double pauseStart = BenchSupport::cpuSeconds();
            thread.buildAnalyzer();
            notMeasured += BenchSupport::cpuSeconds() - pauseStart;
            written = 1;
            state.ResumeTiming();
        }

        thread.writeInput (source);
        inputLevels.process (block, 2, sampleRate);
        outputLevels.process (block, 2, sampleRate);
    }

    reportCpuShare (state, BenchSupport::cpuSeconds() - start - notMeasured, 512);
}
} // namespace

BENCHMARK (analysisPass)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (audioThreadShare)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
