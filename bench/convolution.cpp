// True-stereo convolution side by side: this engine, zita-convolver (process (true), quantum and
// minimum partition = the block) and juce::dsp::Convolution, all with no added latency, on 3 s and
// 10 s impulses at 48 kHz in 64-, 256- and 1024-sample blocks over 20 s of noise. For each it
// reports the set-up time, the CPU time of all threads per second of audio over a run that times
// nothing else (and its ratio to zita-convolver's), then from a second run the 99.9th percentile
// and the longest wall time of one process call and the 99.9th percentile of the calling thread's
// CPU time per call (which leaves out preemption on a busy machine, and for zita-convolver the
// work of its own threads), each also as a share of the block's duration, and how far its first
// seconds of output lie from the exact convolution, computed apart in double precision (RMS of
// the difference relative to RMS of the exact output). Then the bytes the
// engine holds for a 10 s true-stereo impulse and a 64 x 64 set of 3 s, beside the bytes of the
// impulse spectra themselves.
//
// Run it by hand in a Release build; it takes a few minutes. --path sse or --path avx2 forces the
// engine's kernels (the header line names the path that ran). With --smoke (CI) it measures each
// case over a short stretch only: the figures show that everything runs, and the ratios are rough.
//
// A plainly wrong result ends the run with an error whatever the mode: an engine whose output is
// shorter than what it was given, holds a NaN or (this engine and JUCE's) lies more than 1e-5 from
// the exact convolution.
// --fault scaled|nan|empty (for the tests of that check only) corrupts the Tovi engine's output.

#include "BenchSupport.h"

#include "convolution/Convolution.h"
#include "convolution/OptimizedConvolution.h"
#include "platform/ProcessorFeatures.h"

#include <fftw3.h>
#include <juce_dsp/juce_dsp.h>
#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <random>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

/** How much audio each case processes: first compared across the engines, then timed. */
struct Durations
{
    double warmUpSeconds;
    double measuredSeconds;
};

constexpr Durations fullRun{2.0, 20.0};
constexpr Durations smokeRun{0.5, 1.0};

using Clock = std::chrono::steady_clock;

int failures = 0;

/** The largest relative error an engine may show against the exact convolution. */
constexpr double maximumError = 1.0e-5;

/** A deliberate corruption of one engine's output, which the result check must catch. */
enum class Fault
{
    none,
    scaled, // every sample 0.1 % too loud
    nan,    // one sample not a number
    empty   // no output at all
};

/** Reports a contender that could not be set up; the run then ends with an error. */
void fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    ++failures;
}

/** A room-like impulse of decaying noise; true stereo is impulse channels LL, LR, RL, RR. */
juce::AudioBuffer<float> makeImpulse (double seconds, int channels = 4)
{
    const int length = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> impulse (channels, length);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> value (-0.1f, 0.1f);

    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < length; ++n)
            impulse.setSample (c, n, value (random) * (float) std::exp (-3.0 * n / (double) length));

    return impulse;
}

/** One contender: set up for a block size, then process stereo blocks of that size. */
class Contender
{
public:
    virtual ~Contender() = default;
    virtual const char* getName() const = 0;
    virtual void prepare (const juce::AudioBuffer<float>& impulse, int blockSize) = 0;
    virtual void process (const float* const* inputs, float* const* outputs, int numSamples) = 0;

    /** Whether its error against the exact convolution is held to the limit, not only shown. */
    virtual bool isHeldToTheLimit() const { return true; }
};

class ToviContender : public Contender
{
public:
    const char* getName() const override { return "Tovi engine"; }

    void prepare (const juce::AudioBuffer<float>& impulse, int) override
    {
        VantLib::Convolution<float>::create (convolution, VantLib::Convolution<float>::partitionedType);
        auto routing = std::make_unique<VantLib::ConvolutionRouting> (
            VantLib::ConvolutionRouting{{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}});

        if (! convolution->prepare (numChannels, numChannels,
                                    std::make_unique<juce::AudioBuffer<float>> (impulse), std::move (routing),
                                    0))
            fail ("Tovi engine: prepare failed");
    }

    void process (const float* const* inputs, float* const* outputs, int numSamples) override
    {
        // The plug-in processes in place, input copy included.
        for (int c = 0; c < numChannels; ++c)
            std::copy (inputs[c], inputs[c] + numSamples, outputs[c]);

        convolution->process (numSamples, outputs, numChannels);
    }

private:
    std::unique_ptr<VantLib::Convolution<float>> convolution;
};

class ZitaContender : public Contender
{
public:
    ~ZitaContender() override { stop(); }

    const char* getName() const override { return "zita-convolver"; }

    // The yardstick for speed: on a busy machine its threads fall behind and its output drifts
    // from the exact one, so its error is shown, never judged.
    bool isHeldToTheLimit() const override { return false; }

    void prepare (const juce::AudioBuffer<float>& impulse, int blockSize) override
    {
        stop();
        const auto length = (uint32_t) impulse.getNumSamples();

        // quantum = minimum partition = block size: no added latency.
        if (convproc.configure (numChannels, numChannels, length, (uint32_t) blockSize, (uint32_t) blockSize,
                                Convproc::MAXPART, 1.0f) != 0)
            fail ("zita-convolver: configure failed");

        for (int input = 0; input < numChannels; ++input)
            for (int output = 0; output < numChannels; ++output)
                convproc.impdata_create ((uint32_t) input, (uint32_t) output, 1,
                                         const_cast<float*> (impulse.getReadPointer (2 * input + output)), 0,
                                         (int32_t) length);

        if (convproc.start_process (0, SCHED_OTHER) != 0)
            fail ("zita-convolver: start_process failed");

        running = true;
    }

    void process (const float* const* inputs, float* const* outputs, int numSamples) override
    {
        for (int c = 0; c < numChannels; ++c)
            std::copy (inputs[c], inputs[c] + numSamples, convproc.inpdata ((uint32_t) c));

        // Synchronous: waits for late partitions instead of skipping them.
        convproc.process (true);

        for (int c = 0; c < numChannels; ++c)
            std::copy (convproc.outdata ((uint32_t) c), convproc.outdata ((uint32_t) c) + numSamples,
                       outputs[c]);
    }

private:
    void stop()
    {
        if (! running)
            return;

        convproc.stop_process();

        while (! convproc.check_stop())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        convproc.cleanup();
        running = false;
    }

    Convproc convproc;
    bool running = false;
};

/** juce::dsp::Convolution handles two channels, each with its own impulse channel: true stereo
    takes two instances, one per input (fed to both of its channels), summed. */
class JuceContender : public Contender
{
public:
    const char* getName() const override { return "juce::dsp::Convolution"; }

    void prepare (const juce::AudioBuffer<float>& impulse, int blockSize) override
    {
        for (int input = 0; input < numChannels; ++input)
        {
            auto& convolution = convolutions[(size_t) input];
            convolution =
                std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform{blockSize});
            juce::AudioBuffer<float> pair (2, impulse.getNumSamples());
            pair.copyFrom (0, 0, impulse, 2 * input, 0, impulse.getNumSamples());
            pair.copyFrom (1, 0, impulse, 2 * input + 1, 0, impulse.getNumSamples());
            convolution->loadImpulseResponse (
                std::move (pair), sampleRate, juce::dsp::Convolution::Stereo::yes,
                juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
            convolution->prepare ({sampleRate, (juce::uint32) blockSize, 2});
        }

        scratch.setSize (2, blockSize);
    }

    void process (const float* const* inputs, float* const* outputs, int numSamples) override
    {
        for (int input = 0; input < numChannels; ++input)
        {
            scratch.copyFrom (0, 0, inputs[input], numSamples);
            scratch.copyFrom (1, 0, inputs[input], numSamples);
            juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), 2, (size_t) numSamples);
            convolutions[(size_t) input]->process (juce::dsp::ProcessContextReplacing<float> (block));

            for (int output = 0; output < numChannels; ++output)
            {
                const float* wet = scratch.getReadPointer (output);

                for (int t = 0; t < numSamples; ++t)
                    outputs[output][t] = (input == 0 ? 0.0f : outputs[output][t]) + wet[t];
            }
        }
    }

private:
    std::array<std::unique_ptr<juce::dsp::Convolution>, numChannels> convolutions;
    juce::AudioBuffer<float> scratch;
};

struct Figures
{
    double prepareMs = 0.0;
    double cpuPerAudioSecond = 0.0;
    double p999Us = 0.0;
    double maxUs = 0.0;
    double p999ThreadCpuUs = 0.0;
    double error = 0.0; // RMS of the difference to the exact output, relative to its RMS
    bool wrong = false; // the output is short, not a number or too far from the exact one
};

struct CallTimes
{
    double audioSeconds = 0.0;
    std::vector<double> wallUs, threadCpuUs;
};

/** How a run is watched: only its total CPU time, or every call's times as well. */
enum class Timing
{
    total,
    everyCall
};

/** Runs the contender over `seconds` of the looped noise; returns the times of every call (none
    with Timing::total) and the audio seconds processed. */
CallTimes run (Contender& contender, const std::vector<std::vector<float>>& noise, int blockSize,
               double seconds, Timing timing, std::vector<std::vector<float>>* keep = nullptr)
{
    const int total = (int) (seconds * sampleRate) / blockSize * blockSize;
    const int noiseLength = (int) noise[0].size();
    std::vector<std::vector<float>> out ((size_t) numChannels, std::vector<float> ((size_t) blockSize));
    const float* in[numChannels];
    float* outPointers[numChannels] = {out[0].data(), out[1].data()};
    CallTimes times;
    times.audioSeconds = total / sampleRate;

    if (timing == Timing::everyCall)
    {
        times.wallUs.reserve ((size_t) (total / blockSize));
        times.threadCpuUs.reserve ((size_t) (total / blockSize));
    }

    for (int position = 0; position < total; position += blockSize)
    {
        const int offset = position % (noiseLength - blockSize);

        for (int c = 0; c < numChannels; ++c)
            in[c] = noise[(size_t) c].data() + offset;

        if (timing == Timing::everyCall)
        {
            const double cpuStart = BenchSupport::cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            const auto start = Clock::now();
            contender.process (in, outPointers, blockSize);
            times.wallUs.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());
            times.threadCpuUs.push_back (1.0e6 *
                                         (BenchSupport::cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - cpuStart));
        }
        else
        {
            contender.process (in, outPointers, blockSize);
        }

        if (keep != nullptr)
            for (int c = 0; c < numChannels; ++c)
                (*keep)[(size_t) c].insert ((*keep)[(size_t) c].end(), out[(size_t) c].begin(),
                                            out[(size_t) c].end());
    }

    return times;
}

/** The first `samples` of the true-stereo convolution of the noise with the impulse (channel
    2 i + o from input i to output o), in double precision through one long transform. */
std::vector<std::vector<double>> exactConvolution (const juce::AudioBuffer<float>& impulse,
                                                   const std::vector<std::vector<float>>& noise, int samples)
{
    // Outputs before `samples` need no impulse sample beyond it.
    const int length = std::min (impulse.getNumSamples(), samples);
    int size = 1;

    while (size < samples + length)
        size *= 2;

    const int bins = size / 2 + 1;
    auto* time = fftw_alloc_real ((size_t) size);
    auto* spectrum = fftw_alloc_complex ((size_t) bins);
    const auto forward = fftw_plan_dft_r2c_1d (size, time, spectrum, FFTW_ESTIMATE);
    const auto inverse = fftw_plan_dft_c2r_1d (size, spectrum, time, FFTW_ESTIMATE);

    auto transform = [&] (const float* source, int count)
    {
        std::fill (time, time + size, 0.0);
        std::copy (source, source + count, time);
        fftw_execute (forward);
        std::vector<std::complex<double>> result ((size_t) bins);

        for (int k = 0; k < bins; ++k)
            result[(size_t) k] = {spectrum[k][0], spectrum[k][1]};

        return result;
    };

    std::vector<std::vector<std::complex<double>>> inputs, impulses;

    for (int i = 0; i < numChannels; ++i)
        inputs.push_back (transform (noise[(size_t) i].data(), samples));

    for (int c = 0; c < 2 * numChannels; ++c)
        impulses.push_back (transform (impulse.getReadPointer (c), length));

    std::vector<std::vector<double>> outputs;

    for (int o = 0; o < numChannels; ++o)
    {
        for (int k = 0; k < bins; ++k)
        {
            std::complex<double> sum;

            for (int i = 0; i < numChannels; ++i)
                sum += inputs[(size_t) i][(size_t) k] * impulses[(size_t) (2 * i + o)][(size_t) k];

            spectrum[k][0] = sum.real();
            spectrum[k][1] = sum.imag();
        }

        fftw_execute (inverse);
        outputs.emplace_back (samples);

        for (int n = 0; n < samples; ++n)
            outputs.back()[(size_t) n] = time[n] / size;
    }

    fftw_destroy_plan (forward);
    fftw_destroy_plan (inverse);
    fftw_free (time);
    fftw_free (spectrum);
    return outputs;
}

void corrupt (std::vector<std::vector<float>>& output, Fault fault)
{
    for (auto& channel : output)
    {
        if (fault == Fault::scaled)
            for (auto& x : channel)
                x *= 1.001f;
        else if (fault == Fault::empty)
            channel.clear();
    }

    if (fault == Fault::nan && ! output[0].empty())
        output[0][output[0].size() / 2] = std::numeric_limits<float>::quiet_NaN();
}

/** Holds the output against the exact convolution; reports and returns false when it is plainly
    wrong. */
bool checkResult (const char* engine, int blockSize, const std::vector<std::vector<float>>& output,
                  const std::vector<std::vector<double>>& exact, size_t expectedSamples, bool heldToTheLimit,
                  double& error)
{
    for (const auto& channel : output)
        if (channel.size() != expectedSamples || expectedSamples == 0)
        {
            std::fprintf (stderr, "convolution: %s (block %d) gave %zu output samples instead of %zu\n",
                          engine, blockSize, channel.size(), expectedSamples);
            return false;
        }

    double difference = 0.0, energy = 0.0;

    for (size_t c = 0; c < output.size(); ++c)
        for (size_t n = 0; n < output[c].size(); ++n)
        {
            difference += std::pow ((double) output[c][n] - exact[c][n], 2.0);
            energy += std::pow (exact[c][n], 2.0);
        }

    error = std::sqrt (difference / energy);

    if (std::isnan (error) || (heldToTheLimit && ! (error <= maximumError)))
    {
        std::fprintf (
            stderr,
            "convolution: %s (block %d) lies %g from the exact convolution (relative RMS; at most %g "
            "allowed)\n",
            engine, blockSize, error, maximumError);
        return false;
    }

    return true;
}

Figures measure (Contender& contender, const juce::AudioBuffer<float>& impulse, int blockSize,
                 const std::vector<std::vector<float>>& noise, const std::vector<std::vector<double>>& exact,
                 const Durations& durations, Fault fault)
{
    Figures figures;
    const auto prepareStart = Clock::now();
    contender.prepare (impulse, blockSize);
    figures.prepareMs = std::chrono::duration<double, std::milli> (Clock::now() - prepareStart).count();

    // The first seconds are held against the exact convolution.
    std::vector<std::vector<float>> output ((size_t) numChannels);
    const auto compared = run (contender, noise, blockSize, durations.warmUpSeconds, Timing::total, &output);
    corrupt (output, fault);

    if (! checkResult (contender.getName(), blockSize, output, exact,
                       (size_t) std::llround (compared.audioSeconds * sampleRate),
                       contender.isHeldToTheLimit(), figures.error))
    {
        figures.wrong = true;
        return figures;
    }

    // The CPU time comes from a run of its own: reading the thread's CPU clock around every call
    // costs a system call each time on some machines, as much as a small block's work.
    const double cpuStart = BenchSupport::cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
    const auto untimed = run (contender, noise, blockSize, durations.measuredSeconds, Timing::total);
    const double cpu = BenchSupport::cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    auto times = run (contender, noise, blockSize, durations.measuredSeconds, Timing::everyCall);

    auto percentile999 = [] (std::vector<double>& values)
    {
        std::sort (values.begin(), values.end());
        return values[std::min (values.size() - 1, (size_t) (0.999 * (double) values.size()))];
    };

    figures.cpuPerAudioSecond = cpu / untimed.audioSeconds;
    figures.p999Us = percentile999 (times.wallUs);
    figures.maxUs = times.wallUs.back();
    figures.p999ThreadCpuUs = percentile999 (times.threadCpuUs);
    return figures;
}

/** Returns false as soon as an engine's result is plainly wrong. */
bool compareEngines (const Durations& durations, Fault fault)
{
    std::vector<std::vector<float>> noise ((size_t) numChannels,
                                           std::vector<float> ((size_t) (20 * sampleRate)));
    std::mt19937 random (2);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);

    for (auto& channel : noise)
        for (auto& x : channel)
            x = value (random);

    std::printf ("%-8s %-6s %-24s %11s %14s %8s %14s %8s %12s %8s %17s %8s %10s\n", "impulse", "block",
                 "engine", "prepare ms", "CPU s/audio s", "vs zita", "p99.9 call us", "% block",
                 "max call us", "% block", "p99.9 call CPU us", "% block", "rel. error");

    for (double impulseSeconds : {3.0, 10.0})
    {
        const auto impulse = makeImpulse (impulseSeconds);
        const auto exact = exactConvolution (impulse, noise, (int) (durations.warmUpSeconds * sampleRate));

        for (int blockSize : {64, 256, 1024})
        {
            ZitaContender zita;
            ToviContender tovi;
            JuceContender juceConvolution;
            double zitaCpu = 0.0;

            for (Contender* contender : std::initializer_list<Contender*>{&zita, &tovi, &juceConvolution})
            {
                const auto f = measure (*contender, impulse, blockSize, noise, exact, durations,
                                        contender == &tovi ? fault : Fault::none);

                if (f.wrong)
                    return false;

                if (contender == &zita)
                    zitaCpu = f.cpuPerAudioSecond;

                const double blockUs = 1.0e6 * blockSize / sampleRate;
                std::printf (
                    "%-8s %-6d %-24s %11.1f %14.5f %8.2f %14.1f %8.1f %12.1f %8.1f %17.1f %8.1f %10.2e\n",
                    (std::to_string ((int) impulseSeconds) + " s").c_str(), blockSize, contender->getName(),
                    f.prepareMs, f.cpuPerAudioSecond, f.cpuPerAudioSecond / zitaCpu, f.p999Us,
                    100.0 * f.p999Us / blockUs, f.maxUs, 100.0 * f.maxUs / blockUs, f.p999ThreadCpuUs,
                    100.0 * f.p999ThreadCpuUs / blockUs, f.error);
                std::fflush (stdout);
            }
        }
    }

    return true;
}

/** The minimal half spectra of the impulse, as stored for every partition of every stage. */
size_t impulseSpectrumBytes (const TOVICONVOLUTION4::MultiChannelConvolution& engine, int channels)
{
    using Engine = TOVICONVOLUTION4::MultiChannelConvolution;
    size_t bytes = 0;

    for (auto index : {Engine::headStage, Engine::middleStage, Engine::tailStage})
        if (const auto* stage = engine.getStage (index); stage != nullptr && ! stage->isEmpty())
            bytes += (size_t) channels * (size_t) stage->getPartitionCount() *
                     (size_t) (stage->getTransformLength() / 8 + 1) * 8 * sizeof (float);

    return bytes;
}

void reportMemory (const char* what, int channels, int impulseChannels, double seconds,
                   std::unique_ptr<VantLib::ConvolutionRouting> routing)
{
    VantLib::OptimizedConvolution<float> convolution;

    if (! convolution.prepare (
            channels, channels,
            std::make_unique<juce::AudioBuffer<float>> (makeImpulse (seconds, impulseChannels)),
            std::move (routing), 0))
    {
        fail ("Tovi engine: prepare failed");
        return;
    }

    const auto& engine = *convolution.getEngine();
    const auto total = engine.getMemoryBytes();
    const auto spectra = impulseSpectrumBytes (engine, impulseChannels);
    const auto delayLine = impulseSpectrumBytes (engine, channels);
    std::printf ("%-34s %12.2f %16.2f %16.2f %12.2f %18.2f\n", what, total / 1.0e6, spectra / 1.0e6,
                 delayLine / 1.0e6, (double) total / (double) spectra,
                 (double) total / (double) (spectra + delayLine));
}

void reportMemory()
{
    std::printf ("\n%-34s %12s %16s %16s %12s %18s\n", "engine memory", "MB", "impulse spectra",
                 "input spectra", "x impulse", "x all spectra");
    reportMemory ("10 s true stereo", 2, 4, 10.0,
                  std::make_unique<VantLib::ConvolutionRouting> (
                      VantLib::ConvolutionRouting{{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}}));

    auto diagonal = std::make_unique<VantLib::ConvolutionRouting>();

    for (int c = 0; c < 64; ++c)
        diagonal->push_back ({c, c, c});

    reportMemory ("3 s, 64 inputs x 64 impulses", 64, 64, 3.0, std::move (diagonal));
}
/** Takes "--fault scaled|nan|empty" out of the command line; false for an unknown fault. */
bool takeFaultArgument (int& argc, char* argv[], Fault& fault)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--fault") != 0)
            continue;

        const char* name = i + 1 < argc ? argv[i + 1] : "";

        if (std::strcmp (name, "scaled") == 0)
            fault = Fault::scaled;
        else if (std::strcmp (name, "nan") == 0)
            fault = Fault::nan;
        else if (std::strcmp (name, "empty") == 0)
            fault = Fault::empty;
        else
        {
            std::fprintf (stderr, "usage: %s [--smoke] [--path sse|avx2] [--fault scaled|nan|empty]\n",
                          argv[0]);
            return false;
        }

        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];

        argc -= 2;
        --i;
    }

    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    using namespace VantLib::Platform;
    bool smoke = false;
    Fault fault = Fault::none;

    if (! takeFaultArgument (argc, argv, fault) || ! BenchSupport::parseEngineArguments (argc, argv, smoke))
        return 2;

    juce::ScopedNoDenormals noDenormals;
    std::printf ("engine kernels: %s (best on this processor: %s)\n", getVectorPathName (getVectorPath()),
                 getVectorPathName (getBestVectorPath()));

    if (! compareEngines (smoke ? smokeRun : fullRun, fault))
        return 1;

    reportMemory();
    return failures == 0 ? 0 : 1;
}
