/*
 * Feeds AudioLevelAnalyzer blocks of known content and compares its peak, hold and mean square per
 * channel with values worked out in the test. Each test or case starts with a fresh analyser,
 * because held levels and the mean-square memory carry over from block to block. A block is
 * usually 480 samples at 48 kHz, or 10 ms, so loops count time in blocks: 200 make the two seconds
 * of the hold.
 */
#include "analyzer/AudioLevelAnalyzer.h"
#include "analyzer/AnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using VantLib::AudioLevelAnalyzer;

namespace
{
constexpr double levelSampleRate = 48000.0;
constexpr int blockSize = 480;

juce::AudioBuffer<float> constantBlock (int numChannels, float value, int numSamples = blockSize)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), value, numSamples);

    return block;
}

juce::AudioBuffer<float> silentBlock (int numChannels)
{
    juce::AudioBuffer<float> block (numChannels, blockSize);
    block.clear();
    return block;
}
} // namespace

TEST (AudioLevelAnalyzer, theFirstBlockSetsTheFactorsForItsRateAndLength)
{
    AudioLevelAnalyzer analyzer;
    analyzer.process (silentBlock (2), 2, levelSampleRate);

    // Factors per block: 0.1^(480 / 48000) = 0.97724 for the peak, a fall of 20 dB per second, and
    // 0.5^0.01 = 0.99309 for the hold, which halves in a second. The hold length is two seconds of
    // samples.
    EXPECT_NEAR (analyzer.getPeakDecay(), 0.97724, 1e-5);
    EXPECT_NEAR (analyzer.getHoldDecay(), 0.99309, 1e-5);
    EXPECT_EQ (analyzer.getHoldLengthSamples(), 96000);
    EXPECT_FLOAT_EQ (analyzer.getMeanSquareCoefficient(), (float) std::pow (0.01, 1.0 / 48000.0));

    // A new length or rate must recompute the factors; two seconds are now 88200 samples.
    analyzer.process (constantBlock (2, 0.0f, 960), 2, 44100.0);
    EXPECT_NEAR (analyzer.getPeakDecay(), std::pow (0.1, 960.0 / 44100.0), 1e-6);
    EXPECT_EQ (analyzer.getHoldLengthSamples(), 88200);
}

TEST (AudioLevelAnalyzer, theMeanSquareSettlesAtTheSignalsPower)
{
    struct Case
    {
        const char* signal;
        float expected;
    };

    for (const auto& c : {Case{"square", 1.0f}, Case{"sine", 0.5f}})
    {
        AudioLevelAnalyzer analyzer;
        const bool square = juce::String (c.signal) == "square";

        // Three seconds: the one-pole memory keeps 0.01^3 of the start.
        for (int b = 0; b < 300; ++b)
        {
            auto block = tovi::test::makeSine (2, blockSize, 1000.0, levelSampleRate, 1.0f,
                                               (juce::int64) b * blockSize);

            // Half periods of 24 samples on the running sample index make a 1 kHz square wave
            // whose phase continues across blocks. Its power is 1, against 0.5 for the sine.
            if (square)
                for (int k = 0; k < blockSize; ++k)
                    block.setSample (0, k, ((b * blockSize + k) / 24) % 2 == 0 ? 1.0f : -1.0f);

            analyzer.process (block, 1, levelSampleRate);
        }

        EXPECT_NEAR (analyzer.getMeanSquare (0), c.expected, 0.01f) << c.signal;
        EXPECT_EQ (analyzer.getMeanSquare (1), 0.0f) << "one channel measured";
    }
}

TEST (AudioLevelAnalyzer, blockLevelsAboveTwentyDecibelsOverFullScaleAreCut)
{
    AudioLevelAnalyzer analyzer;
    auto block = silentBlock (1);
    // The negative sample shows that the magnitude is cut: 20 becomes 10, for peak and hold alike.
    block.setSample (0, 100, -20.0f);
    analyzer.process (block, 1, levelSampleRate);

    EXPECT_EQ (analyzer.getPeak (0), 10.0f);
    EXPECT_EQ (analyzer.getHold (0), 10.0f);
    EXPECT_GT (analyzer.getMeanSquare (0), 0.0f);
}

TEST (AudioLevelAnalyzer, thePeakFallsAtOnceAndTheHoldAfterTwoSeconds)
{
    AudioLevelAnalyzer analyzer;
    analyzer.process (constantBlock (1, 0.5f), 1, levelSampleRate);
    const float peakDecay = (float) std::pow (0.1, 0.01);
    const float holdDecay = (float) std::pow (0.5, 0.01);
    float peak = 0.5f, hold = 0.5f;

    // The hold stays until 96000 samples have passed (block 200), then falls once per block.
    for (int b = 1; b <= 210; ++b)
    {
        // Even blocks carry the buffer's cleared flag, odd ones hold zeros written as samples;
        // both must decay alike.
        const bool markedSilent = b % 2 == 0;
        analyzer.process (markedSilent ? silentBlock (1) : constantBlock (1, 0.0f), 1, levelSampleRate);
        peak *= peakDecay;

        // Block 200 ends 200 x 480 = 96000 samples after the last loud one and is the first in
        // which the hold falls.
        if (b >= 200)
            hold *= holdDecay;

        ASSERT_NEAR (analyzer.getPeak (0), peak, peak * 1e-4f) << "block " << b;
        ASSERT_NEAR (analyzer.getHold (0), hold, hold * 1e-4f) << "block " << b;
    }
}

TEST (AudioLevelAnalyzer, aSteadySignalNeverReadsBelowTheLevelOfTheBlockJustMeasured)
{
    struct Case
    {
        const char* name;
        std::function<float (int)> sample;
    };

    // A block holds 9.97 periods of the 997 Hz sine, so block maxima vary slightly and the falling
    // peak must be lifted by a louder block.
    const Case cases[] = {
        {"constant half scale", [] (int) { return 0.5f; }},
        {"full-scale sine of 997 Hz", [] (int n)
         { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * n / levelSampleRate); }},
    };

    for (const auto& testCase : cases)
    {
        AudioLevelAnalyzer analyzer;
        juce::AudioBuffer<float> block (1, blockSize);

        // Three seconds: past the hold time, so a falling hold would show too.
        for (int b = 0; b < 300; ++b)
        {
            float level = 0.0f;

            for (int k = 0; k < blockSize; ++k)
            {
                block.setSample (0, k, testCase.sample (b * blockSize + k));
                level = std::max (level, std::abs (block.getSample (0, k)));
            }

            analyzer.process (block, 1, levelSampleRate);
            // A peak that decayed after taking in the new block would read below the level just
            // measured.
            ASSERT_GE (analyzer.getPeak (0), level) << testCase.name << ", block " << b;
            ASSERT_GE (analyzer.getHold (0), level) << testCase.name << ", block " << b;
            ASSERT_LE (analyzer.getPeak (0), 1.0f) << testCase.name << ", block " << b;
        }
    }
}

TEST (AudioLevelAnalyzer, onlyTheChannelsAskedForAndPresentAreMeasured)
{
    struct Case
    {
        int bufferChannels, argument, measured;
    };

    // The number measured is the smallest of buffer channels, requested channels and 16, but not
    // below 0: 24 and 24 give 16, -1 gives 0.
    for (const auto& c :
         {Case{24, 24, 16}, Case{4, 2, 2}, Case{2, 8, 2}, Case{2, 0, 0}, Case{0, 2, 0}, Case{2, -1, 0}})
    {
        AudioLevelAnalyzer analyzer;
        // Gives all 16 channels a known 0.25, so that a channel left out of the second block can
        // be told from a measured one.
        analyzer.process (constantBlock (16, 0.25f), 16, levelSampleRate);
        analyzer.process (constantBlock (c.bufferChannels, 0.5f), c.argument, levelSampleRate);

        EXPECT_EQ (analyzer.getNumChannelsInLastBlock(), c.measured);

        for (int channel = 0; channel < 16; ++channel)
            EXPECT_EQ (analyzer.getPeak (channel), channel < c.measured ? 0.5f : 0.25f)
                << c.bufferChannels << " channels, " << c.argument << " asked, channel " << channel
                << ": unmeasured channels keep their values";
    }

    AudioLevelAnalyzer analyzer;
    EXPECT_EQ (analyzer.getPeak (16), 0.0f);
    EXPECT_EQ (analyzer.getHold (-1), 0.0f);
    EXPECT_EQ (analyzer.getMeanSquare (100), 0.0f);
}

TEST (AudioLevelAnalyzer, samplesThatAreNotFiniteCountAsSilence)
{
    AudioLevelAnalyzer analyzer;
    auto block = constantBlock (2, 0.5f);
    // The bad samples sit among values of 0.5, so the right reading is still exactly 0.5; a NaN
    // let into the mean square would stay there for good.
    block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    block.setSample (1, 20, std::numeric_limits<float>::infinity());
    block.setSample (1, 21, -std::numeric_limits<float>::infinity());
    analyzer.process (block, 2, levelSampleRate);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (analyzer.getPeak (c), 0.5f);
        EXPECT_EQ (analyzer.getHold (c), 0.5f);
        EXPECT_TRUE (std::isfinite (analyzer.getMeanSquare (c)));
        EXPECT_GT (analyzer.getMeanSquare (c), 0.0f);
    }
}

TEST (AudioLevelAnalyzer, aSampleRateThatIsNotPositiveMeasuresNothing)
{
    // Infinity is positive yet unusable as a rate, so it is refused along with zero, negative and
    // NaN.
    for (double rate :
         {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        AudioLevelAnalyzer analyzer;
        analyzer.process (constantBlock (2, 0.5f), 2, rate);
        EXPECT_EQ (analyzer.getNumChannelsInLastBlock(), 0) << rate;
        EXPECT_EQ (analyzer.getPeak (0), 0.0f) << rate;
        EXPECT_EQ (analyzer.getMeanSquare (0), 0.0f) << rate;
    }
}
