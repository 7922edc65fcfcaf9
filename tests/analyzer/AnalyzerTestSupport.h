#pragma once

// Shared by the analyser tests and the analyser threading tests.

#include "analyzer/SpectrumAnalyzerAbstract.h"
#include "analyzer/SpectrumAnalyzerConfiguration.h"
#include "analyzer/SpectrumAnalyzerThread.h"
#include "analyzer/SpectrumReciever.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tovi::test
{

using Setting = std::pair<const char*, juce::var>;

/** A configuration with the given settings on top of the defaults. */
inline std::unique_ptr<VantLib::SpectrumAnalyzerConfiguration>
makeConfiguration (const std::vector<Setting>& settings)
{
    auto configuration = std::make_unique<VantLib::SpectrumAnalyzerConfiguration>();

    for (const auto& [key, value] : settings)
        configuration->setProperty (key, value);

    return configuration;
}

inline constexpr double twoPi = 6.283185307179586;

/** Sines of the given frequency and amplitude in every channel, starting at phase 0 at sample
    startSample. */
inline juce::AudioBuffer<float> makeSine (int numChannels, int numSamples, double frequency,
                                          double sampleRate, float amplitude = 1.0f,
                                          juce::int64 startSample = 0)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < numSamples; ++k)
            buffer.setSample (
                c, k,
                amplitude * (float) std::sin (twoPi * frequency * (double) (startSample + k) / sampleRate));

    return buffer;
}

inline juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, int seed, float amplitude = 1.0f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (seed);

    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < numSamples; ++k)
            buffer.setSample (c, k, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

/** An analyser whose magnitudes the test sets: the shared analysis step on known spectra. */
class FakeAnalyzer : public VantLib::SpectrumAnalyzerAbstract
{
public:
    FakeAnalyzer (const VantLib::SpectrumAnalyzerConfiguration& configuration,
                  const VantLib::DisplayTransformer& geometry, double rate,
                  const std::vector<double>& binFrequenciesHz, bool constantBinWidth)
        : SpectrumAnalyzerAbstract (configuration, geometry, rate)
        , constantWidth (constantBinWidth)
    {
        const int numBins = (int) binFrequenciesHz.size();
        binLogFrequencies.setSize (1, numBins);

        for (int b = 0; b < numBins; ++b)
            binLogFrequencies.setSample (0, b, (float) std::log (binFrequenciesHz[(size_t) b]));

        keepRestoredSpectraIf (settings.numChannels, numBins, true);
        nextMagnitudes.setSize (settings.numChannels, numBins);
        nextMagnitudes.clear();
        nextMeanSquares.makeCopyOf (nextMagnitudes);
    }

    int getBinCountForOneAnalysis() const override { return 1; }
    bool hasConstantBinWidth() const override { return constantWidth; }

    bool analyzeBlock (juce::AudioBuffer<float>&) override
    {
        ++blocksAnalyzed;
        copyBuffer (magnitudes, nextMagnitudes);
        copyBuffer (meanSquares, nextMeanSquares);
        return answer;
    }

    void resetAnalysis() override { ++resets; }

    /** Sets bin b of channel c for the next block. */
    void setMagnitude (int c, int b, float value) { nextMagnitudes.setSample (c, b, value); }

    juce::AudioBuffer<float> nextMagnitudes, nextMeanSquares;
    bool answer = true;
    int blocksAnalyzed = 0;
    int resets = 0;

private:
    const bool constantWidth;
};

/** The points of a path drawn with startNewSubPath and lineTo. */
inline std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);

    while (it.next())
        if (it.elementType == juce::Path::Iterator::startNewSubPath ||
            it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);

    return points;
}

/** The level of each column of a contour: the inverse of y = h - (level - minDb) / rangeDb x h. */
inline std::vector<float> contourLevels (const juce::Path& path, float height, float minDb, float rangeDb)
{
    std::vector<float> levels;

    for (const auto& p : pathPoints (path))
        levels.push_back (minDb + (height - p.y) / height * rangeDb);

    return levels;
}

/** A receiver that counts its calls and, optionally, hands every result straight back. */
class CountingReceiver : public VantLib::SpectrumReciever
{
public:
    void spectrumReady() override { ++calls; }

    std::atomic<int> calls{0};
};

/** A display stand-in on a thread's list of receivers: it takes every result and hands it
    straight back, counting them. */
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
        {
            ++results;
            thread.recycleOutput (output);
        }
    }

    VantLib::SpectrumAnalyzerThread& thread;
    std::atomic<int> results{0};
};

} // namespace tovi::test
