/*
 * Builds an analyser from a configuration and compares the values it derives with worked ones. The
 * table test makes a fresh configuration and analyser for each row and reads one field through
 * getSettings(), so no row depends on another. The remaining tests cover what happens after
 * construction or depends on the sample rate: a configuration applied again, a new display
 * geometry, the mean square coefficient and the length of the warm-up.
 */
#include "analyzer/AnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using Settings = VantLib::SpectrumAnalyzerAbstract::Settings;

namespace
{
// A display of 100 by 100 with its frequency limits as natural logarithms, shared by these tests.
// The geometry test also relies on it being the value the analyser was constructed with.
const VantLib::DisplayTransformer settingsGeometry{100, 100, std::log (20.0f), std::log (20000.0f)};

struct Case
{
    std::vector<tovi::test::Setting> settings;
    // Returns double so that one table can hold switches, counts and levels; a bool arrives as 0
    // or 1.
    std::function<double (const Settings&)> field;
    double expected;
    const char* what;
};
} // namespace

TEST (SpectrumAnalyzerSettings, theApplyStepDerivesEveryFieldAsTheAnalyserUsesIt)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto rmsOn = [] (const Settings& s) { return s.rmsOn; };
    const auto threeD = [] (const Settings& s) { return s.threeDEffect; };
    const auto range = [] (const Settings& s) { return s.displayRangeDb; };

    // RMSOn counts only together with mode 2, so both are varied. ThreeDEffectID is read as bits:
    // 3 is binary 11 and has the bit of value 2, 1 does not. With nothing set the range is -12 -
    // (-72) = 60 dB, and a NaN limit falls back to the same -72 or -12. Equal or reversed limits
    // give 0.1 dB instead of 0 or -50.
    const Case cases[] = {
        {{{"RMSOn", true}, {"AnalzerMode", 2}}, rmsOn, 1, "mean squares in the filter bank"},
        {{{"RMSOn", true}, {"AnalzerMode", 1}}, rmsOn, 0, "no mean squares in the FFT"},
        {{{"RMSOn", false}, {"AnalzerMode", 2}}, rmsOn, 0, "mean squares off"},
        {{{"ThreeDEffectID", 3}}, threeD, 1, "bit of value 2 set"},
        {{{"ThreeDEffectID", 1}}, threeD, 0, "bit of value 2 clear"},
        {{{"ThreeDEffectID", 2}}, threeD, 1, "bit of value 2 alone"},
        {{{"DisplayMinDb", -60.0}, {"DisplayMaxDb", -60.0}}, range, 0.1f, "never an empty range"},
        {{{"DisplayMinDb", -10.0}, {"DisplayMaxDb", -60.0}}, range, 0.1f, "never a negative range"},
        {{}, range, 60, "the default range"},
        {{{"DisplayMinDb", nan}}, [] (const Settings& s) { return s.displayMinDb; }, -72, "no NaN bottom"},
        {{{"DisplayMaxDb", nan}}, [] (const Settings& s) { return s.displayMaxDb; }, -12, "no NaN top"},
        {{{"Smoothing", 0.1}},
         [] (const Settings& s) { return s.smoothingAverage; },
         0.1f,
         "average follows smoothing"},
        {{{"Smoothing", nan}}, [] (const Settings& s) { return s.smoothing; }, 0, "no NaN smoothing"},
        {{}, [] (const Settings& s) { return s.releaseOn; }, 1, "release 18 dB/s by default"},
        {{}, [] (const Settings& s) { return s.attackOn; }, 0, "no attack limit by default"},
        {{{"ReleaseSpeed", 0.0}}, [] (const Settings& s) { return s.ballisticsOn; }, 0, "no ballistics"},
        {{{"AttackSpeed", 5.0}}, [] (const Settings& s) { return s.attackDbPerSecond; }, 5, "attack speed"},
        {{}, [] (const Settings& s) { return s.magnitudeFloor; }, 0.000001f, "magnitude floor"},
        {{{"NumberOfPeakFrequenciesToDetect", 1000000}},
         [] (const Settings& s) { return s.configuredPeakCount; },
         VantLib::SpectrumAnalyzerAbstract::maxPeakCount,
         "peak count limited"},
        {{{"NumberOfPeakFrequenciesToDetect", 4}},
         [] (const Settings& s) { return s.peakCount; },
         4,
         "peak count"},
        {{{"ChannelCombinerMode", 3}},
         [] (const Settings& s) { return s.channelCombinerMode; },
         3,
         "combiner"},
        {{{"HoldTime", 1.5}}, [] (const Settings& s) { return s.holdTime; }, 1.5, "hold time"},
    };

    for (const auto& c : cases)
    {
        auto configuration = tovi::test::makeConfiguration (c.settings);
        tovi::test::FakeAnalyzer analyzer (*configuration, settingsGeometry, 48000.0, {1000.0}, true);
        // Both sides are narrowed to float because some expected values are float literals: 0.1f
        // widened to double is not the double 0.1.
        EXPECT_FLOAT_EQ ((float) c.field (analyzer.getSettings()), (float) c.expected) << c.what;
    }
}

TEST (SpectrumAnalyzerSettings, theMeanSquareMemoryIsPerSample)
{
    auto configuration = tovi::test::makeConfiguration ({{"RMSIntegration", 6.0}});
    tovi::test::FakeAnalyzer analyzer (*configuration, settingsGeometry, 48000.0, {1000.0}, false);

    // Falling 6 dB per second in power terms: (10^(-6/20))^2 over one second of samples.
    const double expected = std::pow (std::pow (10.0, -6.0 / 20.0), 2.0 / 48000.0);
    // 10^(-0.3) is 0.50119 and its square 0.25119; the 48000th root of that is about 0.9999712.
    // The coefficient lies only 2.9e-5 below 1, so the tolerance has to be far smaller than that
    // to tell a right value from a wrong one.
    EXPECT_NEAR (analyzer.getSettings().rmsCoefficient, expected, 1e-7);
}

TEST (SpectrumAnalyzerSettings, applyingAChangedConfigurationUpdatesARunningAnalyser)
{
    auto configuration = tovi::test::makeConfiguration ({});
    tovi::test::FakeAnalyzer analyzer (*configuration, settingsGeometry, 48000.0, {1000.0}, true);

    // Changed after construction, so the constructor cannot have supplied the values checked
    // below. The new 6 dB/s also differs from the default of 18.
    configuration->setProperty ("ReleaseSpeed", 6.0);
    configuration->setProperty ("Frozen", true);
    analyzer.applyConfiguration (*configuration);

    EXPECT_EQ (analyzer.getSettings().releaseDbPerSecond, 6.0f);
    EXPECT_TRUE (analyzer.isFrozen());
}

TEST (SpectrumAnalyzerSettings, anEqualGeometryIsNoChange)
{
    auto configuration = tovi::test::makeConfiguration ({});
    tovi::test::FakeAnalyzer analyzer (*configuration, settingsGeometry, 48000.0, {1000.0}, true);

    // The return value tells whether the geometry changed; this one equals the constructor's.
    EXPECT_FALSE (analyzer.setDisplayTransformer (settingsGeometry));
    EXPECT_TRUE (analyzer.setDisplayTransformer (
        {200, 100, settingsGeometry.lnMinFrequency, settingsGeometry.lnMaxFrequency}));
    EXPECT_EQ (analyzer.getDisplayTransformer().width, 200);
    // Still a change, since the width goes from 200 to 0: negative sizes are raised to 0 instead
    // of being refused.
    EXPECT_TRUE (analyzer.setDisplayTransformer ({-5, -5, 1.0f, 2.0f}));
    EXPECT_EQ (analyzer.getDisplayTransformer().width, 0) << "a negative size is no size";
}

TEST (SpectrumAnalyzerSettings, theWarmUpLastsAnEighthOfASecondAndAtLeastFiftySamples)
{
    struct RateCase
    {
        double sampleRate;
        int samples;
    };

    // 48000 / 8 is 6000. 44100 / 8 is 5512.5 and loses its fraction. 200 / 8 would be 25, so the
    // lower limit of 50 takes over.
    for (const auto& c : {RateCase{48000.0, 6000}, RateCase{44100.0, 5512}, RateCase{200.0, 50}})
    {
        auto configuration = tovi::test::makeConfiguration ({});
        tovi::test::FakeAnalyzer analyzer (*configuration, settingsGeometry, c.sampleRate, {10.0}, true);
        EXPECT_EQ (analyzer.getWarmUpRemaining(), c.samples) << c.sampleRate;
    }
}
