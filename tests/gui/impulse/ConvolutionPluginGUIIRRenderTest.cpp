/*
 * Checks the waveform picture of an impulse, first through direct calls to the min/max reduction
 * and the channel fold, then through the renderer thread that publishes the picture. A sample
 * function is the common reference: bufferOf fills a buffer from it, directPairs reduces it with a
 * plain loop, and expectThumbnailOf compares that result with the thumbnail under test. The
 * renderer tests load an impulse, start the thread and make changes through afterPass, asserting
 * its result before they read the published state. Counts of builds and change messages then show
 * that no pass is repeated or lost.
 */
#include "gui/impulse/ConvolutionPluginGUIIRRender.h"

#include "ImpulseViewTestSupport.h"

#include <algorithm>
#include <limits>

using namespace tovi::test;
using namespace tovi::test::impulse_views;
using VantLib::AudioThumbnailVant;
using VantLib::ConvolutionPluginGUIIRRender;

namespace
{
/** Samples whose extremes differ from run to run of any length. */
float rendererRamp (int channel, int i)
{
    // The values stay within -1 and 1. For channel 0 the first four are -1.0, 0.13, -0.24 and
    // -0.8: i = 1 gives (37 - 50) / 50 = -0.26, and the factor -0.5 turns it into 0.13. As 37 and
    // 101 share no factor, the remainder takes all 101 values before it repeats.
    return (float) ((i * 37 + channel * 11) % 101 - 50) / 50.0f * ((i % 3 == 0) ? 1.0f : -0.5f);
}

juce::AudioBuffer<float> bufferOf (int numChannels, int numSamples,
                                   const std::function<float (int, int)>& sample)
{
    // JUCE does not initialise the samples of a new buffer, so the loops must set every one of
    // them.
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, sample (c, i));

    return buffer;
}

/** The pairs of one channel, worked out sample by sample. */
std::vector<AudioThumbnailVant::MinMax> directPairs (int channel, int numSamples, int samplesPerPoint,
                                                     const std::function<float (int, int)>& sample)
{
    std::vector<AudioThumbnailVant::MinMax> pairs;

    // The number of pairs is numSamples / samplesPerPoint rounded up: 1000 samples at 256 start
    // runs at 0, 256, 512 and 768. No samples give no pairs.
    for (int start = 0; start < numSamples; start += samplesPerPoint)
    {
        // Seeded with the first sample of the run, not with zero, so that a run wholly above or
        // below zero keeps its true extremes.
        AudioThumbnailVant::MinMax pair{sample (channel, start), sample (channel, start)};

        for (int i = start; i < std::min (numSamples, start + samplesPerPoint); ++i)
        {
            pair.min = std::min (pair.min, sample (channel, i));
            pair.max = std::max (pair.max, sample (channel, i));
        }

        pairs.push_back (pair);
    }

    return pairs;
}

void expectThumbnailOf (const AudioThumbnailVant& thumbnail, int numChannels, int numSamples,
                        int samplesPerPoint, const std::function<float (int, int)>& sample)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. The size check
    // further down must stay fatal, because the loop after it indexes both vectors.
    ASSERT_EQ (thumbnail.getNumChannels(), numChannels);
    EXPECT_EQ (thumbnail.getSamplesPerPoint(), samplesPerPoint);
    float peak = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto expected = directPairs (c, numSamples, samplesPerPoint, sample);
        const auto& actual = thumbnail.getChannel (c);
        ASSERT_EQ (actual.size(), expected.size()) << "channel " << c;

        for (size_t k = 0; k < expected.size(); ++k)
        {
            // Exact comparison is intended: a minimum or maximum is one of the samples itself, so
            // no rounding can come in.
            EXPECT_EQ (actual[k].min, expected[k].min) << "channel " << c << ", pair " << k;
            EXPECT_EQ (actual[k].max, expected[k].max) << "channel " << c << ", pair " << k;
            peak = std::max ({peak, std::abs (expected[k].min), std::abs (expected[k].max)});
        }
    }

    // One peak covers all channels and both signs. It starts at zero, which is therefore the peak
    // expected of an empty buffer.
    EXPECT_EQ (thumbnail.getPeak(), peak);
}

// Adds nothing of its own: the model, the renderer and the counters that the TEST_F bodies use
// come from RenderedModel.
struct Renderer : ::testing::Test, RenderedModel
{
};
} // namespace

TEST (AudioThumbnailVant, pairsSummariseEqualRunsAndTheLastOneTheRest)
{
    struct Case
    {
        int numSamples, samplesPerPoint, pairs, lastRun;
    };

    // The cases cover a short last run (1000 - 3 * 256 = 232), exact multiples, a single sample
    // and an empty buffer, which must still report its two channels.
    for (const auto& c : {Case{1000, 256, 4, 232}, Case{1000, 250, 4, 250}, Case{1, 256, 1, 1},
                          Case{512, 256, 2, 256}, Case{0, 256, 0, 0}})
    {
        SCOPED_TRACE (juce::String (c.numSamples) + " samples at " + juce::String (c.samplesPerPoint));
        const auto buffer = bufferOf (2, c.numSamples, rendererRamp);
        const AudioThumbnailVant thumbnail (buffer, c.samplesPerPoint);

        EXPECT_EQ (thumbnail.getChannel (0).size(), (size_t) c.pairs);
        // Checks the table itself, not the thumbnail. With no pairs the left side is 0 - (-1) *
        // 256 = 256, hence the separate expected value.
        EXPECT_EQ (c.numSamples - (c.pairs - 1) * c.samplesPerPoint,
                   c.pairs > 0 ? c.lastRun : c.samplesPerPoint);
        expectThumbnailOf (thumbnail, 2, c.numSamples, c.samplesPerPoint, rendererRamp);
    }
}

TEST (AudioThumbnailVant, aClearedBufferGivesZeroPairsAndNoPeak)
{
    // 700 samples at 256 make three runs, the last of 188 samples.
    juce::AudioBuffer<float> buffer (3, 700);
    buffer.clear();
    const AudioThumbnailVant thumbnail (buffer, 256);

    ASSERT_EQ (thumbnail.getNumChannels(), 3);
    EXPECT_EQ (thumbnail.getPeak(), 0.0f);

    for (int c = 0; c < 3; ++c)
    {
        ASSERT_EQ (thumbnail.getChannel (c).size(), 3u);

        for (const auto& pair : thumbnail.getChannel (c))
            EXPECT_TRUE (pair.min == 0.0f && pair.max == 0.0f);
    }
}

TEST (ConvolutionPluginGUIIRRender, foldsTheTwoHalvesOnlyForOneChannelWithTheEarlyOrLatePartModulated)
{
    // Channel c holds c + 1 everywhere; the results per channel after the fold.
    struct Case
    {
        int target, shownChannel;
        std::vector<float> channels;
    };

    // With four channels, target 2 adds the second half to the first (1 + 3 = 4, 2 + 4 = 6) and
    // target 3 adds the first half to the second (3 + 1 = 4, 4 + 2 = 6). Targets 1 and 4 change
    // nothing, nor does a shown channel of -1. A shown channel of 5, beyond the last one, still
    // folds.
    const std::vector<Case> cases{
        {1, 0, {1, 2, 3, 4}},  {1, -1, {1, 2, 3, 4}}, {2, 0, {4, 6, 3, 4}},  {2, -1, {1, 2, 3, 4}},
        {3, 0, {1, 2, 4, 6}},  {3, 1, {1, 2, 4, 6}},  {3, -1, {1, 2, 3, 4}}, {4, 0, {1, 2, 3, 4}},
        {4, -1, {1, 2, 3, 4}}, {2, 5, {4, 6, 3, 4}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("target " + juce::String (c.target) + ", channel " + juce::String (c.shownChannel));
        auto buffer = bufferOf (4, 16, [] (int channel, int) { return (float) (channel + 1); });
        ConvolutionPluginGUIIRRender::foldHalves (buffer, c.target, c.shownChannel);

        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ (buffer.getSample (ch, i), c.channels[(size_t) ch]) << "channel " << ch;
    }
}

TEST (ConvolutionPluginGUIIRRender, leavesAnOddLastChannelOneChannelAndClearedBuffersAlone)
{
    // Five channels have halves of two: channels 0 and 1 are added to 2 and 3, and channel 4 has
    // no partner.
    auto odd = bufferOf (5, 8, [] (int channel, int) { return (float) (channel + 1); });
    ConvolutionPluginGUIIRRender::foldHalves (odd, 3, 0);
    EXPECT_EQ (odd.getSample (2, 0), 1.0f + 3.0f);
    EXPECT_EQ (odd.getSample (3, 0), 2.0f + 4.0f);
    EXPECT_EQ (odd.getSample (4, 0), 5.0f);

    auto single = bufferOf (1, 8, [] (int, int) { return 0.5f; });
    ConvolutionPluginGUIIRRender::foldHalves (single, 2, 0);
    EXPECT_EQ (single.getSample (0, 3), 0.5f);

    juce::AudioBuffer<float> cleared (4, 8);
    cleared.clear();
    ConvolutionPluginGUIIRRender::foldHalves (cleared, 3, 0);
    // Tests the buffer's own flag and not just its samples: JUCE drops it when a write pointer is
    // handed out, even if only zeros are written.
    EXPECT_TRUE (cleared.hasBeenCleared());
}

//==============================================================================
TEST_F (Renderer, publishesTheEditedImpulseAsAThumbnailOfTheCoarsestResolution)
{
    loadStereoNoise();
    startRenderer();

    EXPECT_EQ (renderer->getThreadName(), "ConvolutionPluginGUIIRRender");

    // Copied once, so that the picture and the numbers checked below belong to the same
    // publication. 96000 samples in 2 seconds mean 48 kHz, and at 256 samples per point they make
    // 375 pairs.
    const auto published = renderer->getPublished();
    ASSERT_NE (published.thumbnail, nullptr);
    EXPECT_EQ (published.numChannels, 2);
    EXPECT_EQ (published.numSamples, 96000);
    EXPECT_DOUBLE_EQ (published.lengthSeconds, 2.0);
    EXPECT_EQ (published.samplesPerPoint, 256);
    EXPECT_EQ (publications->count, 1);
    expectThumbnailOf (*published.thumbnail, 2, 96000, 256, decayingNoise);

    // The true-stereo set gives its four channels.
    ASSERT_TRUE (afterPass ([this] { loadTrueStereoNoise(); }));
    EXPECT_EQ (renderer->getPublished().numChannels, 4);
    expectThumbnailOf (*renderer->getPublished().thumbnail, 4, 96000, 256, decayingNoise);
}

TEST_F (Renderer, buildsAgainOnlyForANewResolutionShownChannelOrModelChangeAndOnceForABurst)
{
    loadStereoNoise();
    startRenderer();
    // Taken as a baseline after the first picture, so that the checks below count only the builds
    // that follow.
    int expectedBuilds = builds();

    // A new resolution: a finer thumbnail.
    ASSERT_TRUE (afterPass ([this] { renderer->requestSamplesPerPoint (64); }));
    EXPECT_EQ (builds(), ++expectedBuilds);
    expectThumbnailOf (*renderer->getPublished().thumbnail, 2, 96000, 64, decayingNoise);

    // The same resolution again, and a wake-up with nothing changed: no build.
    renderer->requestSamplesPerPoint (64);
    // The wake-up must be seen to happen, or an unchanged count could just mean that the thread
    // had not run yet.
    ASSERT_TRUE (wakeWithoutChange());
    EXPECT_EQ (builds(), expectedBuilds);

    // Only the shown channel: the kernel is the same, but the fold depends on it.
    ASSERT_TRUE (afterPass ([this] { mainData.getThumbnailSettings().setShowSingleChannel (-1); }));
    EXPECT_EQ (builds(), ++expectedBuilds);

    // Ten changes before the thread runs: one build.
    ASSERT_TRUE (afterPass (
        [this]
        {
            // Ten different values, from -0.5 to -5.0, so each call is a real change and none can
            // be dropped as a repeat.
            for (int i = 1; i <= 10; ++i)
                mainData.getParameters().setDouble ("DecayPerSecond", -0.5 * i);
        }));
    EXPECT_EQ (builds(), ++expectedBuilds);

    ASSERT_TRUE (wakeWithoutChange());
    EXPECT_EQ (builds(), expectedBuilds);
    // One message each for the start, the resolution, the shown channel and the burst. The two
    // idle wake-ups add none.
    EXPECT_EQ (publications->count, 4);
}

TEST_F (Renderer, removingAllFilesPublishesAnEmptyPictureWithOneChangeMessage)
{
    loadStereoNoise();
    startRenderer();
    ASSERT_NE (renderer->getPublished().thumbnail, nullptr);
    const int before = publications->count;

    ASSERT_TRUE (afterPass ([this] { mainData.getArrangement().setFiles ({}, true, nullptr); }));

    const auto published = renderer->getPublished();
    EXPECT_EQ (published.thumbnail, nullptr);
    EXPECT_EQ (published.numChannels, 0);
    EXPECT_EQ (published.numSamples, 0);
    EXPECT_EQ (published.lengthSeconds, 0.0);
    EXPECT_EQ (publications->count, before + 1);
}

TEST_F (Renderer, aHostRateOfZeroOrNotANumberPublishesTheEmptyState)
{
    loadStereoNoise();

    // NaN needs its own case, because every ordering comparison with it is false and a test such
    // as rate <= 0 lets it through. The impulse stays loaded, so the empty state can come only
    // from the rate.
    for (const double rate : {0.0, std::numeric_limits<double>::quiet_NaN(), -48000.0})
    {
        SCOPED_TRACE (rate);
        stopRenderer();
        processor.setRateAndBufferSizeDetails (rate, 512);
        startRenderer();

        const auto published = renderer->getPublished();
        EXPECT_EQ (published.thumbnail, nullptr);
        EXPECT_EQ (published.lengthSeconds, 0.0);
        EXPECT_EQ (published.numChannels, 0);
        // The expected count is 1 in each round and not a running total, as the renderer is
        // restarted for every rate.
        EXPECT_EQ (publications->count, 1) << "the views still hear of it";
    }
}
