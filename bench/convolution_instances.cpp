// Many engines in one mix: 1 to 16 instances of the engine, one per simulated track, each true
// stereo with its own 3 s impulse at 48 kHz, all run on one thread in 64-sample blocks the way a
// host runs its tracks' plug-ins. For each count it reports the calling thread's CPU time per
// second of audio, that time per instance and against the count times one instance's (linear
// growth gives 1.00), the longest single engine call and the longest round of all instances, the
// last two also as a share of the block's duration.
//
// A second table runs the same tracks with no engine: each only reads, as one plain stream per
// stage, as many bytes of spectra per block as its engine's spectral sums do (the impulse spectra
// and the input spectra of every stage, each once per partition of that stage). That is the least
// memory traffic the engine needs, with nothing else to hide it behind, so its growth per instance
// beside the engine's shows how much of the engine's comes from where the bytes are, not from its
// arithmetic.
//
// Run it by hand in a Release build; --path sse or --path avx2 forces the engine's kernels. The
// machine may be shared: --repeat n runs every row n times, interleaved, and keeps the least CPU
// time (default 3). With --smoke (CI) it runs a short stretch once.

#include "BenchSupport.h"

#include "convolution/MultiChannelConvolution.h"
#include "convolution/OptimizedConvolution.h"
#include "core/NoiseGenerator48.h"
#include "platform/ProcessorFeatures.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int maxInstances = 16;
constexpr int numChannels = 2;
constexpr int numImpulseChannels = 4; // true stereo
constexpr int impulseLength = (int) (3.0 * sampleRate);

using Clock = std::chrono::steady_clock;

double microsecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

/** A track: its own true-stereo impulse of decaying noise, its own noise source and buffers. */
struct Track
{
    explicit Track (unsigned seed)
        : noise (seed)
    {
        auto impulse = std::make_unique<juce::AudioBuffer<float>> (numImpulseChannels, impulseLength);
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-0.1f, 0.1f);

        for (int c = 0; c < numImpulseChannels; ++c)
            for (int n = 0; n < impulseLength; ++n)
                impulse->setSample (c, n,
                                    value (random) * (float) std::exp (-3.0 * n / (double) impulseLength));

        ok = convolution.prepare (numChannels, numChannels, std::move (impulse),
                                  std::make_unique<VantLib::ConvolutionRouting> (VantLib::ConvolutionRouting{
                                      {0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}}),
                                  0);

        for (auto& channel : buffer)
            channel.resize ((size_t) blockSize);
    }

    /** One host block: fresh noise in the track's buffers, the way a host hands a plug-in audio it
        has just made, then convolved in place. */
    void process()
    {
        float* channels[numChannels];

        for (int c = 0; c < numChannels; ++c)
        {
            for (auto& x : buffer[(size_t) c])
                x = (float) (std::int32_t) noise.nextBits() * 2.0e-10f;

            channels[c] = buffer[(size_t) c].data();
        }

        convolution.process (blockSize, channels, numChannels);
    }

    VantLib::NoiseGenerator48 noise;
    VantLib::OptimizedConvolution<float> convolution;
    std::array<std::vector<float>, numChannels> buffer;
    bool ok = false;
};

/** The spectra a track's engine multiplies, read and nothing else: per stage, its impulse and
    input spectra in one region, of which every block reads the next share (the region once per
    partition of the stage) as 64-byte lines summed in eight lanes. */
class SpectrumReader
{
public:
    SpectrumReader()
    {
        for (const auto& stage : TOVICONVOLUTION4::MultiChannelConvolution::planStages (impulseLength))
        {
            if (! stage.enabled)
                continue;

            const int transform = 1 << stage.exponent;
            const int partition = stage.partition > 0 ? stage.partition : transform / 2;
            const int terms = (stage.segmentLength + partition - 1) / partition;
            const int spectra = terms * (numImpulseChannels + numChannels);
            Region region;
            region.lines.assign ((size_t) spectra * (size_t) (transform + 8) / floatsPerLine,
                                 Line{{1, 1, 1, 1, 1, 1, 1, 1}});
            region.linesPerBlock = region.lines.size() * blockSize / (size_t) partition;
            regions.push_back (std::move (region));
        }
    }

    /** One block's share of every stage's spectra. */
    void process() noexcept
    {
        for (auto& region : regions)
        {
            for (size_t left = region.linesPerBlock; left > 0;)
            {
                const size_t n = std::min (left, region.lines.size() - region.cursor);
                const Line* line = region.lines.data() + region.cursor;

                for (size_t i = 0; i < n; ++i)
                    for (size_t w = 0; w < 8; ++w)
                        lanes[w] += line[i].words[w];

                region.cursor = (region.cursor + n) % region.lines.size();
                left -= n;
            }
        }
    }

    /** Every word is 1: the sum of the lanes counts the words read. */
    std::uint64_t getWordsRead() const noexcept
    {
        std::uint64_t sum = 0;

        for (auto lane : lanes)
            sum += lane;

        return sum;
    }

private:
    static constexpr size_t floatsPerLine = 16;

    struct alignas (64) Line
    {
        std::uint64_t words[8];
    };

    struct Region
    {
        std::vector<Line> lines;
        size_t linesPerBlock = 0, cursor = 0;
    };

    std::vector<Region> regions;
    std::uint64_t lanes[8] = {};
};

struct Figures
{
    double cpuPerAudioSecond = 0.0;
    double longestCallUs = 0.0;
    double longestRoundUs = 0.0;
};

/** Runs process (t) for the first count tracks, block by block. */
template <typename Process>
Figures run (int count, double seconds, Process&& process)
{
    const int blocks = (int) (seconds * sampleRate) / blockSize;
    Figures figures;

    // A second of warm-up, then the measured stretch.
    for (int b = 0; b < (int) sampleRate / blockSize; ++b)
        for (int t = 0; t < count; ++t)
            process (t);

    const double cpuStart = BenchSupport::cpuSeconds();

    for (int b = 0; b < blocks; ++b)
    {
        const auto roundStart = Clock::now();

        for (int t = 0; t < count; ++t)
        {
            const auto callStart = Clock::now();
            process (t);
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
    int repeats = 3;

    if (! BenchSupport::parseEngineArguments (argc, argv, smoke, &repeats))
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

    std::vector<SpectrumReader> readers (maxInstances);

    const double seconds = smoke ? 0.5 : 20.0;
    const double blockUs = 1.0e6 * blockSize / sampleRate;
    const std::array<int, 5> counts{1, 2, 4, 8, 16};
    std::array<Figures, counts.size()> engine, reads;

    auto runEngine = [&tracks] (int t) { tracks[(size_t) t]->process(); };
    auto runReads = [&readers] (int t) { readers[(size_t) t].process(); };

    // Each row keeps its least CPU time, since other load can only add to it, and its longest
    // call and round of all runs.
    for (int r = 0; r < (smoke ? 1 : repeats); ++r)
        for (size_t k = 0; k < counts.size(); ++k)
            for (auto [figures, isEngine] : {std::pair{&engine[k], true}, std::pair{&reads[k], false}})
            {
                const auto f =
                    isEngine ? run (counts[k], seconds, runEngine) : run (counts[k], seconds, runReads);
                figures->cpuPerAudioSecond =
                    r == 0 ? f.cpuPerAudioSecond : std::min (figures->cpuPerAudioSecond, f.cpuPerAudioSecond);
                figures->longestCallUs = std::max (figures->longestCallUs, f.longestCallUs);
                figures->longestRoundUs = std::max (figures->longestRoundUs, f.longestRoundUs);
            }

    auto print = [&] (const char* title, const std::array<Figures, counts.size()>& rows, bool withCalls)
    {
        std::printf ("%s\n%9s %14s %15s %10s", title, "instances", "CPU s/audio s", "per instance",
                     "vs linear");

        if (withCalls)
            std::printf (" %14s %8s %15s %8s", "longest call us", "% block", "longest round us", "% block");

        std::printf ("\n");

        for (size_t k = 0; k < counts.size(); ++k)
        {
            const auto& f = rows[k];
            const int count = counts[k];
            std::printf ("%9d %14.5f %15.5f %10.2f", count, f.cpuPerAudioSecond, f.cpuPerAudioSecond / count,
                         f.cpuPerAudioSecond / (count * rows[0].cpuPerAudioSecond));

            if (withCalls)
                std::printf (" %14.1f %8.1f %15.1f %8.1f", f.longestCallUs, 100.0 * f.longestCallUs / blockUs,
                             f.longestRoundUs, 100.0 * f.longestRoundUs / blockUs);

            std::printf ("\n");
        }
    };

    print ("the engines", engine, true);
    print ("reading their spectra only", reads, false);

    // What one instance costs more at 16 than alone, in ms of CPU per second of audio.
    auto extra = [&counts] (const std::array<Figures, counts.size()>& rows)
    { return 1.0e3 * (rows.back().cpuPerAudioSecond / counts.back() - rows.front().cpuPerAudioSecond); };

    std::printf ("per instance at %d beside one alone: engine +%.2f ms, reading its spectra +%.2f ms per "
                 "audio second (%llu words read)\n",
                 counts.back(), extra (engine), extra (reads),
                 (unsigned long long) std::accumulate (readers.begin(), readers.end(), std::uint64_t{0},
                                                       [] (std::uint64_t a, const SpectrumReader& reader)
                                                       { return a + reader.getWordsRead(); }));
    return 0;
}
