/*
 * Checks the magnitudes of the FFT analyser against results worked out separately: pure sines, a
 * direct DFT and calculated rise and fall factors. Each test builds its analyser with makeAnalyzer
 * from a configuration, feeds it through the analyzeBlock helper and reads getMagnitudes(). The
 * bin at 0 Hz is not stored, so bin k is found at index k - 1. An analyser keeps its sample
 * history and its last bin values from block to block, so the order of blocks matters, and
 * comparisons use a new analyser for each way of feeding the samples.
 */
#include "analyzer/SpectrumAnalyzerFFT.h"
#include "analyzer/AnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

using VantLib::SpectrumAnalyzerFFT;

namespace
{
// The frequency limits are natural logarithms, the same scale as the analyser's bin table. They do
// not trim the bins, which reach 24 kHz at a sample rate of 48 kHz.
const VantLib::DisplayTransformer fftGeometry{1000, 250, std::log (20.0f), std::log (22050.0f)};

std::unique_ptr<SpectrumAnalyzerFFT>
makeAnalyzer (const VantLib::SpectrumAnalyzerConfiguration& configuration, double sampleRate = 48000.0)
{
    return std::make_unique<SpectrumAnalyzerFFT> (configuration, fftGeometry, sampleRate);
}

/** Runs the FFT analysis alone (no warm-up fade, no display step). */
void analyzeBlock (SpectrumAnalyzerFFT& analyzer, juce::AudioBuffer<float>& block)
{
    // The lock is taken here because the analyser's own analyzeBlock and resetAnalysis are called
    // with it held.
    const juce::ScopedLock sl (analyzer.getLock());
    // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void. A
    // failure ends the helper but not the calling test.
    ASSERT_TRUE (analyzer.analyzeBlock (block));
}

/** The magnitudes of a direct DFT of the windowed samples, scaled like the analyser: bins 1 to
    N / 2, 2 / N x the window's reciprocal coherent gain x |X[k]|. */
std::vector<double> directSpectrum (const float* samples, int n, const std::function<double (double)>& window,
                                    double correction)
{
    std::vector<double> magnitudes;

    // Starts at 1 to leave out 0 Hz and includes n / 2, half the sample rate, so 256 samples give
    // 128 values in the analyser's order.
    for (int k = 1; k <= n / 2; ++k)
    {
        std::complex<double> sum;

        for (int j = 0; j < n; ++j)
        {
            // Dividing by n - 1 lets the window position run from exactly 0 to exactly 1, so the
            // window is symmetric and both its ends are used.
            const double w = window ((double) j / (n - 1));
            sum += (double) samples[j] * w * std::polar (1.0, -tovi::test::twoPi * j * k / n);
        }

        // A sine of amplitude 1 on a bin gives |X[k]| = n / 2 without a window. A Hann window
        // halves that to about n / 4, and 2 / n x 2 x n / 4 brings it back to 1.
        magnitudes.push_back (2.0 / n * correction * std::abs (sum));
    }

    return magnitudes;
}
} // namespace

TEST (SpectrumAnalyzerFFT, theDefaultAnalyserAt48kHzHas8192BinsFrom2Point93HzTo24kHz)
{
    auto configuration = tovi::test::makeConfiguration ({});
    auto analyzer = makeAnalyzer (*configuration);

    EXPECT_EQ (analyzer->getBinCountForOneAnalysis(), 16384);
    EXPECT_TRUE (analyzer->hasConstantBinWidth());
    EXPECT_EQ (analyzer->getMagnitudes().getNumChannels(), 2);
    EXPECT_EQ (analyzer->getMagnitudes().getNumSamples(), 8192);

    const auto& table = analyzer->getBinLogFrequencies();
    ASSERT_EQ (table.getNumSamples(), 8192);
    // Index 0 is bin 1, at 48000 / 16384 = 2.9296875 Hz; index 8191 is bin 8192, at half the
    // sample rate. The table holds logarithms, hence exp, and the tolerance is relative to allow
    // for float rounding.
    EXPECT_NEAR (std::exp (table.getSample (0, 0)), 2.9296875, 2.9296875 * 1e-6);
    EXPECT_NEAR (std::exp (table.getSample (0, 1)), 2 * 2.9296875, 2.9296875 * 1e-5);
    EXPECT_NEAR (std::exp (table.getSample (0, 8191)), 24000.0, 24000.0 * 1e-6);
}

TEST (SpectrumAnalyzerFFT, theFFTSizeStaysWithinEightToSixteenWhateverTheSettingsHold)
{
    struct Case
    {
        juce::var stored;
        int length;
    };

    // The exponent is limited to 8 to 16, so 40 gives 2^16 = 65536 and both 3 and -5 give 2^8 =
    // 256. Text is not a number and reads as the default 14, which gives 16384.
    for (const auto& c :
         {Case{40, 65536}, Case{16, 65536}, Case{8, 256}, Case{3, 256}, Case{-5, 256}, Case{"x", 16384}})
    {
        auto configuration = tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", c.stored}});
        EXPECT_EQ (makeAnalyzer (*configuration)->getBinCountForOneAnalysis(), c.length)
            << c.stored.toString();
    }
}

TEST (SpectrumAnalyzerFFT, theWindowSettingChoosesTheWindowAndNeverTheRectangularOne)
{
    struct Case
    {
        int setting;
        const char* name;
    };

    // Only 11, 12 and 13 select another window. Other numbers, including the default 1 and those
    // just outside that group, give Blackman.
    const Case cases[] = {{11, "Blackman Harris"}, {12, "Hann"},     {13, "Hamming"}, {1, "Blackman"},
                          {0, "Blackman"},         {14, "Blackman"}, {20, "Blackman"}};

    for (const auto& c : cases)
        EXPECT_EQ (SpectrumAnalyzerFFT::windowForSetting (c.setting).getName(), juce::String (c.name))
            << c.setting;
}

TEST (SpectrumAnalyzerFFT, aFullScaleSineOnABinReadsOneWithTheHannWindow)
{
    auto configuration = tovi::test::makeConfiguration ({{"FFTWindow", 12}});
    auto analyzer = makeAnalyzer (*configuration);
    const int n = analyzer->getBinCountForOneAnalysis();

    // Channel 0: full scale on bin 100; channel 1: half scale on bin 300.
    juce::AudioBuffer<float> block (2, n);

    for (int j = 0; j < n; ++j)
    {
        // Exactly 100 periods fit into the n samples, so the sine sits on a bin and its peak is
        // not spread by an incomplete period.
        block.setSample (0, j, (float) std::sin (tovi::test::twoPi * 100 * j / n));
        block.setSample (1, j, 0.5f * (float) std::sin (tovi::test::twoPi * 300 * j / n));
    }

    analyzeBlock (*analyzer, block);
    const auto& magnitudes = analyzer->getMagnitudes();

    // Index 99 is bin 100. A symmetric Hann window of 16384 points sums to 16383 / 2, so the
    // reading falls about 6e-5 short of 1, which the tolerance of 1e-4 allows.
    EXPECT_NEAR (magnitudes.getSample (0, 99), 1.0f, 1e-4f);
    EXPECT_NEAR (magnitudes.getSample (1, 299), 0.5f, 1e-4f);
    EXPECT_LT (magnitudes.getSample (0, 299), 1e-4f) << "the two channels of one transform stay apart";
    EXPECT_LT (magnitudes.getSample (1, 99), 1e-4f);
}

TEST (SpectrumAnalyzerFFT, noiseMatchesADirectDFTInEveryWindow)
{
    struct Case
    {
        int setting;
        std::function<double (double)> window;
        double correction;
    };

    // Each correction is 1 divided by the constant term of its window, because the cosine terms
    // average out over the length: 0.5 gives 2, and 0.54 and 0.42 give the other two.
    const Case cases[] = {
        {12, [] (double u) { return 0.5 * (1.0 - std::cos (tovi::test::twoPi * u)); }, 2.0},
        {13, [] (double u) { return 0.54 - 0.46 * std::cos (tovi::test::twoPi * u); }, 1.0 / 0.54},
        {1,
         [] (double u) {
             return 0.42 - 0.5 * std::cos (tovi::test::twoPi * u) +
                    0.08 * std::cos (2 * tovi::test::twoPi * u);
         },
         1.0 / 0.42},
    };

    for (const auto& c : cases)
    {
        // ReleaseSpeed 0 turns off the limit on falling bins, so the magnitudes are the plain
        // result of the transform. The size 8 keeps the direct DFT, which takes n x n / 2 steps,
        // short.
        auto configuration = tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", 8},
                                                             {"FFTWindow", c.setting},
                                                             {"NumInputChannels", 2},
                                                             {"ReleaseSpeed", 0}});
        auto analyzer = makeAnalyzer (*configuration);
        // 256 samples fill the whole history at once, so the analyser and the direct DFT work on
        // the same samples.
        auto block = tovi::test::makeNoise (2, 256, c.setting);
        analyzeBlock (*analyzer, block);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto expected =
                directSpectrum (block.getReadPointer (channel), 256, c.window, c.correction);

            for (int k = 0; k < 128; ++k)
                ASSERT_NEAR (analyzer->getMagnitudes().getSample (channel, k), expected[(size_t) k], 2e-5)
                    << "window " << c.setting << ", channel " << channel << ", bin " << k + 1;
        }
    }
}

TEST (SpectrumAnalyzerFFT, aThirdChannelIsAnalysedAloneAsIfItWereMono)
{
    auto three = tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", 10}, {"NumInputChannels", 3}});
    auto mono = tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", 10}, {"NumInputChannels", 1}});
    // The first two of the three channels share one transform and the third has no partner, so it
    // must give what a single channel gives.
    auto threeChannels = makeAnalyzer (*three);
    auto oneChannel = makeAnalyzer (*mono);

    auto block = tovi::test::makeNoise (3, 1024, 5);
    juce::AudioBuffer<float> third (1, 1024);
    // Copies channel 2 of the noise, the third one, into the only channel of the mono block.
    third.copyFrom (0, 0, block, 2, 0, 1024);

    analyzeBlock (*threeChannels, block);
    analyzeBlock (*oneChannel, third);

    for (int k = 0; k < 512; ++k)
        ASSERT_NEAR (threeChannels->getMagnitudes().getSample (2, k),
                     oneChannel->getMagnitudes().getSample (0, k), 1e-6)
            << "bin " << k + 1;
}

TEST (SpectrumAnalyzerFFT, theHistorySlidesAndALongBlockUsesItsFirstSamples)
{
    // ReleaseSpeed 0 matters here: the analyser fed in halves already has a spectrum after the
    // first half, and a limited fall could hold some bins above their final value.
    auto configuration = tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", 10}, {"ReleaseSpeed", 0}});
    const int n = 1024;
    auto whole = tovi::test::makeNoise (2, 2 * n, 9);

    // Two halves one after the other give the same spectrum as the whole block at once.
    auto reference = makeAnalyzer (*configuration);
    juce::AudioBuffer<float> firstN (2, n);
    firstN.copyFrom (0, 0, whole, 0, 0, n);
    firstN.copyFrom (1, 0, whole, 1, 0, n);
    analyzeBlock (*reference, firstN);

    auto halves = makeAnalyzer (*configuration);
    juce::AudioBuffer<float> half (2, n / 2);

    // After samples 0 to 511 and then 512 to 1023 the history holds the same 1024 samples that the
    // reference received in one block.
    for (int start : {0, n / 2})
    {
        half.copyFrom (0, 0, whole, 0, start, n / 2);
        half.copyFrom (1, 0, whole, 1, start, n / 2);
        analyzeBlock (*halves, half);
    }

    // A block twice the transform length gives its first n samples.
    auto longBlock = makeAnalyzer (*configuration);
    // The block has 2048 samples, and 1024 to 2047 must leave no trace in the result.
    analyzeBlock (*longBlock, whole);

    for (int k = 0; k < n / 2; ++k)
    {
        const float expected = reference->getMagnitudes().getSample (0, k);
        ASSERT_FLOAT_EQ (halves->getMagnitudes().getSample (0, k), expected) << k;
        ASSERT_FLOAT_EQ (longBlock->getMagnitudes().getSample (0, k), expected) << k;
    }
}

TEST (SpectrumAnalyzerFFT, aClearedBlockAndAResetLeaveSilence)
{
    auto configuration = tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", 8}, {"ReleaseSpeed", 0}});
    auto analyzer = makeAnalyzer (*configuration);
    auto noise = tovi::test::makeNoise (2, 128, 3);
    analyzeBlock (*analyzer, noise);

    // Half the history is still noise after a cleared half block; none after a reset.
    juce::AudioBuffer<float> silence (2, 128);
    silence.clear();
    // The 128 silent samples push the noise into the older half of the 256-sample history, so the
    // transform still sees it.
    analyzeBlock (*analyzer, silence);
    EXPECT_GT (analyzer->getMagnitudes().findMinMax (0, 0, 128).getEnd(), 0.01f);

    {
        const juce::ScopedLock sl (analyzer->getLock());
        analyzer->resetAnalysis();
    }

    analyzeBlock (*analyzer, silence);
    // Exactly zero is expected: the history holds nothing but zeros, and with ReleaseSpeed 0 no
    // bin is held up by its earlier value.
    EXPECT_EQ (analyzer->getMagnitudes().findMinMax (0, 0, 128).getEnd(), 0.0f);
}

TEST (SpectrumAnalyzerFFT, binsRiseAndFallNoFasterThanTheirBallistics)
{
    struct Case
    {
        double attack, release;
        int blockLength;
        float first, second; // the bin after a loud block and after a silent one
    };

    const float loud = 1.0f;
    // Speeds are in dB per second. A block of 1024 samples at 48 kHz lasts 21.3 ms, so a release
    // of 18 allows a fall of 0.384 dB, a factor of about 0.957.
    const float releaseFactor = std::pow (10.0f, -1024.0f * 18.0f / 48000.0f / 20.0f); // 10^(-0.384/20)
    // An attack of 60 allows 1.28 dB per block, a factor of about 1.159.
    const float riseFactor = std::pow (10.0f, 1024.0f * 60.0f / 48000.0f / 20.0f);

    // A rise by a factor can never leave 0, so with an attack limit a bin first steps to the floor
    // of 0.000001, or -120 dB, however loud the block is. In the last row the fall then starts
    // from that floor.
    const Case cases[] = {
        {0, 0, 1024, loud, 0.0f},                  // no ballistics: the new value
        {0, 18, 1024, loud, loud * releaseFactor}, // release limits the fall
        {60, 0, 1024, 0.000001f, 0.0f},            // attack: from 0 to the floor first
        {60, 18, 1024, 0.000001f, 0.000001f * releaseFactor},
    };

    for (const auto& c : cases)
    {
        auto configuration = tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", 10},
                                                             {"FFTWindow", 12},
                                                             {"AttackSpeed", c.attack},
                                                             {"ReleaseSpeed", c.release}});
        auto analyzer = makeAnalyzer (*configuration);

        // A sine on bin 64 fills the whole history with each block of the transform's length.
        auto sine = tovi::test::makeSine (2, 1024, 64 * 48000.0 / 1024, 48000.0, loud);
        // Bin 64 lies at 64 x 46.875 = 3000 Hz and is read at index 63.
        analyzeBlock (*analyzer, sine);
        EXPECT_NEAR (analyzer->getMagnitudes().getSample (0, 63), c.first, c.first * 2e-3f)
            << "attack " << c.attack << ", release " << c.release;

        juce::AudioBuffer<float> silence (2, 1024);
        silence.clear();
        analyzeBlock (*analyzer, silence);
        // The tolerance is relative because the expected values run from 0.000001 to 1. The added
        // 1e-9 leaves some room where the expected value is 0.
        EXPECT_NEAR (analyzer->getMagnitudes().getSample (0, 63), c.second, c.second * 2e-3f + 1e-9f)
            << "attack " << c.attack << ", release " << c.release;
    }

    // With the attack limit, the bin climbs by at most the rise factor per block.
    auto configuration =
        tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", 10}, {"FFTWindow", 12}, {"AttackSpeed", 60.0}});
    auto analyzer = makeAnalyzer (*configuration);
    auto sine = tovi::test::makeSine (2, 1024, 64 * 48000.0 / 1024, 48000.0, loud);
    float expected = 0.000001f;

    // The first block gives the floor, and each further block multiplies it by the rise factor.
    // The fifth is expected at 0.000001 x 10^(4 x 1.28 / 20), about 0.0000018, still far below the
    // sine's level of 1, so the attack limit decides each step.
    for (int block = 0; block < 5; ++block)
    {
        analyzeBlock (*analyzer, sine);
        EXPECT_NEAR (analyzer->getMagnitudes().getSample (0, 63), expected, expected * 1e-4f) << block;
        expected *= riseFactor;
    }
}
