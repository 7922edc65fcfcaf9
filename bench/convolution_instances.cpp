// Many engines in one mix: 1 to 16 instances of the engine, one per simulated track, each true
// stereo with its own 3 s impulse at 48 kHz, all run on one thread in 64-sample blocks the way a
// host runs its tracks' plug-ins. For each count it reports the calling thread's CPU time per
// second of audio, that time per instance and against the count times one instance's (linear
// growth gives 1.00), the longest single engine call and the longest round of all instances, the
// last two also as a share of the block's duration.
//
// Run it by hand in a Release build; --path sse or --path avx2 forces the engine's kernels. With
// --smoke (CI) it runs a short stretch only.

#include "BenchSupport.h"

#include "convolution/OptimizedConvolution.h"
#include "platform/ProcessorFeatures.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int maxInstances = 16;
constexpr int numChannels = 2;

using Clock = std::chrono::steady_clock;

double microsecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

/** A track: its own true-stereo impulse of decaying noise, its own input and buffers. */
struct Track
{
    explicit Track (unsigned seed)
    {
        const int length = (int) (3.0 * sampleRate);
        auto impulse = std::make_unique<juce::AudioBuffer<float>> (4, length);
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-0.1f, 0.1f);

        for (int c = 0; c < 4; ++c)
            for (int n = 0; n < length; ++n)
                impulse->setSample (c, n, value (random) * (float) std::exp (-3.0 * n / (double) length));

        ok = convolution.prepare (numChannels, numChannels, std::move (impulse),
                                  std::make_unique<VantLib::ConvolutionRouting> (VantLib::ConvolutionRouting{
                                      {0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}}),
                                  0);

        input.assign ((size_t) numChannels, std::vector<float> ((size_t) (2 * sampleRate)));

        for (auto& channel : input)
            for (auto& x : channel)
                x = 5.0f * value (random);

        for (auto& channel : buffer)
            channel.resize ((size_t) blockSize);
    }

    /** One host block: the input copied into the track's buffers, then convolved in place. */
    void process (int position)
    {
        const int offset = position % ((int) input[0].size() - blockSize);
        float* channels[numChannels];

        for (int c = 0; c < numChannels; ++c)
        {
            std::copy_n (input[(size_t) c].data() + offset, blockSize, buffer[(size_t) c].data());
            channels[c] = buffer[(size_t) c].data();
        }

        convolution.process (blockSize, channels, numChannels);
    }

    VantLib::OptimizedConvolution<float> convolution;
    std::vector<std::vector<float>> input;
    std::array<std::vector<float>, numChannels> buffer;
    bool ok = false;
};

struct Figures
{
    double cpuPerAudioSecond = 0.0;
    double longestCallUs = 0.0;
    double longestRoundUs = 0.0;
};

Figures run (std::vector<std::unique_ptr<Track>>& tracks, int count, double seconds)
{
    const int blocks = (int) (seconds * sampleRate) / blockSize;
    Figures figures;

    // A second of warm-up, then the measured stretch.
    for (int b = 0; b < (int) sampleRate / blockSize; ++b)
        for (int t = 0; t < count; ++t)
            tracks[(size_t) t]->process (b * blockSize);

    const double cpuStart = BenchSupport::cpuSeconds();

    for (int b = 0; b < blocks; ++b)
    {
        const auto roundStart = Clock::now();

        for (int t = 0; t < count; ++t)
        {
            const auto callStart = Clock::now();
            tracks[(size_t) t]->process (b * blockSize);
            figures.longestCallUs = std::max (figures.longestCallUs, microsecondsSince (callStart));
        }

        figures.longestRoundUs = std::max (figures.longestRoundUs, microsecondsSince (roundStart));
    }

    figures.cpuPerAudioSecond = (BenchSupport::cpuSeconds() - cpuStart) / (blocks * blockSize / sampleRate);
    return figures;
}
} // namespace

int main (int argc, char* argv[])
{
    using namespace VantLib::Platform;
    bool smoke = false;

    if (! BenchSupport::parseEngineArguments (argc, argv, smoke))
        return 2;

    juce::ScopedNoDenormals noDenormals;
    std::printf ("engine kernels: %s; true stereo, 3 s impulses, blocks of %d at 48 kHz, one thread\n",
                 getVectorPathName (getVectorPath()), blockSize);

    std::vector<std::unique_ptr<Track>> tracks;

    for (int t = 0; t < maxInstances; ++t)
    {
        tracks.push_back (std::make_unique<Track> ((unsigned) (100 + t)));

        if (! tracks.back()->ok)
        {
            std::fprintf (stderr, "Tovi engine: prepare failed\n");
            return 1;
        }
    }

    const double seconds = smoke ? 0.5 : 20.0;
    const double blockUs = 1.0e6 * blockSize / sampleRate;
    double single = 0.0;

    std::printf ("%9s %14s %15s %10s %14s %8s %15s %8s\n", "instances", "CPU s/audio s", "per instance",
                 "vs linear", "longest call us", "% block", "longest round us", "% block");

    for (int count : {1, 2, 4, 8, 16})
    {
        const auto f = run (tracks, count, seconds);

        if (count == 1)
            single = f.cpuPerAudioSecond;

        std::printf ("%9d %14.5f %15.5f %10.2f %14.1f %8.1f %15.1f %8.1f\n", count, f.cpuPerAudioSecond,
                     f.cpuPerAudioSecond / count, f.cpuPerAudioSecond / (count * single), f.longestCallUs,
                     100.0 * f.longestCallUs / blockUs, f.longestRoundUs, 100.0 * f.longestRoundUs / blockUs);
        std::fflush (stdout);
    }

    return 0;
}
