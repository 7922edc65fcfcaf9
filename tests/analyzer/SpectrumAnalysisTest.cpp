// The shared analysis step: known spectra (set by a fake analyser) through fade-in, combining,
// hold, column mapping, tilt, peaks, bars and curves.

#include "analyzer/AnalyzerTestSupport.h"
#include "analyzer/SpectrumAnalyzerFFT.h"
#include "support/CheckedAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tovi::test::FakeAnalyzer;
using Output = VantLib::SpectrumAnalyzerAbstract::Output;

namespace
{
constexpr double analysisSampleRate = 48000.0;
// A height of 1000 pixels over a range of 100 dB gives 10 pixels per decibel, so half amplitude
// (-6.02 dB) lies at y = 60.2.
constexpr float height = 1000.0f;
constexpr float analysisMinDb = -100.0f;
constexpr float rangeDb = 100.0f;

/** Columns of one octave each from 500 Hz; bin i sits at 500 x 2^(i + 1), so its lower edge
    (halfway to the bin below, in ln frequency) lies in the middle of column i. */
struct OctaveColumns
{
    explicit OctaveColumns (int numColumns)
        : width (numColumns)
    {
    }

    VantLib::DisplayTransformer geometry() const
    {
        // The right edge is width octaves above 500 Hz, which makes each column exactly one
        // octave: four columns span 500 Hz to 8 kHz.
        return {width, (int) height, std::log (500.0f), std::log (500.0f * std::pow (2.0f, (float) width))};
    }

    std::vector<double> bins() const
    {
        std::vector<double> frequencies;

        for (int i = 0; i < width; ++i)
            frequencies.push_back (500.0 * std::pow (2.0, i + 1));

        return frequencies;
    }

    int width;
};

// Puts the display settings in front of the test's own. makeConfiguration sets properties in
// order, so a test that passes one of these keys, such as ShowContour as false, overrides the
// value given here.
std::vector<tovi::test::Setting> withDisplay (std::vector<tovi::test::Setting> settings)
{
    settings.insert (
        settings.begin(),
        {{"ShowContour", true}, {"DisplayMinDb", analysisMinDb}, {"DisplayMaxDb", analysisMinDb + rangeDb}});
    return settings;
}

/** A fake analyser over octave columns; constant octave width (no tilt) unless said. */
struct Fixture
{
    Fixture (int numColumns, const std::vector<tovi::test::Setting>& settings, bool constantBinWidth = false,
             double rate = analysisSampleRate)
        : columns (numColumns)
        , configuration (tovi::test::makeConfiguration (withDisplay (settings)))
        , analyzer (*configuration, columns.geometry(), rate, columns.bins(), constantBinWidth)
    {
        // Done in the constructor so that a test's first result comes after the fade-in. It also
        // means that blocksAnalyzed already stands at 1 when a test begins.
        skipWarmUp();
    }

    // Feeds one silent block as long as the remaining fade-in, 6000 samples at 48 kHz, which uses
    // it up in a single call.
    void skipWarmUp()
    {
        juce::AudioBuffer<float> block (analyzer.getSettings().numChannels, analyzer.getWarmUpRemaining());
        block.clear();
        analyzer.analyze (block, false, -1.0f, -1.0f);
    }

    // Sets the bins of one channel from the front; values stay in force for later blocks until
    // they are set again, and bins past the list keep theirs.
    void setChannel (int c, const std::vector<float>& magnitudes)
    {
        for (size_t b = 0; b < magnitudes.size(); ++b)
            analyzer.setMagnitude (c, (int) b, magnitudes[b]);
    }

    // Runs one block through the analyser. The fake ignores the samples and answers with the
    // magnitudes set beforehand, so the noise affects the input peak, while numSamples decides how
    // much time passes for holds and fades. The negative defaults of from and to mean no
    // selection.
    std::unique_ptr<Output> analyze (int numSamples = 480, bool selectionChanged = false, float from = -1.0f,
                                     float to = -1.0f)
    {
        auto block = tovi::test::makeNoise (analyzer.getSettings().numChannels, numSamples, 1, 0.1f);
        return analyzer.analyze (block, selectionChanged, from, to);
    }

    static std::vector<float> levels (const juce::Path& contour)
    {
        return tovi::test::contourLevels (contour, height, analysisMinDb, rangeDb);
    }

    // Declared in this order because members are initialised in it: the analyser's constructor
    // arguments read both columns and configuration.
    OctaveColumns columns;
    std::unique_ptr<VantLib::SpectrumAnalyzerConfiguration> configuration;
    FakeAnalyzer analyzer;
};

float decibels (float amplitude)
{
    return 20.0f * std::log10 (amplitude);
}

void expectRectangle (const juce::Rectangle<float>& actual, const juce::Rectangle<float>& expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1e-3f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1e-3f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-3f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-3f);
}
} // namespace

TEST (SpectrumAnalysis, aBlockOfTheWrongChannelCountGivesNoResultAndChangesNothing)
{
    Fixture f (4, {});
    juce::AudioBuffer<float> threeChannels (3, 480);
    threeChannels.clear();
    const int remaining = f.analyzer.getWarmUpRemaining();

    // The default configuration takes two channels. The refusal has to come before the analysis
    // step, which the unchanged block count shows.
    EXPECT_EQ (f.analyzer.analyze (threeChannels, false, -1.0f, -1.0f), nullptr);
    EXPECT_EQ (f.analyzer.blocksAnalyzed, 1) << "only the warm-up block";
    EXPECT_EQ (f.analyzer.getWarmUpRemaining(), remaining);
}

TEST (SpectrumAnalysis, noNewSpectrumGivesNoResultAndKeepsTheStorage)
{
    Fixture f (4, {});
    f.analyzer.answer = false;

    auto storage = std::make_unique<Output>();
    // The raw address outlives the transfer of ownership, so it can show later whether the same
    // object came back.
    auto* const storedObject = storage.get();
    auto block = tovi::test::makeNoise (2, 480, 1);

    EXPECT_EQ (f.analyzer.analyze (block, false, -1.0f, -1.0f, storage), nullptr);
    // Storage is taken over when there is a result to fill; after an empty answer the caller must
    // still own it for the next call.
    EXPECT_EQ (storage.get(), storedObject);

    f.analyzer.answer = true;
    auto result = f.analyzer.analyze (block, false, -1.0f, -1.0f, storage);
    EXPECT_EQ (result.get(), storedObject) << "a result refills the storage it is given";
    EXPECT_EQ (storage, nullptr);
}

TEST (SpectrumAnalysis, aNewAnalyserFadesItsInputInOverAnEighthOfASecond)
{
    auto configuration = tovi::test::makeConfiguration ({});
    // Built directly, as Fixture would use up the fade-in. The 6000 samples are 48000 / 8.
    FakeAnalyzer analyzer (*configuration, OctaveColumns (4).geometry(), analysisSampleRate,
                           OctaveColumns (4).bins(), false);
    ASSERT_EQ (analyzer.getWarmUpRemaining(), 6000);

    // Blocks of ones show the ramp they were multiplied by: sample k of the whole stream by k / 6000.
    int position = 0;

    // The lengths put the end of the ramp inside the third block: it starts at 5500, reaches full
    // gain at 6000 and ends at 6500, so it still counts as warming up.
    for (int blockLength : {1000, 4500, 1000})
    {
        juce::AudioBuffer<float> ones (2, blockLength);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, blockLength);

        const auto result = analyzer.analyze (ones, false, -1.0f, -1.0f);
        ASSERT_NE (result, nullptr);
        EXPECT_TRUE (result->warmingUp) << position;
        EXPECT_EQ (result->inputPeakDb, 0.0f) << "the peak is measured before the fade";

        // analyze scales the caller's buffer in place, so the gain can be read from it: sample
        // 1000 is 1000 / 6000 = 0.1667.
        for (int k = 0; k < blockLength; k += 250)
            EXPECT_NEAR (ones.getSample (1, k), juce::jmin (1.0f, (float) (position + k) / 6000.0f), 1e-5f)
                << "sample " << position + k;

        position += blockLength;
    }

    juce::AudioBuffer<float> silence (2, 100);
    silence.clear();
    EXPECT_FALSE (analyzer.analyze (silence, false, -1.0f, -1.0f)->warmingUp);
}

TEST (SpectrumAnalysis, silenceReadsNoInputPeakAndDrawsNoBars)
{
    Fixture f (4, {});
    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();

    const auto result = f.analyzer.analyze (silence, false, -1.0f, -1.0f);
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->inputPeakDb, -10000.0f);
    EXPECT_EQ (result->maxLevelDb, -10000.0f);
    // The lists are indexed by a bit set of channels: 0 is the empty set, 1 channel 0, 2 channel 1
    // and 3 both, so two channels need 1 << 2 = 4 lists.
    ASSERT_EQ (result->segments.size(), 4);

    for (const auto& list : result->segments)
        EXPECT_TRUE (list.isEmpty());

    auto half = tovi::test::makeSine (2, 480, 1000.0, analysisSampleRate, 0.5f);
    EXPECT_NEAR (f.analyzer.analyze (half, false, -1.0f, -1.0f)->inputPeakDb, decibels (0.5f), 0.01f);
}

TEST (SpectrumAnalysis, samplesThatAreNotFiniteCountAsSilence)
{
    auto configuration = tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", 10}});
    // Uses the real FFT analyser, because the fake never reads its samples and could not pass a
    // NaN on.
    VantLib::SpectrumAnalyzerFFT analyzer (*configuration, OctaveColumns (10).geometry(), analysisSampleRate);

    auto block = tovi::test::makeSine (2, 8000, 1000.0, analysisSampleRate, 0.5f);
    // The bad samples lie past the 6000 of the fade-in, where they would enter the transform at
    // full gain.
    block.setSample (0, 7000, std::numeric_limits<float>::quiet_NaN());
    block.setSample (1, 7500, std::numeric_limits<float>::infinity());
    block.setSample (1, 7501, -std::numeric_limits<float>::infinity());

    const auto result = analyzer.analyze (block, false, -1.0f, -1.0f);
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (block.getSample (0, 7000), 0.0f);
    EXPECT_NEAR (result->inputPeakDb, decibels (0.5f), 0.01f);
    EXPECT_TRUE (std::isfinite (result->maxLevelDb));

    const auto& magnitudes = analyzer.getMagnitudes();

    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < magnitudes.getNumSamples(); ++k)
            ASSERT_TRUE (std::isfinite (magnitudes.getSample (c, k))) << c << ", " << k;

    for (const auto& list : result->segments)
        for (const auto& r : list)
            ASSERT_TRUE (r.isFinite());
}

TEST (SpectrumAnalysis, theTiltShowsPinkNoiseFlatWithNoChangeAtOneKilohertz)
{
    struct Case
    {
        bool constantBinWidth;
        bool pinkNoiseFlat;
        double compensation;
        float dbPerOctave;
    };

    // The expected slope is a sum: the compensation, plus 3 when pink noise is to look flat, minus
    // 3 when the bins do not have constant width. The last case gives 4.5 + 0 - 3 = 1.5.
    const Case cases[] = {
        {true, true, 0.0, 3.0f},  // FFT bins of equal width: pink noise falls 3 dB per octave
        {false, true, 0.0, 0.0f}, // octave bands see pink noise flat already
        {true, false, 0.0, 0.0f}, {false, false, 0.0, -3.0f},
        {true, false, 1.5, 1.5f}, {false, false, 4.5, 1.5f},
    };

    for (const auto& c : cases)
    {
        Fixture f (8,
                   {{"ShowPinkNoiseAsFlatFrequencyResponse", c.pinkNoiseFlat},
                    {"FrequencyResponseCompensationPerOctave", c.compensation}},
                   c.constantBinWidth);
        f.setChannel (0, std::vector<float> (8, 0.1f));
        f.setChannel (1, std::vector<float> (8, 0.1f));

        const auto result = f.analyze();
        // A magnitude of 0.1 is -20 dB. At 3 dB per octave column 7 reaches -20 + 21 = +1 dB, so
        // the contour must not be clipped at the top of the range.
        const auto levels = Fixture::levels (result->contours[0]);
        ASSERT_EQ (levels.size(), 8u);

        // Column i holds the bin at 1 kHz x 2^i.
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (levels[(size_t) i], -20.0f + c.dbPerOctave * (float) i, 0.01f)
                << "column " << i << ", constant width " << c.constantBinWidth << ", flat "
                << c.pinkNoiseFlat;
    }
}

TEST (SpectrumAnalysis, columnsBetweenBinsRepeatTheLevelBeforeThemAndAreEmptyAboveNyquist)
{
    // One bin at 1 kHz; columns of one octave from 500 Hz; Nyquist (24 kHz) in column 5.
    auto configuration = tovi::test::makeConfiguration (withDisplay ({{"NumInputChannels", 1}}));
    FakeAnalyzer analyzer (*configuration, OctaveColumns (10).geometry(), analysisSampleRate, {1000.0},
                           false);
    analyzer.setMagnitude (0, 0, 0.5f);

    juce::AudioBuffer<float> block (1, 480);
    block.clear();
    const auto result = analyzer.analyze (block, false, -1.0f, -1.0f);
    const auto levels = Fixture::levels (result->contours[0]);

    for (int i = 0; i < 10; ++i)
    {
        // The bin's lower edge falls in column 0, and the columns up to Nyquist repeat its level.
        // Empty columns are drawn 1 dB below the range, at -101 dB, which is below the bottom
        // edge.
        if (i <= 5)
            EXPECT_NEAR (levels[(size_t) i], decibels (0.5f), 0.01f) << i;
        else
            EXPECT_NEAR (levels[(size_t) i], analysisMinDb - 1.0f, 0.01f) << i << " lies above Nyquist";
    }

    // The empty columns draw no bar.
    ASSERT_EQ (result->segments[1].getNumRectangles(), 1);
    // Columns 0 to 5 share one level and merge into a bar 6 pixels wide.
    EXPECT_EQ (tovi::test::elementAt (result->segments, 1).getRectangle (0).getWidth(), 6.0f);
}

TEST (SpectrumAnalysis, aGapSizeBlanksTheColumnsBeforeALoneBin)
{
    struct Case
    {
        int gapSize;
        std::vector<bool> blank;
    };

    // Size 1 blanks column 3, the last one before the lone bin's edge; size 2 blanks column 4 as
    // well, where the edge itself lies. Column 9 is beyond Nyquist and blank in each case.
    const Case cases[] = {
        {0, {false, false, false, false, false, false, false, false, false, true}},
        {2, {false, false, false, true, true, false, false, false, false, true}},
        {1, {false, false, false, true, false, false, false, false, false, true}},
    };

    for (const auto& c : cases)
    {
        // Bin lower edges: 0 (carried), 849 Hz (column 0) and 10954 Hz (column 4, after three
        // columns without a bin); Nyquist at 200 kHz lies in column 8.
        auto configuration =
            tovi::test::makeConfiguration (withDisplay ({{"NumInputChannels", 1}, {"GapSize", c.gapSize}}));
        FakeAnalyzer analyzer (*configuration, OctaveColumns (10).geometry(), 400000.0,
                               {600.0, 1200.0, 100000.0}, false);
        analyzer.setMagnitude (0, 0, 0.1f);
        analyzer.setMagnitude (0, 1, 0.5f);
        analyzer.setMagnitude (0, 2, 0.25f);

        juce::AudioBuffer<float> block (1, 480);
        block.clear();
        const auto levels = Fixture::levels (analyzer.analyze (block, false, -1.0f, -1.0f)->contours[0]);

        for (size_t i = 0; i < 10; ++i)
        {
            // Columns 0 to 3 carry the 0.5 of the middle bin, and columns from 4 on the 0.25 of
            // the last. The 0.1 of the first bin never shows, because the middle bin's edge lies
            // in column 0 too.
            const float expected = c.blank[i] ? analysisMinDb - 1.0f : decibels (i < 4 ? 0.5f : 0.25f);
            EXPECT_NEAR (levels[i], expected, 0.01f) << "gap " << c.gapSize << ", column " << i;
        }
    }
}

TEST (SpectrumAnalysis, aBinCoveringTenColumnsIsOneBarUnlessSmoothed)
{
    struct Case
    {
        double smoothing;
        int rectangles;
    };

    for (const auto& c : {Case{0.0, 1}, Case{0.5, 10}})
    {
        auto configuration = tovi::test::makeConfiguration (
            withDisplay ({{"NumInputChannels", 1}, {"Smoothing", c.smoothing}}));
        // The ten columns span 1000 to 1100 Hz, while the edge between the bins lies at sqrt(900 x
        // 2000) = 1342 Hz, so all of them belong to the first bin.
        const VantLib::DisplayTransformer narrowColumns{10, (int) height, std::log (1000.0f),
                                                        std::log (1100.0f)};
        FakeAnalyzer analyzer (*configuration, narrowColumns, analysisSampleRate, {900.0, 2000.0}, false);
        analyzer.setMagnitude (0, 0, 0.5f);
        analyzer.setMagnitude (0, 1, 0.5f);

        juce::AudioBuffer<float> block (1, 480);
        block.clear();
        const auto result = analyzer.analyze (block, false, -1.0f, -1.0f);

        ASSERT_EQ (result->segments.size(), 2);
        // Equal neighbouring columns merge into one bar without smoothing; with it each column
        // keeps its own, though the outline checked below is the same.
        ASSERT_EQ (result->segments[1].getNumRectangles(), c.rectangles) << c.smoothing;
        const auto bounds = result->segments[1].getBounds();
        EXPECT_EQ (bounds.getX(), 0.0f);
        EXPECT_EQ (bounds.getWidth(), 10.0f);
        EXPECT_NEAR (bounds.getY(), height * (-decibels (0.5f) / rangeDb), 0.01f);
        // Bars reach one pixel below the bottom edge, to 1001.
        EXPECT_NEAR (bounds.getBottom(), height + 1.0f, 0.01f);
    }
}

TEST (SpectrumAnalysis, barsShowWhichChannelsAreOnTopAndMergeOnlyWithTheirNeighbours)
{
    // Channel 0 on top in columns 0 and 2, channel 1 in column 1, by 6 dB.
    Fixture f (3, {});
    f.setChannel (0, {1.0f, 0.5f, 1.0f});
    f.setChannel (1, {0.5f, 1.0f, 0.5f});
    const auto result = f.analyze();

    const float top = 0.0f; // 0 dB is the top of the range
    // 0.5 is -6.02 dB, which puts the lower level at y = 60.2. An upper bar runs from 0 to one
    // pixel past that, so it overlaps the bar of both channels beneath it.
    const float lower = height * (-decibels (0.5f) / rangeDb);
    ASSERT_EQ (result->segments.size(), 4);

    // Channel 0 alone: columns 0 and 2, never one bar over column 1 where channel 1 is on top.
    const auto& first = result->segments[1];
    ASSERT_EQ (first.getNumRectangles(), 2);
    expectRectangle (first.getRectangle (0), juce::Rectangle<float> (0.0f, top, 1.0f, lower - top + 1.0f));
    expectRectangle (first.getRectangle (1), juce::Rectangle<float> (2.0f, top, 1.0f, lower - top + 1.0f));

    const auto& second = result->segments[2];
    ASSERT_EQ (second.getNumRectangles(), 1);
    expectRectangle (second.getRectangle (0), juce::Rectangle<float> (1.0f, top, 1.0f, lower - top + 1.0f));

    // Both channels below the lower level: one bar over all three columns.
    const auto& both = result->segments[3];
    ASSERT_EQ (both.getNumRectangles(), 1);
    expectRectangle (both.getRectangle (0),
                     juce::Rectangle<float> (0.0f, lower, 3.0f, height - lower + 1.0f));
}

TEST (SpectrumAnalysis, twoChannelsOfEqualLevelGiveAOnePixelTopAndTheFullBarForBoth)
{
    Fixture f (2, {});
    f.setChannel (0, {0.5f, 0.5f});
    f.setChannel (1, {0.5f, 0.5f});
    const auto result = f.analyze();
    const float y = height * (-decibels (0.5f) / rangeDb);

    // Equal levels leave open which channel counts as the upper one. The sets 1 and 2 add up to 3,
    // so 3 - upperSet is the other channel, whose list has to be empty.
    const int upperSet = result->segments[1].isEmpty() ? 2 : 1;
    ASSERT_EQ (result->segments[upperSet].getNumRectangles(), 1);
    expectRectangle (tovi::test::elementAt (result->segments, upperSet).getRectangle (0),
                     juce::Rectangle<float> (0.0f, y, 2.0f, 1.0f));
    EXPECT_TRUE (result->segments[3 - upperSet].isEmpty());
    ASSERT_EQ (result->segments[3].getNumRectangles(), 1);
    expectRectangle (tovi::test::elementAt (result->segments, 3).getRectangle (0),
                     juce::Rectangle<float> (0.0f, y, 2.0f, height - y + 1.0f));
}

TEST (SpectrumAnalysis, combinedChannelsAreShownAsOne)
{
    struct Case
    {
        int mode;
        float level;
        int shownChannels;
    };

    // With magnitudes 1.0 and 0.5, mode 2 gives the mean 0.75 (-2.50 dB), mode 3 the larger value
    // and mode 4 the smaller (-6.02 dB).
    const Case cases[] = {
        {1, 0.0f, 2}, {2, decibels (0.75f), 1}, {3, 0.0f, 1}, {4, decibels (0.5f), 1},
        {7, 0.0f, 2}, // an unknown mode shows the channels separately
    };

    for (const auto& c : cases)
    {
        Fixture f (2, {{"ChannelCombinerMode", c.mode}});
        f.setChannel (0, {1.0f, 1.0f});
        f.setChannel (1, {0.5f, 0.5f});
        const auto result = f.analyze();

        EXPECT_EQ (result->channelCount, c.shownChannels) << c.mode;
        ASSERT_EQ (result->contours.size(), c.shownChannels) << c.mode;
        EXPECT_NEAR (Fixture::levels (result->contours[0])[0], c.level, 0.01f) << c.mode;
        EXPECT_EQ (result->segments.size(), 1 << c.shownChannels);

        if (c.shownChannels == 1)
        {
            EXPECT_EQ (result->segments[1].getNumRectangles(), 1) << "every bar in the list of channel set 1";
        }
    }
}

TEST (SpectrumAnalysis, theHoldCurveStaysForItsHoldTimeAndThenFalls)
{
    // Blocks of 0.1 s; hold 0.5 s; fall 6 dB per second, 0.6 dB per block.
    Fixture f (2, {{"HoldOn", true}, {"HoldTime", 0.5}, {"HoldSpeed", 6.0}});
    const int block = 4800;
    // The fall per block as a factor: 10^(0.6 / 20) = 1.0715, by which the held amplitude is
    // divided once per block.
    const float fall = std::pow (10.0f, 0.6f / 20.0f);

    // The second value stays at 0.1 throughout; the first drops after one block, which leaves the
    // held 1.0 to be watched.
    f.setChannel (0, {1.0f, 0.1f});
    f.analyze (block);
    EXPECT_EQ (f.analyzer.getHoldCurve().getSample (0, 0), 1.0f);

    f.setChannel (0, {0.1f, 0.1f});
    float expected = 1.0f;

    for (int b = 1; b <= 8; ++b)
    {
        const auto result = f.analyze (block);

        // The counter reaches the hold limit (0.5 s - one block) after four blocks.
        if (b > 4)
            expected /= fall;

        // The held curve is kept as amplitude, while the drawn one is read back in decibels. After
        // block 8 four falls have passed: 4 x 0.6 = 2.4 dB below full scale.
        EXPECT_NEAR (f.analyzer.getHoldCurve().getSample (0, 0), expected, 1e-5f) << "block " << b;
        EXPECT_NEAR (Fixture::levels (result->holdCurve)[0], decibels (expected), 0.01f) << "block " << b;
    }
}

TEST (SpectrumAnalysis, meanSquareCurvesShowPowerAndASineAtItsPeakLevel)
{
    for (const bool sineWeighted : {true, false})
    {
        Fixture f (2, {{"RMSOn", true}, {"AnalzerMode", 2}, {"RMSSinusWeighted", sineWeighted}});
        // Mean squares are set directly, since setMagnitude does not touch them.
        f.analyzer.nextMeanSquares.setSample (0, 0, 0.125f); // a sine of amplitude 0.5
        f.analyzer.nextMeanSquares.setSample (0, 1, 0.125f);

        const auto result = f.analyze();
        ASSERT_EQ (result->rmsCurves.size(), 2);
        // A power of 0.125 is -9.03 dB; the weighting adds 3 dB, giving -6.03 dB, close to the
        // -6.02 dB peak of that sine.
        const float expected = 10.0f * std::log10 (0.125f) + (sineWeighted ? 3.0f : 0.0f);
        EXPECT_NEAR (Fixture::levels (result->rmsCurves[0])[0], expected, 0.01f) << sineWeighted;
    }
}

TEST (SpectrumAnalysis, highlightStripsSitAboveEveryBar)
{
    Fixture f (2, {{"ThreeDEffectID", 2}, {"NumInputChannels", 1}});
    f.setChannel (0, {0.5f, 0.5f});
    const auto result = f.analyze();

    ASSERT_EQ (result->segments[1].getNumRectangles(), 1);
    const auto bar = tovi::test::elementAt (result->segments, 1).getRectangle (0);
    // Layer 0 lies furthest up. The strips are 1.5 high and 1.5 apart, so the three stack without
    // a gap and the last touches the top of the bar.
    const float distances[] = {4.5f, 3.0f, 1.5f};

    for (size_t layer = 0; layer < 3; ++layer)
    {
        ASSERT_EQ (result->shadowLayers[layer].size(), result->segments.size());
        ASSERT_EQ (result->shadowLayers[layer][1].getNumRectangles(), 1);
        EXPECT_EQ (tovi::test::elementAt (result->shadowLayers[layer], 1).getRectangle (0),
                   juce::Rectangle<float> (bar.getX(), bar.getY() - distances[layer], bar.getWidth(), 1.5f));
    }

    Fixture plain (2, {{"NumInputChannels", 1}});
    plain.setChannel (0, {0.5f, 0.5f});

    const auto plainResult = plain.analyze();

    for (const auto& layer : plainResult->shadowLayers)
        EXPECT_TRUE (layer.isEmpty());
}

TEST (SpectrumAnalysis, peaksAreSearchedInTheSelectionOrWhenAsked)
{
    // Local maxima sit at bins 1, 3, 6 and 8, with 0.9, 0.5, 0.8 and 0.3.
    const std::vector<float> spectrum{0.1f, 0.9f, 0.1f, 0.5f, 0.1f, 0.1f, 0.8f, 0.1f, 0.3f, 0.1f};
    const auto lnBin = [] (int i) { return (float) std::log (500.0 * std::pow (2.0, i + 1)); };

    struct Case
    {
        int configured;
        float from, to;
        std::vector<int> bins; // weakest first
    };

    // A selection alone is enough to start the search; without one a count must be configured.
    // Three peaks over the full width leave out the weakest, 0.3; inside the selection bin 6 is
    // the loudest, as bin 1 lies outside.
    const Case cases[] = {
        {0, -1.0f, -1.0f, {}},
        {0, 0.2f, 0.75f, {3, 6}}, // columns 2 to 7 (and the bin the last of them looks at)
        {3, -1.0f, -1.0f, {3, 6, 1}},
        {1, 0.2f, 0.75f, {6}},
    };

    for (const auto& c : cases)
    {
        Fixture f (10, {{"NumberOfPeakFrequenciesToDetect", c.configured}, {"NumInputChannels", 1}});
        f.setChannel (0, spectrum);
        const auto result = f.analyze (480, false, c.from, c.to);

        EXPECT_EQ (result->peaksPerChannel, (int) c.bins.size());
        ASSERT_EQ (result->peaks.size(), 1);
        ASSERT_EQ (result->peaks[0].size(), (int) c.bins.size());

        for (size_t p = 0; p < c.bins.size(); ++p)
        {
            const auto& peak = result->peaks[0][(int) p];
            // Positions are natural logarithms of the frequency, not column numbers.
            EXPECT_FLOAT_EQ (peak.position, lnBin (c.bins[p]));
            EXPECT_NEAR (peak.level, decibels (spectrum[(size_t) c.bins[p]]), 0.001f);
            // A peak just found has its full hold, 1, left.
            EXPECT_EQ (peak.remainingHold, 1.0f);
            EXPECT_EQ (peak.channel, 0);
        }
    }
}

TEST (SpectrumAnalysis, ofTwoPeaksCloserThanTheDistanceOnlyTheLouderStays)
{
    // Bins one octave (12 half tones) apart; a distance of 13 half tones keeps neighbours apart.
    Fixture f (10, {{"NumberOfPeakFrequenciesToDetect", 2},
                    {"MinimunPitchDistancesInHalftonesOfDetectedFrequencies", 13.0},
                    {"NumInputChannels", 1}});
    // Bin 2 (0.8) is 12 half tones from the louder bin 1 and drops out; the second place then goes
    // to the far weaker 0.2 at bin 9, which comes first in the list because the order is weakest
    // first.
    f.setChannel (0, {0.1f, 0.9f, 0.8f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f});
    // Copied out by value, because the result itself is destroyed at the end of this statement.
    const auto peaks = f.analyze()->peaks[0];

    ASSERT_EQ (peaks.size(), 2);
    EXPECT_FLOAT_EQ (peaks[0].position, (float) std::log (500.0 * 1024));
    EXPECT_FLOAT_EQ (peaks[1].position, (float) std::log (500.0 * 4));
}

TEST (SpectrumAnalysis, aPeakThatIsNotFoundAgainFadesOverItsHoldTime)
{
    // Blocks of 0.25 s against a hold of one second.
    Fixture f (4,
               {{"NumberOfPeakFrequenciesToDetect", 1}, {"FrequencyPeakHold", 1.0}, {"NumInputChannels", 1}});
    f.setChannel (0, {0.1f, 0.1f, 0.8f, 0.1f});
    f.analyze (12000);
    // With all bins at zero no new peak can replace the held one.
    f.setChannel (0, {0.0f, 0.0f, 0.0f, 0.0f});

    // Each block takes 0.25 of the hold: 0.75, 0.5, 0.25 and 0 are left. At exactly 0 the peak is
    // still reported; the fifth block drops it, and a negative position marks the empty place.
    for (int block = 1; block <= 5; ++block)
    {
        const auto peak = tovi::test::elementAt (tovi::test::elementAt (f.analyze (12000)->peaks, 0), 0);

        if (block < 5)
        {
            EXPECT_FLOAT_EQ (peak.position, (float) std::log (4000.0)) << block;
            EXPECT_NEAR (peak.remainingHold, 1.0f - 0.25f * (float) block, 1e-6f) << block;
        }
        else
        {
            EXPECT_LT (peak.position, 0.0f) << "gone after the hold time";
        }
    }
}

TEST (SpectrumAnalysis, aChangedSelectionStartsThePeakSearchAfresh)
{
    // A hold of 100 seconds makes sure that time cannot remove the old peak within these 10 ms
    // blocks.
    Fixture f (
        4, {{"NumberOfPeakFrequenciesToDetect", 1}, {"FrequencyPeakHold", 100.0}, {"NumInputChannels", 1}});
    f.setChannel (0, {0.1f, 0.1f, 0.8f, 0.1f});
    f.analyze();
    // The peak at 4 kHz vanishes and a weaker one, 0.5 at 2 kHz, appears. While held, the 0.8
    // still wins; the changed selection has to discard it before the 0.5 can be reported.
    f.setChannel (0, {0.1f, 0.5f, 0.0f, 0.1f});

    EXPECT_FLOAT_EQ (tovi::test::elementAt (tovi::test::elementAt (f.analyze()->peaks, 0), 0).position,
                     (float) std::log (4000.0))
        << "the stronger peak is held";
    EXPECT_FLOAT_EQ (
        tovi::test::elementAt (tovi::test::elementAt (f.analyze (480, true)->peaks, 0), 0).position,
        (float) std::log (2000.0));
}

TEST (SpectrumAnalysis, aFrozenAnalyserDrawsItsKeptSpectraAgainWithoutAnalysing)
{
    Fixture f (2, {{"NumInputChannels", 1}, {"HoldOn", true}});
    f.setChannel (0, {0.5f, 0.5f});
    f.analyze();
    const int analysed = f.analyzer.blocksAnalyzed;

    f.configuration->setProperty ("Frozen", true);
    f.analyzer.applyConfiguration (*f.configuration);
    // These magnitudes must not turn up: the levels below still have to be those of 0.5, from the
    // block analysed before freezing.
    f.setChannel (0, {1.0f, 1.0f});
    // The same 500 Hz to 2 kHz in four columns instead of two, so the old drawing cannot simply be
    // returned.
    f.analyzer.setDisplayTransformer ({4, (int) height, std::log (500.0f), std::log (2000.0f)});

    // A frozen analyser needs no samples, so an empty block with the right channel count is
    // enough.
    juce::AudioBuffer<float> empty (1, 0);
    const auto result = f.analyzer.analyze (empty, false, -1.0f, -1.0f);
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (f.analyzer.blocksAnalyzed, analysed);
    EXPECT_EQ (result->width, 4) << "drawn for the new geometry";
    EXPECT_NEAR (Fixture::levels (result->contours[0])[0], decibels (0.5f), 0.01f);
    EXPECT_NEAR (Fixture::levels (result->holdCurve)[0], decibels (0.5f), 0.01f);
}

TEST (SpectrumAnalysis, aCopiedResultEqualsItsOriginal)
{
    Fixture f (3, {{"ThreeDEffectID", 2}, {"HoldOn", true}, {"NumberOfPeakFrequenciesToDetect", 2}});
    f.setChannel (0, {1.0f, 0.5f, 1.0f});
    f.setChannel (1, {0.5f, 1.0f, 0.5f});
    const auto original = f.analyze();

    Output copy;
    Fixture other (5, {{"NumInputChannels", 1}, {"ShowContour", false}});
    other.setChannel (0, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    // Fills the copy first with a result of another shape, five columns, one channel and no
    // contour, so that leftovers of it would show in the comparisons after the second copy.
    copy.copyFrom (*other.analyze());
    copy.copyFrom (*original);

    EXPECT_EQ (copy.width, original->width);
    EXPECT_EQ (copy.channelCount, original->channelCount);
    EXPECT_EQ (copy.peaksPerChannel, original->peaksPerChannel);
    EXPECT_EQ (copy.maxLevelDb, original->maxLevelDb);
    EXPECT_EQ (copy.inputPeakDb, original->inputPeakDb);
    EXPECT_EQ (copy.warmingUp, original->warmingUp);
    ASSERT_EQ (copy.segments.size(), original->segments.size());

    for (int s = 0; s < copy.segments.size(); ++s)
    {
        ASSERT_EQ (copy.segments[s].getNumRectangles(), original->segments[s].getNumRectangles());

        for (int r = 0; r < copy.segments[s].getNumRectangles(); ++r)
            EXPECT_EQ (copy.segments[s].getRectangle (r), original->segments[s].getRectangle (r));
    }

    for (size_t layer = 0; layer < 3; ++layer)
        EXPECT_EQ (copy.shadowLayers[layer].size(), original->shadowLayers[layer].size());

    ASSERT_EQ (copy.peaks.size(), original->peaks.size());
    EXPECT_EQ (copy.peaks[1].size(), original->peaks[1].size());
    EXPECT_EQ (copy.contours, original->contours);
    EXPECT_EQ (copy.holdCurve, original->holdCurve);
}
