/*
 * Checks the analysis windows against hand-worked values and against cosine series computed in
 * double precision. The value tests go through the same path: fillOf renders a window into a
 * two-channel buffer and returns its samples, and expectNear compares these with a literal list or
 * with the output of cosineSeries. Other tests call applyTo or fillWith directly, to look at the
 * buffer's cleared flag and at buffers without samples or channels. The last tests cover names,
 * gain corrections and the lookup by code, including codes that have no window of their own.
 */
#include "windows/AnalysisWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using VantLib::AudioWindow;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Returns channel 0 after comparing it with channel 1 sample by sample, so each test using this
// helper also checks that a fill reaches both channels.
std::vector<float> fillOf (const AudioWindow& window, int numSamples, bool inverted = false)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();

    if (inverted)
        window.fillInverted (buffer);
    else
        window.fillWith (buffer);

    std::vector<float> values;

    for (int i = 0; i < numSamples; ++i)
    {
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "every channel the same";
        values.push_back (buffer.getSample (0, i));
    }

    return values;
}

void expectNear (const std::vector<float>& actual, const std::vector<double>& expected, double tolerance)
{
    // A size mismatch leaves this helper at once, so the loop never reads past the end of actual;
    // the calling test itself carries on.
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "sample " << i;
}

/** The cosine series a0 - a1 cos 2 pi u + a2 cos 4 pi u - a3 cos 6 pi u in double precision. */
std::vector<double> cosineSeries (int numSamples, std::vector<double> a, double offset = 0.0)
{
    std::vector<double> values;

    for (int j = 0; j < numSamples; ++j)
    {
        // The divisor spans first to last sample, so numSamples must be at least 2. With offset 0
        // the last sample lands on u = 1 and the window is symmetric.
        const double u = (j + offset) / (numSamples - 1);
        double w = 0.0;

        for (size_t k = 0; k < a.size(); ++k)
            w += (k % 2 == 0 ? 1.0 : -1.0) * a[k] * std::cos (2.0 * pi * static_cast<double> (k) * u);

        values.push_back (w);
    }

    return values;
}
} // namespace

TEST (AnalysisWindows, hannOverFiveSamples)
{
    expectNear (fillOf (VantLib::HannWindow(), 5), {0.0, 0.5, 1.0, 0.5, 0.0}, 1.0e-6);
}

TEST (AnalysisWindows, hammingOverThreeSamples)
{
    // The ends are 0.54 - 0.46 = 0.08, and the middle, where the cosine is -1, is 0.54 + 0.46 = 1.
    expectNear (fillOf (VantLib::HammingWindow(), 3), {0.08, 1.0, 0.08}, 1.0e-6);
}

TEST (AnalysisWindows, invertedHannOverThreeSamples)
{
    expectNear (fillOf (VantLib::HannWindow(), 3, true), {1.0, 0.0, 1.0}, 1.0e-6);
}

TEST (AnalysisWindows, blackmanHarrisIsEvaluatedHalfAStepLate)
{
    const auto bh = [] (int n) { return cosineSeries (n, {0.35875, 0.48829, 0.14128, 0.01168}, 0.5); };

    // With the half step, u runs 0.125, 0.375, 0.625, 0.875, 1.125. The last point lies past the
    // end of the period and repeats the first value, so the result is not symmetric.
    expectNear (fillOf (VantLib::BlackmanHarrisWindow(), 5),
                {0.021736, 0.695764, 0.695764, 0.021736, 0.021736}, 1.0e-6);
    expectNear (fillOf (VantLib::BlackmanHarrisWindow(), 5), bh (5), 1.0e-6);
    // Two samples give u = 0.5 and 1.5, both at the peak, where the four coefficients add up to 1.
    expectNear (fillOf (VantLib::BlackmanHarrisWindow(), 2), {1.0, 1.0}, 1.0e-6);
}

TEST (AnalysisWindows, longWindowsFollowTheirCosineSeries)
{
    constexpr int n = 1024;

    expectNear (fillOf (VantLib::HannWindow(), n), cosineSeries (n, {0.5, 0.5}), 2.0e-6);
    expectNear (fillOf (VantLib::HammingWindow(), n), cosineSeries (n, {0.54, 0.46}), 2.0e-6);
    expectNear (fillOf (VantLib::BlackmanWindow2(), n), cosineSeries (n, {0.42, 0.5, 0.08}), 2.0e-6);
    expectNear (fillOf (VantLib::BlackmanHarrisWindow(), n),
                cosineSeries (n, {0.35875, 0.48829, 0.14128, 0.01168}, 0.5), 2.0e-6);
}

TEST (AnalysisWindows, applyToMultipliesAndRemovesTheClearMark)
{
    juce::AudioBuffer<float> buffer (1, 5);

    for (int i = 0; i < 5; ++i)
        buffer.setSample (0, i, 2.0f);

    VantLib::HannWindow().applyTo (buffer);
    const float expected[] = {0.0f, 1.0f, 2.0f, 1.0f, 0.0f};

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (buffer.getSample (0, i), expected[i], 2.0e-6f) << i;

    // A JUCE buffer marked clear may skip work on its samples, so a window that writes through it
    // must drop the mark even when the product stays zero.
    juce::AudioBuffer<float> cleared (1, 5);
    cleared.clear();
    ASSERT_TRUE (cleared.hasBeenCleared());

    VantLib::HannWindow().applyTo (cleared);
    EXPECT_FALSE (cleared.hasBeenCleared());
    // With the mark gone, getMagnitude scans the real samples, so this zero is measured and not
    // assumed.
    EXPECT_EQ (cleared.getMagnitude (0, 5), 0.0f);
}

TEST (AnalysisWindows, emptyBuffersAreOnlyMarkedNotClear)
{
    // The mark has to go even though there is no sample to write; the buffer without channels only
    // has to come through the call unchanged in shape.
    juce::AudioBuffer<float> noSamples (2, 0);
    noSamples.clear();
    VantLib::HammingWindow().fillWith (noSamples);
    EXPECT_FALSE (noSamples.hasBeenCleared());

    juce::AudioBuffer<float> noChannels (0, 8);
    VantLib::HammingWindow().fillWith (noChannels);
    EXPECT_EQ (noChannels.getNumChannels(), 0);
}

TEST (AnalysisWindows, rectangularFillsOnesInvertedZerosAndLeavesAudioAlone)
{
    const VantLib::RectangularWindow rectangular;

    // Tolerance 0 demands exact ones and zeros, unlike the cosine windows, which are allowed
    // rounding.
    expectNear (fillOf (rectangular, 4), {1.0, 1.0, 1.0, 1.0}, 0.0);
    expectNear (fillOf (rectangular, 4, true), {0.0, 0.0, 0.0, 0.0}, 0.0);
    EXPECT_EQ (rectangular.getAmplitudeCorrection(), 1.0f);

    // The fixed seed gives the same noise in every run, and the comparison below is exact:
    // applying this window may not change a single bit of value.
    juce::Random random (7);
    juce::AudioBuffer<float> noise (1, 16), original (1, 16);

    for (int i = 0; i < 16; ++i)
        noise.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);

    original.makeCopyOf (noise);
    rectangular.applyTo (noise);

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (noise.getSample (0, i), original.getSample (0, i));
}

// The mean of a cosine series over a whole period is its constant term a0, so the correction is 1
// / a0: 2 for Hann (a0 = 0.5), about 2.787 for Blackman Harris (a0 = 0.35875).
TEST (AnalysisWindows, namesAndAmplitudeCorrectionsUndoTheCoherentGain)
{
    struct Expected
    {
        const AudioWindow& window;
        const char* name;
        double a0;
    };

    const Expected expected[] = {{VantLib::windowForCode (11), "Blackman Harris", 0.35875},
                                 {VantLib::windowForCode (12), "Hann", 0.5},
                                 {VantLib::windowForCode (13), "Hamming", 0.54},
                                 {VantLib::windowForCode (14), "Blackman", 0.42},
                                 {VantLib::windowForCode (20), "Rectangular", 1.0}};

    for (const auto& e : expected)
    {
        EXPECT_EQ (e.window.getName(), juce::String (e.name));
        EXPECT_NEAR (e.window.getAmplitudeCorrection(), 1.0 / e.a0, 1.0e-6) << e.name;
    }
}

TEST (AnalysisWindows, codesPickTheSharedWindows)
{
    const char* expectedNames[] = {"Blackman",        // 10: not a code
                                   "Blackman Harris", // 11
                                   "Hann",            // 12
                                   "Hamming",         // 13
                                   "Blackman",
                                   "Blackman",
                                   "Blackman",
                                   "Blackman",
                                   "Blackman",
                                   "Blackman",    // 14-19
                                   "Rectangular", // 20
                                   "Blackman"};   // 21: not a code

    // The table starts at code 10, hence the index code - 10; a new row must keep that alignment.
    for (int code = 10; code <= 21; ++code)
        EXPECT_EQ (VantLib::windowForCode (code).getName(), juce::String (expectedNames[code - 10])) << code;

    EXPECT_EQ (&VantLib::windowForCode (12), &VantLib::windowForCode (12))
        << "one shared instance per window";
    // A code out of range gets the very same object as code 14, not an equal copy.
    EXPECT_EQ (&VantLib::windowForCode (-5), &VantLib::windowForCode (14));
}
