// The whole plug-in against its convolution: one Tovi3 instance with the generated content
// library's "Church true stereo.tovi3", at 48 kHz in blocks of 64 and 512 samples over 20 s of
// noise, in the default state with the compressor on and a 20 ms pre-delay; beside it the
// partitioned engine (OptimizedConvolution) alone on the same impulse, in the same run. For each
// it reports the CPU time of all threads per second of audio, the plug-in's ratio to the engine,
// and the 99.9th percentile of the wall time of one call, also as a share of the block's duration.
//
// Run it by hand in a Release build. With --smoke (CI) it measures a short stretch only.

#include "BenchSupport.h"

#include "content_library/ContentLibraryWriter.h"
#include "convolution/OptimizedConvolution.h"
#include "impulse/ImpulseContainer.h"
#include "reverb/Tovi3AudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

using Clock = std::chrono::steady_clock;

struct Figures
{
    double cpuPerAudioSecond = 0.0;
    double p999Us = 0.0;
};

/** Runs process over the noise in blocks and times every call. */
template <typename Process>
Figures measure (const juce::AudioBuffer<float>& noise, int blockSize, double seconds, Process&& process)
{
    juce::AudioBuffer<float> block (numChannels, blockSize);
    const int numBlocks = (int) (seconds * sampleRate) / blockSize;
    std::vector<double> callUs;
    callUs.reserve ((size_t) numBlocks);

    const double cpuStart = BenchSupport::cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);

    for (int b = 0; b < numBlocks; ++b)
    {
        const int start = (b * blockSize) % (noise.getNumSamples() - blockSize);

        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, noise, c, start, blockSize);

        const auto before = Clock::now();
        process (block);
        callUs.push_back (std::chrono::duration<double, std::micro> (Clock::now() - before).count());
    }

    Figures figures;
    figures.cpuPerAudioSecond = (BenchSupport::cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - cpuStart) /
                                ((double) numBlocks * blockSize / sampleRate);
    std::sort (callUs.begin(), callUs.end());
    figures.p999Us = callUs[std::min (callUs.size() - 1, (size_t) (0.999 * (double) callUs.size()))];
    return figures;
}

/** The plug-in as a host runs it. */
Figures measurePlugin (const VantLib::Platform::FolderLocations& folders,
                       const juce::AudioBuffer<float>& noise, int blockSize, double warmUp, double seconds)
{
    Tovi3AudioProcessor processor (folders);

    const auto setPlain = [&] (const juce::String& id, float value)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                ranged != nullptr && ranged->paramID == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
    };

    setPlain ("DYNBYPASS", 0.0f);
    setPlain ("DYNMODE", 0.0f);
    setPlain ("PREDELAY", 20.0f);

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::MidiBuffer midi;
    const auto process = [&] (juce::AudioBuffer<float>& block)
    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.processBlock (block, midi);
    };

    measure (noise, blockSize, warmUp, process);
    return measure (noise, blockSize, seconds, process);
}

/** The engine alone on the file's four channels (LL, LR, RL, RR), processing in place. */
Figures measureEngine (const juce::AudioBuffer<float>& impulse, const juce::AudioBuffer<float>& noise,
                       int blockSize, double warmUp, double seconds)
{
    VantLib::OptimizedConvolution<float> engine;
    auto routing = std::make_unique<VantLib::ConvolutionRouting> (
        VantLib::ConvolutionRouting{{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}});

    if (! engine.prepare (numChannels, numChannels, std::make_unique<juce::AudioBuffer<float>> (impulse),
                          std::move (routing), 0))
        std::fprintf (stderr, "engine: prepare failed\n");

    const auto process = [&] (juce::AudioBuffer<float>& block)
    { engine.process (block.getNumSamples(), block.getArrayOfWritePointers(), numChannels); };

    measure (noise, blockSize, warmUp, process);
    return measure (noise, blockSize, seconds, process);
}
} // namespace

int main (int argc, char* argv[])
{
    bool smoke = false;

    if (! BenchSupport::parseEngineArguments (argc, argv, smoke))
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;
    const double warmUp = smoke ? 0.2 : 2.0;
    const double seconds = smoke ? 1.0 : 20.0;

    // A home of its own with the generated library recorded as the installer does.
    const auto home = juce::File::createTempFile ("tovi-bench-home");
    const auto root = juce::File::createTempFile ("tovi-bench-root");
    home.createDirectory();
    root.createDirectory();
    const auto folders = VantLib::Platform::FolderLocations::forHomeFolder (home, root);
    const auto installFolder = home.getChildFile ("Kelvarn/Tovi3");
    juce::String error;

    if (! ContentLibrary::writeLibrary (installFolder, {"Church true stereo.tovi3"}, error) ||
        ! ContentLibrary::recordInstallation (installFolder, InstarroProperties::Scope::currentUser, folders,
                                              error))
    {
        std::fprintf (stderr, "library: %s\n", error.toRawUTF8());
        return 1;
    }

    const auto impulseFile = installFolder.getChildFile ("Library.Tovi3/Church true stereo.tovi3");
    const auto content = VantLib::readImpulseContainerFile (impulseFile, error, true, false, nullptr);

    if (content == nullptr)
    {
        std::fprintf (stderr, "impulse: %s\n", error.toRawUTF8());
        return 1;
    }

    const auto& impulse = content->audio->samples;
    juce::AudioBuffer<float> noise (numChannels, (int) (20.0 * sampleRate));
    std::mt19937 random (2);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);

    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < noise.getNumSamples(); ++n)
            noise.setSample (c, n, value (random));

    std::printf ("impulse: %s, %d channels, %.2f s at %.0f Hz; %.0f s of noise per case%s\n",
                 impulseFile.getFileName().toRawUTF8(), impulse.getNumChannels(),
                 impulse.getNumSamples() / content->audio->sampleRate, content->audio->sampleRate, seconds,
                 smoke ? " (smoke run)" : "");
    std::printf ("%-6s %-36s %14s %9s %14s %8s\n", "block", "run", "CPU s/audio s", "vs engine",
                 "p99.9 call us", "% block");

    for (const int blockSize : {64, 512})
    {
        const auto engine = measureEngine (impulse, noise, blockSize, warmUp, seconds);
        const auto plugin = measurePlugin (folders, noise, blockSize, warmUp, seconds);
        const double blockUs = blockSize / sampleRate * 1.0e6;

        for (const auto& [name, figures] : {std::make_pair ("OptimizedConvolution alone", engine),
                                            std::make_pair ("Tovi3 (compressor, 20 ms pre-delay)", plugin)})
            std::printf ("%-6d %-36s %14.5f %9.2f %14.1f %8.1f\n", blockSize, name, figures.cpuPerAudioSecond,
                         figures.cpuPerAudioSecond / engine.cpuPerAudioSecond, figures.p999Us,
                         100.0 * figures.p999Us / blockUs);
    }

    home.deleteRecursively();
    root.deleteRecursively();
    return 0;
}
