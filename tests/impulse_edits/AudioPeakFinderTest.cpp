/*
 * Checks peak finding on two levels, using signals that are silent except for a few spikes at
 * known positions. AudioPeakFinder works on one channel with a window and distance in samples and
 * returns peaks with the largest magnitude first. ImpulseAnalysis takes milliseconds and a buffer
 * of several channels, and adds a limit on the number of peaks and a threshold shared by the
 * channels. Expected values are written as sample positions and magnitudes, so peak times are
 * turned back into samples before comparing.
 */
#include "impulse_edits/AudioPeakFinder.h"
#include "impulse_edits/ImpulseAnalysis.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using VantLib::AudioPeakFinder;
using VantLib::ImpulseAnalysis;

namespace
{
/** A signal of the given length that is zero except at the given positions. */
std::vector<float> spikes (int length, const std::map<int, float>& values)
{
    std::vector<float> signal ((size_t) length, 0.0f);

    for (const auto& [position, value] : values)
        signal[(size_t) position] = value;

    return signal;
}

/** (position, magnitude) of each peak, in list order. */
std::vector<std::pair<int, float>> describe (const AudioPeakFinder::MagnitudePeakList& peaks, double rate)
{
    std::vector<std::pair<int, float>> result;

    // Rounds instead of truncating, since position / rate * rate may land just below the whole
    // number.
    for (const auto& peak : peaks)
        result.emplace_back ((int) std::lround (peak.time * rate), peak.magnitude);

    return result;
}
} // namespace

TEST (AudioPeakFinder, KeepsTheLoudestSampleOfEachNeighbourhoodLargestFirst)
{
    struct Case
    {
        const char* name;
        std::map<int, float> signal;
        int distance, maxPeaks;
        std::vector<std::pair<int, float>> expected;
    };

    // The distance is inclusive: with 2, a spike at 12 belongs to the neighbourhood of the one at
    // 10, while a spike at 13 is a separate peak. Magnitudes are compared without sign, so -0.9
    // ranks first as 0.9 and -0.5 only ties with 0.5, where the earlier sample stays.
    const std::vector<Case> cases{
        {"separate peaks, largest first",
         {{10, 0.5f}, {20, -0.9f}, {30, 0.7f}},
         2,
         10,
         {{20, 0.9f}, {30, 0.7f}, {10, 0.5f}}},
        {"a louder sample within the distance moves the peak", {{10, 0.5f}, {12, 0.8f}}, 2, 10, {{12, 0.8f}}},
        {"an equal sample within the distance does not replace it",
         {{10, 0.5f}, {12, -0.5f}},
         2,
         10,
         {{10, 0.5f}}},
        {"a quieter sample within the distance is dropped", {{10, 0.5f}, {12, 0.3f}}, 2, 10, {{10, 0.5f}}},
        {"just beyond the distance is a peak of its own",
         {{10, 0.5f}, {13, 0.3f}},
         2,
         10,
         {{10, 0.5f}, {13, 0.3f}}},
        {"only the strongest peaks are kept",
         {{10, 0.2f}, {20, 0.4f}, {30, 0.3f}, {40, 0.1f}},
         2,
         2,
         {{20, 0.4f}, {30, 0.3f}}},
        {"samples beyond the window are not examined", {{10, 0.5f}, {99, 1.0f}}, 2, 10, {{10, 0.5f}}},
    };

    constexpr double rate = 1000.0;

    for (const auto& c : cases)
    {
        const auto signal = spikes (100, c.signal);
        const auto peaks =
            AudioPeakFinder::findMagnitudePeaks (signal.data(), 99, c.distance, c.maxPeaks, rate);
        EXPECT_EQ (describe (peaks, rate), c.expected) << c.name;

        for (const auto& peak : peaks)
            EXPECT_EQ (peak.getGain(), 1.0f) << c.name;
    }
}

TEST (AudioPeakFinder, GivesTimesInSecondsOfTheRecording)
{
    const auto signal = spikes (1000, {{441, 1.0f}});
    const auto peaks = AudioPeakFinder::findMagnitudePeaks (signal.data(), 1000, 2, 5, 44100.0);

    ASSERT_EQ (peaks.size(), 1u);
    EXPECT_DOUBLE_EQ (peaks[0].time, 0.01);
}

TEST (AudioPeakFinder, SilenceHasNoPeaks)
{
    const std::vector<float> silence (500, 0.0f);
    EXPECT_TRUE (AudioPeakFinder::findMagnitudePeaks (silence.data(), 500, 2, 10, 44100.0).empty());
}

TEST (ImpulseAnalysisPeaks, DistanceInSamplesIsAtLeastTwo)
{
    EXPECT_EQ (ImpulseAnalysis::getPeakDistance (0.01), 2); // 0.441 samples
    EXPECT_EQ (ImpulseAnalysis::getPeakDistance (0.1), 4);  // 4.41
    EXPECT_EQ (ImpulseAnalysis::getPeakDistance (2.0), 88); // 88.2
    // Negative and NaN settings also end at the minimum. NaN compares false with everything and
    // has no defined conversion to int, so it has to be caught before the cast.
    EXPECT_EQ (ImpulseAnalysis::getPeakDistance (-5.0), 2);
    EXPECT_EQ (ImpulseAnalysis::getPeakDistance (std::numeric_limits<double>::quiet_NaN()), 2);
}

TEST (ImpulseAnalysisPeaks, AtMostAThousandPeaksPerChannel)
{
    // 300 ms at 44100 Hz is 13230 samples; with a distance of 4 that would allow 3307 peaks.
    juce::AudioBuffer<float> impulse (1, 13230);
    impulse.clear();

    // Spikes five samples apart lie beyond the distance of 4, so each is a peak: 2646 candidates
    // for 1000 places. The slight rise makes their order unambiguous, from 0.5 up to 0.63225 at
    // sample 13225.
    for (int i = 0; i < 13230; i += 5)
        impulse.setSample (0, i, 0.5f + (float) i * 1.0e-5f);

    ImpulseAnalysis::Settings settings;
    settings.windowSizeMs = 300.0;
    settings.peakDistanceMs = 0.1;
    // A threshold this low cuts none of the spikes, leaving the limit as the only thing that
    // shortens the list.
    settings.relativeThresholdDb = 200.0;

    const auto peaks = ImpulseAnalysis::findPeaks (impulse, 44100.0, settings);

    ASSERT_EQ (peaks.size(), 1u);
    ASSERT_EQ (peaks[0].size(), 1000u);

    // The loudest are the latest samples of the ramp.
    EXPECT_NEAR (peaks[0].front().time, 13225.0 / 44100.0, 1.0e-12);
}

TEST (ImpulseAnalysisPeaks, WindowOfZeroFindsNoPeaks)
{
    juce::AudioBuffer<float> impulse (2, 1000);
    impulse.clear();
    // The spike on the very first sample would be found if a window of zero were raised to one
    // sample. The result still has a list for each channel.
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 10, 1.0f);

    ImpulseAnalysis::Settings settings;
    settings.windowSizeMs = 0.0;

    const auto peaks = ImpulseAnalysis::findPeaks (impulse, 44100.0, settings);

    ASSERT_EQ (peaks.size(), 2u);
    EXPECT_TRUE (peaks[0].empty());
    EXPECT_TRUE (peaks[1].empty());
}

TEST (ImpulseAnalysisPeaks, PeaksBelowTheRelativeThresholdOfTheLoudestChannelAreCut)
{
    // Channel 0's first peak (1.0) sets the level for both channels: 20 dB below it is 0.1.
    juce::AudioBuffer<float> impulse (2, 4410);
    impulse.clear();
    impulse.setSample (0, 100, 1.0f);
    impulse.setSample (0, 300, 0.2f);
    impulse.setSample (0, 500, 0.05f);
    impulse.setSample (1, 100, 0.5f);
    impulse.setSample (1, 300, 0.11f);
    // Measured against its own loudest peak of 0.5, channel 1 would have a threshold of 0.05 and
    // keep this 0.09. It is dropped because the level comes from channel 0.
    impulse.setSample (1, 500, 0.09f);

    ImpulseAnalysis::Settings settings;
    // 100 ms at 44100 Hz are 4410 samples, the whole buffer, so the missing spikes are cut by the
    // threshold and not by the window.
    settings.windowSizeMs = 100.0;
    settings.relativeThresholdDb = 20.0;

    const auto peaks = ImpulseAnalysis::findPeaks (impulse, 44100.0, settings);

    ASSERT_EQ (peaks.size(), 2u);
    EXPECT_EQ (describe (peaks[0], 44100.0), (std::vector<std::pair<int, float>>{{100, 1.0f}, {300, 0.2f}}));
    EXPECT_EQ (describe (peaks[1], 44100.0), (std::vector<std::pair<int, float>>{{100, 0.5f}, {300, 0.11f}}));
}

TEST (ImpulseAnalysisPeaks, AnImpulseWithoutChannelsOrSamplesGivesNoPeaks)
{
    const ImpulseAnalysis::Settings settings;

    // No channels give no lists at all, whereas three channels without samples give three lists,
    // the last of which is checked to be empty.
    EXPECT_TRUE (ImpulseAnalysis::findPeaks (juce::AudioBuffer<float>(), 44100.0, settings).empty());

    const auto peaks = ImpulseAnalysis::findPeaks (juce::AudioBuffer<float> (3, 0), 44100.0, settings);
    ASSERT_EQ (peaks.size(), 3u);
    EXPECT_TRUE (peaks[2].empty());
}
