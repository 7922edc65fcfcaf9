/*
 * Builds convolution kernels from a synthetic room impulse and compares them, sample by sample,
 * with the same edits worked out in double precision by a few helpers. The fixture writes the
 * impulse as a wave file and loads it; a test then sets parameters and has the main data make a
 * kernel from them. Parameters have to be set before the build, which works from their values at
 * that moment. Other tests count file opens to see when the analysis runs, follow the conversion
 * of old damping values, and send silence through the edits.
 */
#include "kernel/ConvolutionPluginV2_MainData.h"

#include "impulse_edits/ImpulseTestBuffers.h"
#include "kernel/ConvolutionTestProcessor.h"
#include "support/FileOpenCounter.h"
#include "support/MessageLoop.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using VantLib::CKernel;
using VantLib::Envelope;

namespace
{
constexpr double editsRate = 44100.0;
constexpr int editsLength = 44100;

/** A stereo room at 44100 Hz: the direct sound at 100 (1.0 left, 0.8 right), a reflection of
    0.5 at 1000, a quiet floor, and in the left channel a loud late spike of 2.0 at 20000. */
float room (int c, int i)
{
    if (i == 100)
        return c == 0 ? 1.0f : 0.8f;

    if (i == 1000)
        return 0.5f;

    if (i == 20000 && c == 0)
        return 2.0f;

    // The channel number shifts the phase of the floor, so the two channels differ away from the
    // peaks too and a mix-up between them shows.
    return 0.001f * std::sin (0.3f * (float) i + (float) c);
}

using EditChannels = std::vector<std::vector<double>>;

EditChannels roomChannels()
{
    EditChannels x (2, std::vector<double> (editsLength));

    // room() returns a float, so these doubles carry the same rounding as the samples handed to
    // the wave file.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < editsLength; ++i)
            x[(size_t) c][(size_t) i] = room (c, i);

    return x;
}

// A Blackman window for u from 0 to 1: 0 at both ends and 0.42 + 0.5 + 0.08 = 1 at u = 0.5. Its
// period is 1, so a u slightly above 1 gives a value slightly above 0.
double blackman (double u)
{
    return 0.42 - 0.5 * std::cos (2.0 * M_PI * u) + 0.08 * std::cos (4.0 * M_PI * u);
}

/** Scales the samples around a peak through a Blackman window of half width 88 (2 ms). */
void shapePeak (std::vector<double>& x, int centre, double gain)
{
    constexpr int h = 88;

    // The factor is 1 at both edges and equals the gain at the centre, where j = 88 gives u = 0.5.
    // The loop touches centre - 88 to centre + 88, for a peak at 100 the samples 12 to 188; a
    // centre below 88 would index before the start.
    for (int j = 0; j <= 2 * h; ++j)
        x[(size_t) (centre - h + j)] *= 1.0 - blackman (j / (2.0 * h)) * (1.0 - gain);
}

// The index given to edit starts at 0 again for each channel, so a gain that depends on time runs
// alike in both.
void forEachSample (EditChannels& x, const std::function<double (double, int)>& edit)
{
    for (auto& channel : x)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = edit (channel[i], (int) i);
}

class MainDataEdits : public ::testing::Test
{
protected:
    MainDataEdits()
    {
        mainData.switches.analyse = true;
        mainData.switches.edit = true;
        // The processor runs at the rate of the room file, so sample positions in the expected
        // results are those of the file.
        processor.setRateAndBufferSizeDetails (editsRate, 512);
    }

    // Makes a new wave file the loaded impulse and delivers the messages this causes, so that a
    // test goes on with none pending. EXPECT is used because a fatal ASSERT can only stand in a
    // function that returns void.
    juce::File load (int numChannels, int numSamples, double fileRate,
                     const std::function<float (int, int)>& sample)
    {
        const auto file = processor.userFile ("Room.wav");
        EXPECT_TRUE (tovi::test::writeFloatWave (file, numChannels, numSamples, fileRate, sample));
        mainData.loadImpulseFiles ({file.getFullPathName()});
        EXPECT_TRUE (tovi::test::drainPendingMessages());
        return file;
    }

    // The validity check right after startThreadInit relies on the initialisation being finished
    // when that call returns.
    std::unique_ptr<CKernel> build()
    {
        // kernelNeeded() hands over a raw pointer that the caller has to delete, so it goes
        // straight into a unique_ptr.
        std::unique_ptr<CKernel> kernel (mainData.kernelNeeded());
        kernel->startThreadInit (0, 0);
        EXPECT_TRUE (kernel->isValid()) << mainData.getLastError();
        return kernel;
    }

    // A failing ASSERT leaves only this helper: the first wrong sample ends the comparison, and
    // the calling test carries on. The tolerance leaves room for the kernel's float samples
    // against expectations in double.
    static void expectImpulse (const juce::AudioBuffer<float>* impulse, const EditChannels& expected)
    {
        ASSERT_NE (impulse, nullptr);
        ASSERT_EQ (impulse->getNumChannels(), (int) expected.size());

        for (int c = 0; c < impulse->getNumChannels(); ++c)
        {
            ASSERT_EQ (impulse->getNumSamples(), (int) expected[(size_t) c].size());

            for (int i = 0; i < impulse->getNumSamples(); ++i)
                ASSERT_NEAR (impulse->getSample (c, i), expected[(size_t) c][(size_t) i], 2.0e-6)
                    << "channel " << c << ", sample " << i;
        }
    }

    VantLib::ConvolutionParameters& parameters() { return mainData.getParameters(); }

    tovi::test::ConvolutionTestProcessor processor;
    // Refers into processor, which must stay declared above it, since members are initialised in
    // the order of their declaration.
    VantLib::ConvolutionPluginV2_MainData& mainData = processor.mainData;
};
} // namespace

TEST_F (MainDataEdits, aBuildRemovesTheDirectSoundLimitsTheTailTrimsFadesAndAppliesTheAutoGain)
{
    load (2, editsLength, editsRate, room);
    // Set after the load, because loading a file writes the direct-impulse mode itself.
    parameters().setDirectImpulseMode (1);
    parameters().setIntProperty ("AutoGainMethod", 2);
    parameters().setDouble ("BeginPosition", 0.1);

    const auto kernel = build();

    auto x = roomChannels();

    // The direct sound goes; the reflection at 1000 keeps its gain of 1.
    for (auto& channel : x)
        shapePeak (channel, 100, 0.0);

    // The spike of 2.0 lies after the 300 ms window: the whole impulse comes down to +3 dB there.
    const double limit = std::pow (10.0, (3.0 - 20.0 * std::log10 (2.0)) / 20.0);

    // From sample 4410 on, faded in over 3 ms; the analysis found a peak of 2.0, so the gain is 0.5.
    EditChannels expected (2);

    // The limit is about 0.706, which brings the spike to 2.0 * 0.706 = 1.41, or +3 dB. The auto
    // gain is still 1 / 2.0, from the level before the edits.
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < editsLength - 4410; ++i)
        {
            // 3 ms are 132.3 samples, cut to 132. The rising half of the window goes from u = 0 at
            // i = 0 to u = 131 / 262 = 0.5 at i = 131, where it meets the full gain of 1.
            const double fade = i < 132 ? blackman (i / (2.0 * 131)) : 1.0;
            expected[(size_t) c].push_back (x[(size_t) c][(size_t) (4410 + i)] * limit * fade * 0.5);
        }
    }

    expectImpulse (kernel->getConvolution().getImpulse(), expected);
    EXPECT_FLOAT_EQ (kernel->getAutoGainFactor(), 0.5f);

    const auto peaks = mainData.getAnalysis().getPeakList();
    ASSERT_EQ (peaks->size(), 2u);

    // One list per channel, with the direct sound first and the reflection second. The late spike
    // of the left channel is not listed, so both have two entries.
    for (const auto& list : *peaks)
    {
        ASSERT_EQ (list.size(), 2u);
        EXPECT_EQ (list[0].getGain(), 0.0f);
        EXPECT_EQ (list[1].getGain(), 1.0f);
        EXPECT_DOUBLE_EQ (list[1].time, 1000.0 / editsRate);
    }
}

// The peaks are lowered at their places in the file, and only then is the impulse reversed; decay
// and volume count from the new first sample. The expectation holds no limit for the spike, since
// the direct-impulse mode is not set to 1 here.
TEST_F (MainDataEdits, aReversedImpulseDecaysFromItsNewStartAndFollowsTheEnvelopes)
{
    load (2, editsLength, editsRate, room);
    parameters().setBoolProperty ("AutoGain", false);
    parameters().setIntProperty ("Direction", 2);
    parameters().setDouble ("DecayPerSecond", -40.0);
    parameters().setDouble ("EndPosition", 0.9);
    parameters().setEarlyReflectionsGainEnvelope (tovi::test::lineEnvelope (0.0, 0.0).toValueTree());
    parameters().setVolumeEnvelope (tovi::test::lineEnvelope (1.0, 0.5).toValueTree());
    parameters().setPanEnvelope (tovi::test::lineEnvelope (0.25, 0.25).toValueTree());

    const auto kernel = build();

    auto x = roomChannels();

    // Both peaks 21 dB down, before the impulse is turned around.
    for (auto& channel : x)
    {
        shapePeak (channel, 100, std::pow (10.0, -21.0 / 20.0));
        shapePeak (channel, 1000, std::pow (10.0, -21.0 / 20.0));
        std::reverse (channel.begin(), channel.end());
    }

    // -40 dB per second acts as -24; the volume falls to -100 dB; the pan leans left.
    forEachSample (x, [] (double v, int i) { return v * std::pow (10.0, -24.0 * i / editsRate / 20.0); });
    // The envelope falls in a straight line from 1.0 to 0.5, and each 0.1 below 1.0 takes off 20
    // dB.
    forEachSample (x, [] (double v, int i) { return v * std::pow (10.0, -10.0 * 0.5 * i / editsLength); });

    // A pan of 0.25 is an angle of pi / 8: the left gain is 1.414 * 0.924 = 1.307, the right 1.414
    // * 0.383 = 0.541. At 0.5 the angle would be pi / 4 and both gains 1.
    for (int c = 0; c < 2; ++c)
        for (auto& v : x[(size_t) c])
            v *= std::sqrt (2.0) * (c == 0 ? std::cos (M_PI / 8) : std::sin (M_PI / 8));

    // The end at 0.9 with a fade-out over 3 ms that ends just above 0.
    EditChannels expected (2);
    constexpr int kept = 39690;

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < kept; ++i)
        {
            // Negative until the last 132 samples. From there the window falls from u = 132 / 262,
            // just past its top, to 263 / 262, which has the same value as 1 / 262.
            const int fromEnd = i - (kept - 132);
            const double fade = fromEnd >= 0 ? blackman ((132 + fromEnd) / (2.0 * 131)) : 1.0;
            expected[(size_t) c].push_back (x[(size_t) c][(size_t) i] * fade);
        }
    }

    expectImpulse (kernel->getConvolution().getImpulse(), expected);
}

// The begin position of 0.5 cuts nothing off here, and the expectation has neither a fade nor an
// auto gain; the removed direct sound and the limit are in it.
TEST_F (MainDataEdits, aRenderOnlyBuildShowsTheEditsOverTheWholeImpulse)
{
    load (2, editsLength, editsRate, room);
    parameters().setDirectImpulseMode (1);
    parameters().setDouble ("BeginPosition", 0.5);

    std::unique_ptr<CKernel> kernel (mainData.kernelNeeded());
    // The set-up is copied, changed and given back before the initialisation starts. build() would
    // start it straight away, so it cannot be used here.
    auto setUp = kernel->getSetUp();
    setUp.renderOnly = true;
    kernel->setUp (setUp);
    kernel->startThreadInit (0, 0);
    ASSERT_TRUE (kernel->isValid());

    auto x = roomChannels();
    const double limit = std::pow (10.0, (3.0 - 20.0 * std::log10 (2.0)) / 20.0);

    for (auto& channel : x)
    {
        shapePeak (channel, 100, 0.0);

        for (auto& v : channel)
            v *= limit;
    }

    const auto impulse = kernel->takeDisplayImpulse();
    expectImpulse (impulse.get(), x);
}

TEST_F (MainDataEdits, oldFormatDampingIsStoredAsTheChangeOverTheWholeImpulse)
{
    // Four seconds; a low rate keeps the damping passes short, and no analysis is needed.
    constexpr double lowRate = 22050.0;
    mainData.switches.analyse = false;
    processor.setRateAndBufferSizeDetails (lowRate, 512);
    load (1, 4 * (int) lowRate, lowRate, [] (int, int i) { return i == 10 ? 1.0f : 0.0f; });

    parameters().setBoolProperty ("DampingOldFormat", true);
    parameters().setDouble ("DampingLow", 20.0);
    parameters().setDouble ("DampingMid", -2.5);

    // The kernel is dropped at once; the test is about what the build writes back into the
    // parameters.
    build();

    // Each default passed here differs from the expected value, so a missing property would fail.
    // Over 4 seconds -2.5 becomes -10, while 20 would become 80 and is stored as 60.
    EXPECT_FALSE (parameters().getBoolProperty ("DampingOldFormat", true));
    EXPECT_DOUBLE_EQ (parameters().getDoubleProperty ("DampingLow", 0.0), 60.0);
    EXPECT_DOUBLE_EQ (parameters().getDoubleProperty ("DampingMid", 0.0), -10.0);
    EXPECT_DOUBLE_EQ (parameters().getDoubleProperty ("DampingHigh", 1.0), 0.0);

    // The next build reads the current format and leaves the values alone.
    build();
    EXPECT_DOUBLE_EQ (parameters().getDoubleProperty ("DampingLow", 0.0), 60.0);
}

TEST_F (MainDataEdits, onlyTheArrangementAndTheAnalysisSettingsMakeTheAnalysisRunAgain)
{
    const auto file = load (2, editsLength, editsRate, room);
    // Created after the load, so that the opens made by loading are not counted.
    tovi::test::FileOpenCounter opens (file);
    ASSERT_TRUE (opens.isWatching());

    build();
    EXPECT_GT (opens.takeCount(), 0);

    // The analysis reads the file each time it runs; the impulse itself comes from the cache.
    struct Change
    {
        const char* name;
        std::function<void (VantLib::ConvolutionParameters&)> apply;
        bool analyses;
    };

    // The changes add up in the same parameters, so their order matters: the relative threshold
    // goes to 0.05 and from there to 0.08, and this small second step does not run the analysis
    // again.
    const std::vector<Change> changes{
        {"damping", [] (auto& p) { p.setDouble ("DampingLow", -6.0); }, false},
        {"decay", [] (auto& p) { p.setDouble ("DecayPerSecond", -3.0); }, false},
        {"direct-impulse mode", [] (auto& p) { p.setDirectImpulseMode (1); }, false},
        {"early-reflection threshold", [] (auto& p) { p.setDouble ("EarlyReflectionsThreshold", -0.5); },
         false},
        {"relative threshold 0.05",
         [] (auto& p) { p.setDouble ("EarlyReflectionsRelativeThresholdDB", 0.05); }, true},
        {"relative threshold 0.08",
         [] (auto& p) { p.setDouble ("EarlyReflectionsRelativeThresholdDB", 0.08); }, false},
        {"auto-gain method", [] (auto& p) { p.setIntProperty ("AutoGainMethod", 1); }, true},
        {"analysis window", [] (auto& p) { p.setDouble ("EarlyReflectionsAnalysisWindowSizeMs", 100.0); },
         true},
        {"peak distance", [] (auto& p) { p.setDouble ("EarlyReflectionsPeakDistanceMs", 5.0); }, true},
    };

    for (const auto& change : changes)
    {
        change.apply (parameters());
        build();
        EXPECT_EQ (opens.takeCount() > 0, change.analyses) << change.name;
    }
}

TEST_F (MainDataEdits, aSilentImpulseWithEveryEditOnGivesASilentKernel)
{
    load (2, editsLength, editsRate, [] (int, int) { return 0.0f; });

    auto& p = parameters();
    p.setDirectImpulseMode (1);
    p.setDouble ("EarlyReflectionsAnalysisWindowSizeMs", 0.0);
    p.setDouble ("EarlyReflectionsThreshold", 0.3);
    p.setIntProperty ("Direction", 2);
    p.setDouble ("DecayPerSecond", 12.0);
    p.setDouble ("DampingLow", -20.0);
    p.setDouble ("DampingHigh", 30.0);
    p.setDouble ("BeginPosition", 0.2);
    p.setDouble ("EndPosition", 0.7);
    p.setEarlyReflectionsGainEnvelope (tovi::test::lineEnvelope (0.0, 1.0).toValueTree());
    p.setVolumeEnvelope (tovi::test::lineEnvelope (0.2, 0.9).toValueTree());
    p.setLowPassEnvelope (tovi::test::lineEnvelope (0.1, 0.8).toValueTree());
    p.setHighPassEnvelope (tovi::test::lineEnvelope (0.9, 0.1).toValueTree());
    p.setStereoWidthEnvelope (tovi::test::lineEnvelope (0.0, 1.0).toValueTree());
    p.setPanEnvelope (tovi::test::lineEnvelope (1.0, 0.0).toValueTree());

    for (const int method : {1, 2, 3})
    {
        p.setIntProperty ("AutoGainMethod", method);
        const auto kernel = build();
        const auto* impulse = kernel->getConvolution().getImpulse();

        ASSERT_NE (impulse, nullptr);
        // In double, 44100 * 0.7 lands just below 30870 and is cut to 30869, so 22049 samples are
        // left. The expected value has to be worked out with the same casts.
        EXPECT_EQ (impulse->getNumSamples(),
                   (int) (editsLength * 0.7) - (int) (0.2 * editsLength)); // 30869 - 8820
        EXPECT_TRUE (std::isfinite (kernel->getAutoGainFactor())) << method;

        // Comparing with 0.0f also catches a NaN, which equals nothing.
        for (int c = 0; c < impulse->getNumChannels(); ++c)
            for (int i = 0; i < impulse->getNumSamples(); ++i)
                ASSERT_EQ (impulse->getSample (c, i), 0.0f)
                    << method << ", channel " << c << ", sample " << i;
    }

    // Silence has no level to divide by; the gain is then 16 instead of infinite. The value read
    // here comes from the last pass, with method 3.
    EXPECT_EQ (mainData.getAnalysis().getAutoGain(), 16.0f);
}
