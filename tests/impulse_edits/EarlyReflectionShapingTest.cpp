/*
 * Checks how the gain of each early reflection is chosen and how it is blended into the impulse
 * around the peak. Fixture builds an impulse together with a matching peak list and keeps an
 * untouched copy; shape runs EarlyReflectionShaping::apply on both, and expectChannel then
 * compares the peak gains and the samples with a Blackman window computed independently here. The
 * copy has to be taken before shape, because apply changes the impulse and the list in place.
 * Other tests probe the level and envelope functions directly.
 */
#include "impulse_edits/EarlyReflectionShaping.h"

#include "impulse_edits/ImpulseTestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using VantLib::AudioPeakFinder;
using VantLib::EarlyReflectionShaping;
using VantLib::Envelope;

namespace
{
// Both ends of the line have the same y, so a peak's gain does not depend on its time.
Envelope flatEnvelope (double y)
{
    return tovi::test::lineEnvelope (y, y);
}

constexpr double shapingRate = 44100.0;
constexpr int shapingLength = 4410;

// A y of 0.5 stands for 0 dB: the envelope spans 42 dB, from -21 dB at y 0 to +21 dB at y 1.
const Envelope defaultEnvelope = flatEnvelope (0.5);

struct Peak
{
    int position;
    float magnitude;
};

/** Every channel holds the same peaks, strongest first, on a low noise floor. */
struct Fixture
{
    // A negative peakChannels gives each channel a row in the peak list. A smaller count leaves
    // the later channels without a row, though their samples still contain the peaks.
    Fixture (int numChannels, std::vector<Peak> peaksToUse, int peakChannels = -1)
        : impulse (numChannels, shapingLength)
        , peaks (peaksToUse)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            // The floor makes the window visible: over zeros, scaling the samples beside a peak
            // would change nothing. The phase offset c keeps the channels different, so mixing
            // them up shows.
            for (int i = 0; i < shapingLength; ++i)
                impulse.setSample (c, i, 0.01f * std::sin (0.1f * (float) i + (float) c));

            for (const auto& peak : peaks)
                impulse.setSample (c, peak.position, peak.magnitude);
        }

        for (int c = 0; c < (peakChannels < 0 ? numChannels : peakChannels); ++c)
        {
            list.emplace_back();

            for (const auto& peak : peaks)
            {
                list.back().emplace_back (peak.magnitude, peak.position / shapingRate);
                // A stale gain that apply has to overwrite. Were it left at 1, a peak that apply
                // skipped would look the same as one it had reset.
                list.back().back().setGain (0.25f);
            }
        }

        original = impulse;
    }

    // The settings come by value, so the sample rate is filled in without touching the caller's
    // copy, and a plain {} tests the defaults.
    void shape (EarlyReflectionShaping::Settings settings, const Envelope& envelope = defaultEnvelope)
    {
        settings.sampleRate = shapingRate;
        EarlyReflectionShaping::apply (&list, impulse, settings, envelope, defaultEnvelope);
    }

    /** The factor each sample of a channel should have been scaled by, given the gain of every
        peak of that channel: the peak's Blackman window of half width h, computed here. */
    std::vector<double> expectedFactors (const std::vector<double>& gains, int halfWidth) const
    {
        // Factors start at 1 and are multiplied, so samples under two overlapping windows would
        // carry both gains.
        std::vector<double> factors (shapingLength, 1.0);

        for (size_t p = 0; p < peaks.size(); ++p)
        {
            for (int j = 0; j <= 2 * halfWidth; ++j)
            {
                const int i = peaks[p].position - halfWidth + j;

                // Samples outside the impulse are skipped, but the window keeps its full shape: it
                // is cut off at the border, not squeezed into the space left.
                if (i < 0 || i >= shapingLength)
                    continue;

                // A half width of 0 would divide 0 by 0, so the centre is used instead. For a half
                // width of 88, j = 0 gives w = 0 and leaves the sample alone, j = 44 gives w =
                // 0.34, and j = 88 gives w = 1, where the factor is the gain itself.
                const double u = halfWidth > 0 ? (double) j / (2.0 * halfWidth) : 0.5;
                const double w = 0.42 - 0.5 * std::cos (2.0 * M_PI * u) + 0.08 * std::cos (4.0 * M_PI * u);
                factors[(size_t) i] *= 1.0 - w * (1.0 - gains[p]);
            }
        }

        return factors;
    }

    void expectChannel (int c, const std::vector<double>& gains, int halfWidth, const char* name) const
    {
        // The sizes have to match before gains and list are indexed side by side. A failed
        // assertion leaves this helper, not the calling test.
        ASSERT_EQ (list[(size_t) c].size(), gains.size()) << name;

        for (size_t p = 0; p < gains.size(); ++p)
            EXPECT_NEAR (list[(size_t) c][p].getGain(), gains[p], 1.0e-6 * std::max (1.0, gains[p]))
                << name << ", channel " << c << ", peak " << p;

        const auto factors = expectedFactors (gains, halfWidth);

        // The tolerance grows with factors above 1, since a boost of 21 dB multiplies the rounding
        // error by about 11 as well.
        for (int i = 0; i < shapingLength; ++i)
            ASSERT_NEAR (impulse.getSample (c, i), (double) original.getSample (c, i) * factors[(size_t) i],
                         2.0e-6 * std::max (1.0, factors[(size_t) i]))
                << name << ", channel " << c << ", sample " << i;
    }

    juce::AudioBuffer<float> impulse, original;
    std::vector<Peak> peaks;
    AudioPeakFinder::MagnitudePeakArray list;
};

// The peaks lie at least 1000 samples apart, far more than the 176 at which two windows of half
// width 88 would meet, so each gain can be read on its own.
const std::vector<Peak> threePeaks{{500, 0.9f}, {1500, 0.3f}, {3000, 0.05f}};

/** 2 ms at 44100 Hz. */
constexpr int defaultHalfWidth = 88;

double decibels (double db)
{
    return std::pow (10.0, db / 20.0);
}
} // namespace

TEST (EarlyReflectionShaping, DefaultsLeaveTheImpulseBitIdenticalAndResetEveryGain)
{
    Fixture f (2, threePeaks);
    f.shape ({});

    for (int c = 0; c < 2; ++c)
    {
        // Comparing bytes rules out even a rounding difference in a sample.
        EXPECT_EQ (std::memcmp (f.impulse.getReadPointer (c), f.original.getReadPointer (c),
                                sizeof (float) * shapingLength),
                   0);

        for (const auto& peak : f.list[(size_t) c])
            EXPECT_EQ (peak.getGain(), 1.0f);
    }
}

TEST (EarlyReflectionShaping, GainOfEachPeakByModeThresholdAndEnvelope)
{
    struct Case
    {
        const char* name;
        double threshold;
        int mode;
        double envelopeY;
        std::vector<double> gains;
    };

    const double lowest = decibels (-21.0); // envelope at y 0: 0.0891

    // A threshold of 0.5 of either sign means a level of -18 dB, or 0.1259. The peaks 0.9 and 0.3
    // lie above it and 0.05 below, so the negative sign removes the first two and the positive
    // sign the last. Removal wins over the envelope: in mode 1 with y 0 the strongest peak gets 0,
    // not 0.0891.
    const std::vector<Case> cases{
        {"mode 1 removes the strongest peak only", 0.0, 1, 0.5, {0.0, 1.0, 1.0}},
        {"a negative mode acts as 1", 0.0, -4, 0.5, {0.0, 1.0, 1.0}},
        {"mode 1 removes it whatever the envelope", 0.0, 1, 0.0, {0.0, lowest, lowest}},
        {"an envelope at y 0 lowers every peak by 21 dB", 0.0, 2, 0.0, {lowest, lowest, lowest}},
        {"an envelope at y 1 raises every peak by 21 dB",
         0.0,
         2,
         1.0,
         {decibels (21.0), decibels (21.0), decibels (21.0)}},
        {"a negative threshold removes the peaks above its level", -0.5, 2, 0.5, {0.0, 0.0, 1.0}},
        {"a positive threshold removes the peaks below its level", 0.5, 2, 0.5, {1.0, 1.0, 0.0}},
        {"a threshold of 1 keeps only full scale", 1.0, 2, 0.5, {0.0, 0.0, 0.0}},
        {"mode 3 without four channels acts as 2", 0.0, 3, 0.0, {lowest, lowest, lowest}},
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, because shaping alters the impulse and the gains.
        Fixture f (2, threePeaks);
        EarlyReflectionShaping::Settings settings;
        settings.threshold = c.threshold;
        settings.directImpulseMode = c.mode;
        f.shape (settings, flatEnvelope (c.envelopeY));

        for (int channel = 0; channel < 2; ++channel)
            f.expectChannel (channel, c.gains, defaultHalfWidth, c.name);
    }

    EXPECT_NEAR (lowest, 0.0891, 0.0001);
    // The level depends on the sign as well as the size: 0.5 and -0.5 both give -18 dB, while -1
    // and 0 both give -36 dB.
    EXPECT_NEAR (EarlyReflectionShaping::getLevel (-0.5), 0.1259, 0.0001);
    EXPECT_NEAR (EarlyReflectionShaping::getLevel (0.5), 0.1259, 0.0001);
    EXPECT_NEAR (EarlyReflectionShaping::getLevel (-1.0), decibels (-36.0), 1.0e-7);
    EXPECT_NEAR (EarlyReflectionShaping::getLevel (0.0), decibels (-36.0), 1.0e-7);
}

TEST (EarlyReflectionShaping, ModeThreeRemovesTheDirectSoundOnTheDirectPathsOfATrueStereoImpulse)
{
    Fixture f (4, threePeaks);
    EarlyReflectionShaping::Settings settings;
    settings.directImpulseMode = 3;
    f.shape (settings);

    f.expectChannel (0, {0.0, 1.0, 1.0}, defaultHalfWidth, "direct path 0");
    f.expectChannel (1, {1.0, 1.0, 1.0}, defaultHalfWidth, "cross path 1");
    f.expectChannel (2, {1.0, 1.0, 1.0}, defaultHalfWidth, "cross path 2");
    f.expectChannel (3, {0.0, 1.0, 1.0}, defaultHalfWidth, "direct path 3");
}

TEST (EarlyReflectionShaping, OnlyChannelsWithPeaksAreShaped)
{
    Fixture f (4, threePeaks, 2);
    EarlyReflectionShaping::Settings settings;
    settings.directImpulseMode = 1;
    f.shape (settings);

    f.expectChannel (0, {0.0, 1.0, 1.0}, defaultHalfWidth, "channel 0");
    f.expectChannel (1, {0.0, 1.0, 1.0}, defaultHalfWidth, "channel 1");

    // These channels have no row in the list, so expectChannel cannot be used on them; their
    // samples have to match byte for byte.
    for (int c = 2; c < 4; ++c)
        EXPECT_EQ (std::memcmp (f.impulse.getReadPointer (c), f.original.getReadPointer (c),
                                sizeof (float) * shapingLength),
                   0);
}

TEST (EarlyReflectionShaping, APeakDistanceUnderHalfASampleScalesThePeakSampleAlone)
{
    // 0.01 ms at 44100 Hz rounds to a half width of 0: the window is its centre value 1.
    Fixture f (1, threePeaks);
    EarlyReflectionShaping::Settings settings;
    settings.peakDistanceMs = 0.01;
    f.shape (settings, flatEnvelope (0.0));

    const double lowest = decibels (-21.0);
    f.expectChannel (0, {lowest, lowest, lowest}, 0, "half width 0");
    EXPECT_NEAR (f.impulse.getSample (0, 500), 0.9 * lowest, 1.0e-6);
    // The neighbours are compared exactly, since a window of a single sample must not reach them.
    EXPECT_EQ (f.impulse.getSample (0, 499), f.original.getSample (0, 499));
    EXPECT_EQ (f.impulse.getSample (0, 501), f.original.getSample (0, 501));
}

TEST (EarlyReflectionShaping, PeaksAreFoundOnTheEnvelopeFromFiftyMillisecondsBeforeTheStart)
{
    // A rising envelope: the gain tells where on it each peak lies.
    Envelope rising;
    rising.addPoint (true, false, 0.0, 0.0);
    rising.addPoint (false, true, 1.0, 1.0);

    Fixture f (1, {{0, 0.9f}, {2205, 0.5f}, {4409, 0.3f}});
    EarlyReflectionShaping::Settings settings;
    settings.analysisWindowSeconds = 0.05;
    f.shape (settings, rising);

    // The rising envelope has y equal to t, so t = 0.5 gives 0 dB and t = 1 gives +21 dB, a factor
    // of about 11.2.
    const auto gainAt = [] (double t) { return std::pow (10.0, (t - 0.5) * 42.0 / 20.0); };
    const auto& list = f.list[0];

    // With a window of 50 ms: time 0 lies at t = 0.5, 50 ms at t = 1; later peaks keep gain 1.
    EXPECT_NEAR (list[0].getGain(), gainAt (0.5), 1.0e-6);
    // Sample 2205 lies at 50 ms. Adding the 50 ms before the start and dividing by the span of 0.1
    // s puts it exactly on the last envelope point.
    EXPECT_NEAR (list[1].getGain(), gainAt ((0.05 + 0.05) / 0.1), 1.0e-5);
    EXPECT_FLOAT_EQ (list[2].getGain(), 1.0f);

    // With the default window of 300 ms, time 0 lies at t = 0.05 / 0.35.
    Fixture g (1, {{0, 0.9f}});
    g.shape ({}, rising);
    // Here t is about 0.143, which is 15 dB down, or a gain of about 0.178.
    EXPECT_NEAR (g.list[0][0].getGain(), gainAt (0.05 / 0.35), 1.0e-6);
}

TEST (EarlyReflectionShaping, EnvelopeValueBetweenAndOutsideItsPoints)
{
    Envelope envelope;
    envelope.addPoint (true, false, 0.2, 0.0);
    envelope.addPoint (false, false, 0.6, 1.0);
    // A second point at x 0.6 makes a step: the curve climbs to 1 on the left and goes on from 0.4
    // on the right. At 0.59 it is still 0.39 / 0.4 = 0.975, and at 0.7 it is halfway from 0.4 to
    // 0.2.
    envelope.addPoint (false, false, 0.6, 0.4);
    envelope.addPoint (false, true, 0.8, 0.2);

    struct Case
    {
        double t, expected;
    };

    for (const auto c : {Case{0.0, 0.0}, Case{0.2, 0.0}, Case{0.4, 0.5}, Case{0.59, 0.975}, Case{0.7, 0.3},
                         Case{0.8, 0.2}, Case{1.0, 0.2}})
        EXPECT_NEAR (EarlyReflectionShaping::getEnvelopeValue (envelope, c.t), c.expected, 1.0e-12) << c.t;

    // An envelope without points reads as a y of 1, not as the neutral 0.5.
    EXPECT_EQ (EarlyReflectionShaping::getEnvelopeValue (Envelope(), 0.3), 1.0);
    EXPECT_EQ (EarlyReflectionShaping::getEnvelopeValue (flatEnvelope (0.25), 0.3), 0.25);
    // A y outside 0 to 1 is held at the nearer end, so -3 gives -21 dB and 7 gives +21 dB.
    EXPECT_NEAR (EarlyReflectionShaping::getEnvelopeGain (-3.0), std::pow (10.0, -1.05), 1.0e-7);
    EXPECT_NEAR (EarlyReflectionShaping::getEnvelopeGain (7.0), decibels (21.0), 1.0e-5);
}

TEST (EarlyReflectionShaping, PeaksNearOrBeyondTheEndsChangeOnlySamplesInside)
{
    // The window around 30 would begin at -58 and the one around 4400 would end at 4488, so both
    // are cut by the borders.
    Fixture f (1, {{30, 0.9f}, {4400, 0.5f}});
    f.list[0].emplace_back (0.4f, 2.0); // 2 s: beyond the 0.1 s impulse
    f.list[0].emplace_back (0.3f, -1.0);

    EarlyReflectionShaping::Settings settings;
    settings.directImpulseMode = 1;
    f.shape (settings, flatEnvelope (0.0));

    const double lowest = decibels (-21.0);
    f.peaks.push_back ({-1000000, 0.0f}); // out of reach for the expected factors
    f.peaks.push_back ({-1000000, 0.0f});
    // The two peaks outside the impulse end with gain 1, although the envelope lowers the one at
    // 4400 by 21 dB.
    f.expectChannel (0, {0.0, lowest, 1.0, 1.0}, defaultHalfWidth, "ends");
}

TEST (EarlyReflectionShaping, NoPeakListLeavesTheImpulseAlone)
{
    Fixture f (2, threePeaks);
    EarlyReflectionShaping::Settings settings;
    // Mode 1 would silence the strongest peak if there were a list, so an unchanged impulse shows
    // that nothing was applied.
    settings.directImpulseMode = 1;
    settings.sampleRate = shapingRate;
    EarlyReflectionShaping::apply (nullptr, f.impulse, settings, defaultEnvelope, defaultEnvelope);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (f.impulse.getReadPointer (c), f.original.getReadPointer (c),
                                sizeof (float) * shapingLength),
                   0);
}
