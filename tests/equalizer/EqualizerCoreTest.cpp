/*
 * Runs audio through a whole core and compares the result with reference biquads, with the
 * untouched input or with measured gains. Tests set up bands through the fixture, keep a copy of
 * the input because processing happens in place, and then check the channels one by one. Covered
 * are the mid/side and single-channel modes, recovery from non-finite samples, the fade when the
 * last band is switched off, and unusable rates and block sizes. The last tests turn to a single
 * band: its reset, its channel flags and its change messages.
 */
#include "EqualizerFixture.h"
#include "support/ChangeCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace equalizer_test;

namespace
{
constexpr double corePi = juce::MathConstants<double>::pi;

/** The steady-state gain in dB of channel 0 for a sine at the frequency (the frequency must fit
    a whole number of cycles into a quarter second). */
double measuredGainDb (EqualizerFixture& eq, double frequency)
{
    // The first half second is left out of the measurement so that the filter's transient has died
    // away.
    const int settle = (int) eq.sampleRate / 2;
    // A quarter second is 12000 samples at 48 kHz, which holds 25 whole cycles of 100 Hz. With a
    // partial cycle the sine and cosine sums would no longer be independent and the result would
    // be off.
    const int window = (int) eq.sampleRate / 4;
    juce::AudioBuffer<float> buffer (eq.numChannels, settle + window);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, (float) (0.5 * std::sin (2.0 * corePi * frequency * i / eq.sampleRate)));

    eq.process (buffer);
    double sinSum = 0, cosSum = 0;

    for (int i = settle; i < settle + window; ++i)
    {
        const double phase = 2.0 * corePi * frequency * i / eq.sampleRate;
        sinSum += buffer.getSample (0, i) * std::sin (phase);
        cosSum += buffer.getSample (0, i) * std::cos (phase);
    }

    // Summing against both sine and cosine makes the result independent of the filter's phase
    // shift. A tone of amplitude A gives a combined sum of A * window / 2, which the factor 2 /
    // window undoes; dividing by the input's 0.5 gives the gain.
    const double amplitude = 2.0 / window * std::sqrt (sinSum * sinSum + cosSum * cosSum);
    return 20.0 * std::log10 (amplitude / 0.5);
}

juce::AudioBuffer<float> noiseBuffer (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    // A different noise for each channel, so that swapped or mixed channels cannot pass for
    // correct ones.
    for (int c = 0; c < numChannels; ++c)
        copyToChannel (buffer, c, noise (numSamples, 100 + c));

    return buffer;
}
} // namespace

//==============================================================================
TEST (EqualizerCore, layoutFiveAtZeroGainPassesEveryChannelCountAndRateUnchanged)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        for (const int channels : {1, 2, 4, 8})
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (channels) + " channels");
            EqualizerFixture eq (rate, 512, channels);
            eq.setLayoutFive();
            auto buffer = noiseBuffer (channels, 8000);
            const auto input = buffer;
            eq.process (buffer);

            // Five counted bands and an output equal to the input show that the bands are in use
            // at 0 dB, not left out.
            EXPECT_EQ (eq.core.getActiveBandCount(), 5);

            for (int c = 0; c < channels; ++c)
                EXPECT_LT (maxDifference (channelOf (buffer, c), channelOf (input, c)), 1e-6);
        }
    }
}

TEST (EqualizerCore, bellMatchesTheAnalyticPeakingResponse)
{
    const auto reference = Biquad::peaking (1000.0, 12.0, 0.7, 48000.0);

    for (const double frequency : {100.0, 1000.0, 10000.0})
    {
        EqualizerFixture eq;
        eq.setBand (0, 10, 1000.0, 12.0, 0.7);
        EXPECT_NEAR (measuredGainDb (eq, frequency), reference.magnitudeDb (frequency, 48000.0), 0.02)
            << frequency << " Hz";
    }
}

// The comparison starts at the very first sample against a filter starting from zero state. A
// warm-up or a fade from the dry signal would put the first samples far outside the tolerance.
TEST (EqualizerCore, firstKernelAfterPrepareTakesOverWithoutFade)
{
    EqualizerFixture eq;
    eq.setBand (0, 10, 1000.0, 12.0, 0.7);
    const auto x = asFloat (noise (512, 7));
    juce::AudioBuffer<float> buffer (2, 512);
    copyToChannel (buffer, 0, x);
    copyToChannel (buffer, 1, x);
    eq.process (buffer);

    const auto expected = Biquad::peaking (1000.0, 12.0, 0.7, 48000.0).filter (x);
    EXPECT_LT (maxDifference (channelOf (buffer, 0), expected), 1e-5);
    EXPECT_LT (maxDifference (channelOf (buffer, 1), expected), 1e-5);
}

//==============================================================================
namespace
{
/** Two noise channels through a bell of +12 dB at 1 kHz in the given channel mode. */
struct StereoCase
{
    int mode;
    bool pairFlag;
};

struct StereoResult
{
    std::vector<double> left, right, inLeft, inRight;
};

StereoResult runStereo (const StereoCase& c)
{
    EqualizerFixture eq;
    eq.setBand (0, 10, 1000.0, 12.0, 0.7);
    eq.band (0).setMsMode (c.mode);
    eq.band (0).setMsChannelActive (0, c.pairFlag);

    auto buffer = noiseBuffer (2, 2048);
    // The inputs are copied here because the next call overwrites the buffer.
    StereoResult r{{}, {}, channelOf (buffer, 0), channelOf (buffer, 1)};
    eq.process (buffer);
    r.left = channelOf (buffer, 0);
    r.right = channelOf (buffer, 1);
    return r;
}

// Computes (a + scaleB * b) * scale, which serves for both directions of mid/side coding. With
// left 0.6 and right 0.2, a scale of 0.5 gives mid 0.4 and side 0.2; adding and subtracting those
// with a scale of 1 returns 0.6 and 0.2.
std::vector<double> sum (const std::vector<double>& a, const std::vector<double>& b, double scaleB,
                         double scale)
{
    std::vector<double> s (a.size());

    for (size_t i = 0; i < a.size(); ++i)
        s[i] = (a[i] + scaleB * b[i]) * scale;

    return s;
}
} // namespace

// Mode 1 with its flag set: mid goes through the bell, side stays as it was, and the two are
// decoded again. Both outputs therefore contain the filtered mid.
TEST (EqualizerCore, midModeFiltersOnlyMidAndReturnsLeftAndRight)
{
    const auto r = runStereo ({1, true});
    const auto bell = Biquad::peaking (1000.0, 12.0, 0.7, 48000.0);
    const auto mid = bell.filter (sum (r.inLeft, r.inRight, 1.0, 0.5));
    const auto side = sum (r.inLeft, r.inRight, -1.0, 0.5);

    EXPECT_LT (maxDifference (r.left, sum (mid, side, 1.0, 1.0)), 1e-5);
    EXPECT_LT (maxDifference (r.right, sum (mid, side, -1.0, 1.0)), 1e-5);
}

TEST (EqualizerCore, sideModeFiltersOnlySide)
{
    const auto r = runStereo ({2, true});
    const auto bell = Biquad::peaking (1000.0, 12.0, 0.7, 48000.0);
    const auto mid = sum (r.inLeft, r.inRight, 1.0, 0.5);
    const auto side = bell.filter (sum (r.inLeft, r.inRight, -1.0, 0.5));

    EXPECT_LT (maxDifference (r.left, sum (mid, side, 1.0, 1.0)), 1e-5);
    EXPECT_LT (maxDifference (r.right, sum (mid, side, -1.0, 1.0)), 1e-5);
}

TEST (EqualizerCore, modesThatActAsAllChannelsFilterLeftAndRightAlike)
{
    // Mid without its pair flag, and channel modes outside 0 to 10.
    for (const StereoCase c : {StereoCase{0, true}, StereoCase{1, false}, StereoCase{2, false},
                               StereoCase{11, true}, StereoCase{-1, true}})
    {
        SCOPED_TRACE ("mode " + juce::String (c.mode) + ", flag " + juce::String ((int) c.pairFlag));
        const auto r = runStereo (c);
        const auto bell = Biquad::peaking (1000.0, 12.0, 0.7, 48000.0);

        // Each output is compared with its own filtered input. Had mode 1 or 2 taken effect
        // without the flag, one channel's signal would appear in the other.
        EXPECT_LT (maxDifference (r.left, bell.filter (r.inLeft)), 1e-5);
        EXPECT_LT (maxDifference (r.right, bell.filter (r.inRight)), 1e-5);
    }
}

// The flag of pair 0 is set by default, so the modes alone are enough here. The expected signal is
// built in band order: mid and side are filtered separately, decoded to left and right, and only
// then passed through the plain bell.
TEST (EqualizerCore, twoMidSideBandsEncodeOnceAndAPlainBandGetsLeftAndRight)
{
    EqualizerFixture eq;
    eq.setBand (0, 10, 1000.0, 12.0, 0.7);
    eq.band (0).setMsMode (1);
    eq.setBand (1, 10, 300.0, -6.0, 1.0);
    eq.band (1).setMsMode (2);
    eq.setBand (2, 10, 5000.0, 6.0, 2.0);

    auto buffer = noiseBuffer (2, 2048);
    const auto inLeft = channelOf (buffer, 0), inRight = channelOf (buffer, 1);
    eq.process (buffer);

    const auto mid = Biquad::peaking (1000.0, 12.0, 0.7, 48000.0).filter (sum (inLeft, inRight, 1.0, 0.5));
    const auto side = Biquad::peaking (300.0, -6.0, 1.0, 48000.0).filter (sum (inLeft, inRight, -1.0, 0.5));
    const auto plain = Biquad::peaking (5000.0, 6.0, 2.0, 48000.0);

    EXPECT_LT (maxDifference (channelOf (buffer, 0), plain.filter (sum (mid, side, 1.0, 1.0))), 1e-5);
    EXPECT_LT (maxDifference (channelOf (buffer, 1), plain.filter (sum (mid, side, -1.0, 1.0))), 1e-5);
}

TEST (EqualizerCore, singleChannelModeChangesOnlyItsChannel)
{
    EqualizerFixture eq (48000.0, 512, 4);
    eq.setBand (0, 10, 1000.0, 12.0, 0.7);
    eq.band (0).setMsMode (3);

    auto buffer = noiseBuffer (4, 2048);
    const auto input = buffer;
    eq.process (buffer);

    const auto bell = Biquad::peaking (1000.0, 12.0, 0.7, 48000.0);
    EXPECT_LT (maxDifference (channelOf (buffer, 0), bell.filter (channelOf (input, 0))), 1e-5);

    // Exact equality, since channels outside the mode must not be touched at all; even a filter at
    // 0 dB could leave rounding differences.
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ (channelOf (buffer, c), channelOf (input, c)) << "channel " << c;
}

//==============================================================================
TEST (EqualizerCore, blockWithInfinityLeavesTheBandAsItEnteredUntilACleanBlock)
{
    EqualizerFixture eq;
    eq.setBand (0, 10, 1000.0, 12.0, 0.7);
    eq.processSilence (4);

    auto buffer = noiseBuffer (2, 512);
    // One bad sample in channel 1 is enough to discard the band's work on the whole block, channel
    // 0 included. The comparison below holds at this sample too, as infinity equals infinity.
    buffer.setSample (1, 100, std::numeric_limits<float>::infinity());
    const auto input = buffer;
    eq.process (buffer);

    EXPECT_TRUE (eq.band (0).isOutputInvalid());

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << c << ", " << i;

    // The band starts again from a cleared state.
    auto clean = noiseBuffer (2, 512);
    const auto x = channelOf (clean, 0);
    eq.process (clean);

    EXPECT_FALSE (eq.band (0).isOutputInvalid());
    // The reference begins from zero state, so it matches only if the band has dropped whatever
    // the infinity left in its memory.
    EXPECT_LT (maxDifference (channelOf (clean, 0), Biquad::peaking (1000.0, 12.0, 0.7, 48000.0).filter (x)),
               1e-5);
}

// The boost of 12 dB multiplies by about 3.98, so peaks of 0.955e38 would reach about 3.8e38,
// above the largest float of about 3.4e38. Band 1 must then receive the tone as it entered band 0,
// and its cut stays well within range.
TEST (EqualizerCore, bandThatOverflowsIsUndoneWhileTheOthersWork)
{
    EqualizerFixture eq;
    eq.setBand (0, 10, 12000.0, 12.0, 0.7);
    eq.setBand (1, 10, 12000.0, -12.0, 0.7);
    eq.processSilence (1);

    // A loud tone at a quarter of the rate (its sums stay near one sample): the boost
    // overflows, the cut does not.
    juce::AudioBuffer<float> buffer (2, 4096);
    std::vector<double> x (4096);

    // The cast to float and back gives the reference the same rounded samples as the buffer holds.
    for (int i = 0; i < 4096; ++i)
        x[(size_t) i] = (double) (float) (1.0e38 * std::sin (corePi / 2.0 * i + 0.3));

    copyToChannel (buffer, 0, x);
    copyToChannel (buffer, 1, x);
    eq.process (buffer);

    EXPECT_TRUE (eq.band (0).isOutputInvalid());
    EXPECT_FALSE (eq.band (1).isOutputInvalid());

    // The cut alone has worked on the tone.
    const auto cut = Biquad::peaking (12000.0, -12.0, 0.7, 48000.0).filter (x);
    const auto y = channelOf (buffer, 0);

    // Compares the last 512 samples. Dividing by 1.0e38 brings both sides to ordinary levels, so
    // the tolerance is relative to the tone's amplitude.
    for (size_t i = 3584; i < 4096; ++i)
        ASSERT_NEAR (y[i] / 1.0e38, cut[i] / 1.0e38, 1e-5) << i;
}

//==============================================================================
namespace
{
struct SwitchOff
{
    const char* name;
    std::function<void (Band&)> apply;
};
} // namespace

// Five ways of leaving a band without a filter must behave alike: the old bell keeps sounding
// through the warm-up, then fades to the dry signal. An immediate stop would be heard as a jump.
TEST (EqualizerCore, lastActiveBandSwitchedOffFadesOutAfterTheWarmUpThenStopsCounting)
{
    const SwitchOff ways[] = {{"bypass", [] (Band& b) { b.setBypass (true); }},
                              {"type 0", [] (Band& b) { b.setType (0); }},
                              {"vacant type", [] (Band& b) { b.setType (11); }},
                              {"type out of range", [] (Band& b) { b.setType (99); }},
                              {"reset to defaults", [] (Band& b) { b.resetToDefaults(); }}};

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        EqualizerFixture eq;
        eq.setBand (2, 10, 1000.0, 12.0, 0.7);
        eq.processSilence (2);
        // The count reaches up to the last active band: band 2 alone gives 3, although bands 0 and
        // 1 are off.
        ASSERT_EQ (eq.core.getActiveBandCount(), 3);

        way.apply (eq.band (2));
        ASSERT_TRUE (waitForUpdate (eq.band (2)));

        // A tone at the bell's centre, boosted 12 dB until the fade. The warm-up lasts whole
        // blocks: ceil (3840 / 512) of them.
        const int fadeStart = 8 * 512, fade = 5760, total = 24 * 512;
        juce::AudioBuffer<float> buffer (2, total);
        std::vector<double> x ((size_t) total);

        for (int i = 0; i < total; ++i)
            x[(size_t) i] = (double) (float) (0.25 * std::sin (2.0 * corePi * 1000.0 * i / 48000.0));

        copyToChannel (buffer, 0, x);
        copyToChannel (buffer, 1, x);
        std::vector<int> counts;

        // Calls the core directly, block by block, so that the band count can be read after each
        // one.
        for (int start = 0; start < total; start += 512)
        {
            eq.core.processBlock (
                2, VantLib::AudioView (buffer.getArrayOfWritePointers(), 2, (size_t) start, 512));
            counts.push_back (eq.core.getActiveBandCount());
        }

        const auto y = channelOf (buffer, 0);
        // Peak over 96 samples, two full cycles of 1 kHz at 48 kHz, so the result does not depend
        // on where in the cycle the range starts.
        const auto level = [&] (int from)
        {
            double peak = 0;

            for (int i = from; i < from + 96; ++i)
                peak = std::max (peak, std::abs (y[(size_t) i]));

            return peak;
        };

        // 0.25 raised by 12 dB is 0.995. This range begins at 3896, after the nominal 3840
        // samples, and so also shows that the warm-up extends to the end of its block.
        EXPECT_NEAR (level (fadeStart - 200), 0.995, 0.01) << "still boosted at the end of the warm-up";
        // Half boosted and half dry: (0.995 + 0.25) / 2 = 0.6225. The bell shifts no phase at its
        // centre frequency, so the two signals add directly.
        EXPECT_NEAR (level (fadeStart + fade / 2 - 48), 0.6225, 0.01) << "half way through the fade";

        // The block in which the fade ends still counts the band; the next one does not.
        EXPECT_EQ (counts[(size_t) ((fadeStart + fade) / 512)], 3);
        EXPECT_EQ (counts[(size_t) ((fadeStart + fade) / 512 + 1)], 0);

        for (int i = fadeStart + fade; i < total; ++i)
            ASSERT_EQ (y[(size_t) i], x[(size_t) i]) << i;
    }
}

//==============================================================================
TEST (EqualizerCore, prepareWithoutAUsableRateRunsAtRateOne)
{
    // Zero, negative and NaN rates are replaced by 1. The warm-up and fade seen at 48 kHz, 80 and
    // 120 ms, would then last 0.08 and 0.12 samples: the pre-roll becomes 0, while the transition
    // keeps a minimum of 1.
    for (const double rate : {0.0, -48000.0, std::nan ("")})
    {
        EqualizerFixture eq (rate);
        auto& processor = eq.band (0).getKernelProcessor();
        EXPECT_EQ (processor.getTransitionLength(), 1);
        EXPECT_EQ (processor.getPreRollLength(), 0);
        EXPECT_EQ (eq.band (0).getParameters().sampleRate, 1.0);
    }
}

// Times computed from this rate exceed the range of int, and converting them directly would be
// undefined, so both lengths must stop at the largest int.
TEST (EqualizerCore, absurdRateSaturatesTheKernelTimes)
{
    TestOwner owner;
    owner.factor = 8;
    Core core (owner, 2, 0, nullptr);
    core.prepare (64, 2, 1.0e300);

    auto& processor = core.getBand (0).getKernelProcessor();
    EXPECT_EQ (processor.getTransitionLength(), std::numeric_limits<int>::max());
    EXPECT_EQ (processor.getPreRollLength(), std::numeric_limits<int>::max());
}

TEST (EqualizerCore, blocksWithoutChannelsOrSamplesAreLeftAlone)
{
    EqualizerFixture eq;
    eq.setBand (0, 10, 1000.0, 12.0, 0.7);
    auto buffer = noiseBuffer (2, 512);
    const auto input = buffer;

    // Three ways to have nothing to do: no channels, an empty sub-block and a negative channel
    // count. The samples must stay exactly the same although the band has 12 dB of gain.
    eq.core.processBlock (0, VantLib::AudioView (buffer));
    eq.core.processBlock (2, VantLib::AudioView (buffer).getSubBlock (0, 0));
    eq.core.processBlock (-3, VantLib::AudioView (buffer));

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (channelOf (buffer, c), channelOf (input, c));
}

TEST (EqualizerCore, channelCountIsClampedToTheBlock)
{
    EqualizerFixture eq (48000.0, 512, 8);
    eq.setBand (0, 10, 1000.0, 12.0, 0.7);
    auto buffer = noiseBuffer (2, 512);
    const auto x = channelOf (buffer, 1);

    // Asks for eight channels of a two-channel block. The count must be cut to 2, or the core
    // would reach for channels the block lacks; the last real channel must still be filtered.
    eq.core.processBlock (8, VantLib::AudioView (buffer));

    EXPECT_LT (maxDifference (channelOf (buffer, 1), Biquad::peaking (1000.0, 12.0, 0.7, 48000.0).filter (x)),
               1e-5);
}

//==============================================================================
TEST (EqualizerBand, resetGivesTheBandDefaultsAndKeepsItsRates)
{
    EqualizerFixture eq (44100.0);
    auto& band = eq.band (3);
    band.setType (10);
    band.setGain (5.0);
    band.setMsMode (2);
    band.setMsChannelActive (4, true);
    band.resetToDefaults();

    const auto p = band.getParameters();
    EXPECT_EQ (p.type, 0);
    EXPECT_EQ (p.frequency, 692.8203230275511);
    EXPECT_EQ (p.q, 0.699999988079071);
    EXPECT_EQ (p.bandwidth, 1.2999999523162842);
    EXPECT_EQ (p.slope, 1.0);
    EXPECT_EQ (p.order, 1);
    EXPECT_EQ (p.rippleDb, 0.001);
    EXPECT_EQ (p.stopBandDb, 3.0);
    EXPECT_EQ (p.transitionWidth, -16.0);
    EXPECT_EQ (p.gain, 0.0);
    EXPECT_FALSE (p.bypass);
    // The rates belong to the prepared core, not to the user's settings, so they survive the
    // reset; losing them would leave the band designing for the wrong rate until the next prepare.
    EXPECT_EQ (p.sampleRate, 44100.0);
    EXPECT_EQ (p.designSampleRate, 44100.0);
    EXPECT_EQ (band.getMsMode(), 0);

    {
        // The display design is read with the band's lock held. After the reset to type 0 there is
        // none, so the pointer must be null.
        const juce::ScopedLock sl (band.getLock());
        EXPECT_EQ (band.getDisplayDesign(), nullptr);
    }

    for (int pair = 0; pair < 8; ++pair)
        EXPECT_EQ (band.isMsChannelActive (pair), pair == 0) << pair;
}

TEST (EqualizerBand, midSideFlagsChangeOnlyWithinTheirPairsAndAnnounceChanges)
{
    EqualizerFixture eq;
    auto& band = eq.band (0);
    tovi::test::ChangeCounter counter (band);

    // Pair 5 is already off after construction, so this call changes nothing and must not announce
    // anything.
    band.setMsChannelActive (5, false);
    EXPECT_EQ (counter.dispatch(), 0);

    band.setMsChannelActive (5, true);
    EXPECT_EQ (counter.dispatch(), 1);
    EXPECT_TRUE (band.isMsChannelActive (5));

    for (const int pair : {-1, 8, 100})
    {
        // Pairs run from 0 to 7. Indices outside are ignored when set and read as inactive.
        band.setMsChannelActive (pair, true);
        EXPECT_FALSE (band.isMsChannelActive (pair));
    }

    // The counter returns a running total, so 1 means that the three ignored calls added no
    // message.
    EXPECT_EQ (counter.dispatch(), 1);
}
