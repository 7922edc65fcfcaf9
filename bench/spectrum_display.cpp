// What drawing one frame of the spectrum display costs: the painter drawing a real analysis
// result (two channels of a 2^14-point FFT, four peak labels each, 440 Hz and 3 kHz sines in
// noise) into a 1000 x 250 image, as "Background Repaint" does for every result. Per frame the
// CPU time of the drawing thread (CLOCK_THREAD_CPUTIME_ID): its median and 99th percentile.
// At the analyser's default of one result per 40 ms, a median of 1.5 ms is 3.75 % of a core.

#include "analyzer/SpectrumAnalyzerThread.h"
#include "gui/analyzer/SpectrumPainter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int width = 1000;
constexpr int height = 250;
constexpr int blockLength = 1920; // 40 ms

/** A receiver that only collects: the painter takes from it. */
class CollectingReceiver : public VantLib::SpectrumReciever
{
public:
    void spectrumReady() override {}
};

juce::AudioBuffer<float> sinesInNoise (int block)
{
    juce::AudioBuffer<float> samples (2, blockLength);
    juce::Random random (block + 1);

    for (int c = 0; c < 2; ++c)
    {
        const double hz = c == 0 ? 440.0 : 3000.0;

        for (int k = 0; k < blockLength; ++k)
        {
            const double t = (double) (block * blockLength + k) / sampleRate;
            samples.setSample (c, k,
                               (float) (0.5 * std::sin (6.283185307179586 * hz * t)) +
                                   0.01f * (2.0f * random.nextFloat() - 1.0f));
        }
    }

    return samples;
}

/** A painter holding one real result of a running analyser. */
struct PainterWithResult
{
    PainterWithResult()
    {
        configuration.setProperty ("NumberOfPeakFrequenciesToDetect", 4);
        configuration.setProperty ("DisplayMinDb", -80.0);
        configuration.setProperty ("DisplayMaxDb", 0.0);
        thread.inputClock = [] { return 0.0; };
        thread.adaptiveBlockSize = false;
        thread.setAnalysisSampleRate (sampleRate);
        thread.updateAnalyzer();
        thread.setDisplayTransformer ({width, height, (float) std::log (20.0), (float) std::log (22050.0)});
        thread.addReceiver (source);

        for (int block = 0; block < 16; ++block)
        {
            const auto samples = sinesInNoise (block);
            thread.writeInput (VantLib::AudioSampleFIFO<float>::SourceBlock (samples));
        }

        while (thread.getNumWaitingSamples() > 0 || source.outputQueue.getNumReady() == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        thread.removeReceiver (source);
        painter.setBackgroundColours (juce::Colour (0xff1e2a3a), juce::Colour (0xff506478));
        painter.fetchNewestOutput ("");
    }

    ~PainterWithResult() { thread.stopAnalysis(); }

    VantLib::SpectrumAnalyzerConfiguration configuration;
    VantLib::SpectrumAnalyzerThread thread{configuration, 4, 131072};
    CollectingReceiver source;
    VantLib::SpectrumPainter painter{thread, source, VantLib::systemMillisecondClock()};
};

void paintSpectrum (benchmark::State& state)
{
    PainterWithResult subject;
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    std::vector<double> frameMs;
    frameMs.reserve (1 << 20);

    for (auto _ : state)
    {
        const double start = BenchSupport::cpuSeconds();
        {
            juce::Graphics g (image);
            subject.painter.paintSpectrum (g, width, height);
        }
        frameMs.push_back ((BenchSupport::cpuSeconds() - start) * 1000.0);
    }

    BenchSupport::reportPercentiles (state, frameMs);
    state.SetLabel ("1000 x 250, two channels, labels on");
}
} // namespace

BENCHMARK (paintSpectrum)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
