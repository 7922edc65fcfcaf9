// The level analyser's measurements that only the meters' optional facilities use: the running
// maxima with their reset request, and the correlation of the first two channels.

#include "analyzer/AudioLevelAnalyzer.h"

#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using VantLib::AudioLevelAnalyzer;

namespace
{
constexpr double facilityRate = 48000.0;

/** Two channels of a 1 kHz sine of the given amplitudes (a negative one inverts the channel). */
juce::AudioBuffer<float> twoCorrelatedSines (float left, float right, int numSamples = 480)
{
    juce::AudioBuffer<float> block (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // A block of 480 samples holds exactly ten periods of 48 samples, so the same block
        // processed repeatedly joins up without a jump. Sample 12 falls on the crest, where the
        // sine is 1.
        const auto s = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / facilityRate);
        block.setSample (0, i, left * s);
        block.setSample (1, i, right * s);
    }

    return block;
}
} // namespace

TEST (AudioLevelAnalyzerFacilities, theMaximaAreOffUntilAskedForAndKeepTheUncutPeak)
{
    AudioLevelAnalyzer analyzer;
    juce::AudioBuffer<float> loud (2, 480);
    loud.clear();
    // 20.0 lies above the ceiling of 10 that getPeak applies, so the two peak readings below must
    // differ; the -0.5 shows that magnitudes are compared.
    loud.setSample (0, 100, 20.0f);
    loud.setSample (1, 10, -0.5f);

    // This block runs with the maxima off, yet it still feeds the mean-square memory, which is why
    // the reference below has to run through two blocks.
    analyzer.process (loud, 2, facilityRate);
    EXPECT_EQ (analyzer.getMaxPeak (0), 0.0f) << "off";
    EXPECT_EQ (analyzer.getMaxMeanSquare (0), 0.0f);

    analyzer.setMaximaEnabled (true);
    analyzer.process (loud, 2, facilityRate);
    EXPECT_EQ (analyzer.getMaxPeak (0), 20.0f) << "before the ceiling of 10";
    EXPECT_EQ (analyzer.getPeak (0), 10.0f);
    EXPECT_EQ (analyzer.getMaxPeak (1), 0.5f);

    // The highest mean square of any sample of the second block, computed here directly.
    const double c = std::pow (0.01, 1.0 / facilityRate);
    double m = 0.0, highest = 0.0;

    for (int block = 0; block < 2; ++block)
    {
        for (int i = 0; i < 480; ++i)
        {
            const double x2 = (double) loud.getSample (0, i) * loud.getSample (0, i);
            // One-pole average: the old value keeps the share c per sample, and c to the power
            // 48000 is 0.01, so 1 % is left after a second.
            m = (m - x2) * c + x2;

            // The maxima were off during block 0, so its values must not count.
            if (block == 1)
                highest = std::max (highest, m);
        }
    }

    EXPECT_NEAR (analyzer.getMaxMeanSquare (0), highest, highest * 1e-3);
    // The highest value comes at the loud sample 100; the remaining 379 samples let the running
    // value sink to about 96 % of it.
    EXPECT_GT (analyzer.getMaxMeanSquare (0), analyzer.getMeanSquare (0));

    juce::AudioBuffer<float> quiet (2, 480);
    quiet.clear();
    analyzer.process (quiet, 2, facilityRate);
    EXPECT_EQ (analyzer.getMaxPeak (0), 20.0f) << "kept";
    EXPECT_EQ (analyzer.getMaxPeak (5), 0.0f) << "an unmeasured channel";
    EXPECT_EQ (analyzer.getMaxPeak (99), 0.0f) << "an index outside the channels";
}

TEST (AudioLevelAnalyzerFacilities, aResetRequestTakesEffectAtTheNextBlock)
{
    AudioLevelAnalyzer analyzer;
    analyzer.setMaximaEnabled (true);
    analyzer.process (twoCorrelatedSines (0.5f, 0.5f), 2, facilityRate);
    ASSERT_GT (analyzer.getMaxPeak (0), 0.4f);

    analyzer.requestMaximaReset();
    EXPECT_GT (analyzer.getMaxPeak (0), 0.4f) << "nothing changes off the audio thread";

    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    // With zero channels asked for nothing is measured, so the zeros below can come from the
    // pending reset alone.
    analyzer.process (silence, 0, facilityRate);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (analyzer.getMaxPeak (c), 0.0f);
        EXPECT_EQ (analyzer.getMaxMeanSquare (c), 0.0f);
    }
}

TEST (AudioLevelAnalyzerFacilities, theCorrelationTellsEqualInvertedAndSilentChannelsApart)
{
    struct Case
    {
        const char* what;
        float left, right;
        float expected;
    };

    // The result is normalised by level, hence 1 for 0.25 against 0.5; silence would be 0 / 0 and
    // must read as 0.
    const Case cases[] = {{"equal channels", 0.5f, 0.5f, 1.0f},
                          {"one twice as loud", 0.25f, 0.5f, 1.0f},
                          {"inverted", 0.5f, -0.5f, -1.0f},
                          {"silence", 0.0f, 0.0f, 0.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AudioLevelAnalyzer analyzer;
        analyzer.setCorrelationEnabled (true);

        for (int block = 0; block < 20; ++block)
            analyzer.process (twoCorrelatedSines (c.left, c.right), 2, facilityRate);

        EXPECT_NEAR (analyzer.getCorrelation(), c.expected, 1e-3);
    }

    AudioLevelAnalyzer off;
    off.process (twoCorrelatedSines (0.5f, 0.5f), 2, facilityRate);
    EXPECT_EQ (off.getCorrelation(), 0.0f) << "off unless asked for";
}

TEST (AudioLevelAnalyzerFacilities, theExtendedMeasurementNeitherAllocatesNorWaits)
{
    AudioLevelAnalyzer analyzer;
    analyzer.setMaximaEnabled (true);
    analyzer.setCorrelationEnabled (true);
    const auto block = twoCorrelatedSines (0.5f, -0.3f);
    // The first block sets the factors for its rate and length, so it runs before the guard starts
    // watching.
    analyzer.process (block, 2, facilityRate);

    tovi::test::RealtimeGuard guard;

    for (int i = 0; i < 100; ++i)
    {
        // Ten of the hundred blocks also carry out a reset, so that path is under the guard too.
        if (i % 10 == 0)
            analyzer.requestMaximaReset();

        analyzer.process (block, 2, facilityRate);
    }

    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
}
