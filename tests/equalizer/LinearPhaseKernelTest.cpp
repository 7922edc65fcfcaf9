/*
 * Checks the taps, the equivalence rule and the latency of the equalizer's linear-phase kernels
 * against values worked out independently. LinearPhaseFixture owns a core, and its buildKernel
 * runs a kernel's set-up on the calling thread, so tests can read the taps through tapsOf as soon
 * as it returns. Band settings therefore have to be in place before buildKernel is called. Later
 * tests go through the core instead: one plays impulses through processBlock, one watches the
 * requests raised by parameter writes, and the last uses EqualizerFixture, whose core has no
 * linear-phase processor.
 */
#include "equalizer/EqualizerAudioProcessorParameter.h"
#include "equalizer/EqualizerFixture.h"
#include "equalizer/FIRKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>

using namespace equalizer_test;
using VantLib::Equalizer::FIRKernel;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

/** A core with its linear-phase processor, prepared at 48 kHz for two channels. */
struct LinearPhaseFixture
{
    explicit LinearPhaseFixture (int order = 6, int calcPrecision = 2, int windowType = 1, int channels = 2)
    {
        core.getFIRConfiguration().set (order, calcPrecision, windowType);
        core.prepare (512, channels, 48000.0);
    }

    /** A kernel of the bands as they are, built here. */
    std::unique_ptr<FIRKernel> buildKernel()
    {
        std::unique_ptr<FIRKernel> kernel (core.kernelNeeded());
        kernel->startThreadInit (0, 0);
        return kernel;
    }

    static const juce::AudioBuffer<float>& tapsOf (FIRKernel& kernel)
    {
        return *kernel.getConvolution()->getImpulse();
    }

    TestOwner owner;
    // Declared after owner because it is constructed with it; members are destroyed in reverse
    // order, so the core goes first.
    Core core{owner, 8, 10, nullptr, true};
};

// Symmetric Blackman weight of tap j, for j from 0 to n - 1; n must be at least 2 because of the
// division. For even n the peak falls between two taps: blackman (32, 64) has x = 32 / 63 and
// gives about 0.99898, not 1.
double blackman (int j, int n)
{
    const double x = (double) j / (n - 1);
    return 0.42 - 0.5 * std::cos (2 * pi * x) + 0.08 * std::cos (4 * pi * x);
}

/** The taps' response at a frequency, in dB. */
double responseDb (const juce::AudioBuffer<float>& taps, double frequency, double rate)
{
    std::complex<double> sum;

    // Evaluates the Fourier sum of channel 0 directly at one frequency. At 1000 Hz and a rate of
    // 48000 Hz each tap turns the phasor by 1/48 of a circle.
    for (int n = 0; n < taps.getNumSamples(); ++n)
        sum += (double) taps.getSample (0, n) * std::polar (1.0, -2.0 * pi * frequency / rate * n);

    return 20.0 * std::log10 (std::abs (sum));
}
} // namespace

TEST (LinearPhaseKernel, withoutLinearPhaseBandsTheKernelIsOneWindowedTapAtHalfItsLength)
{
    const struct
    {
        int order, precision, windowType;
        // Expected window weight at the centre tap. Types 0, 1 and 14 share the Blackman value and
        // type 20 leaves the tap at 1. The values lie close together (the type 12 case gives about
        // 0.99985), so telling the windows apart needs the tight tolerance of 1e-6 below.
        double centreWeight;
    } cases[] = {{6, 2, 1, blackman (32, 64)},
                 {6, 0, 14, blackman (32, 64)},
                 {6, 2, 0, blackman (32, 64)},
                 {5, 1, 20, 1.0},
                 {7, 2, 12, 0.5 * (1 - std::cos (2 * pi * 64 / 127))},
                 {6, 2, 13, 0.54 - 0.46 * std::cos (2 * pi * 32 / 63)}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("order " + std::to_string (c.order) + " window " + std::to_string (c.windowType));
        LinearPhaseFixture eq (c.order, c.precision, c.windowType);

        // A band in phase mode 1 that is off, or bypassed, takes no part.
        eq.core.getBand (1).setPhaseMode (1);
        eq.core.getBand (2).setPhaseMode (1);
        eq.core.getBand (2).setGain (6.0);
        eq.core.getBand (2).setBypass (true);
        eq.core.getBand (2).setType (10);

        auto kernel = eq.buildKernel();
        const auto& taps = LinearPhaseFixture::tapsOf (*kernel);
        const int numTaps = 1 << c.order;

        ASSERT_EQ (taps.getNumSamples(), numTaps);
        ASSERT_EQ (taps.getNumChannels(), 2);

        for (int i = 0; i < numTaps; ++i)
        {
            // For order 6 this is tap 32 of 0 to 63, half a tap past the window's midpoint of
            // 31.5.
            const double expected = i == numTaps / 2 ? c.centreWeight : 0.0;
            EXPECT_NEAR (taps.getSample (0, i), expected, 1.0e-6) << "tap " << i;
            EXPECT_EQ (taps.getSample (1, i), taps.getSample (0, i)) << "tap " << i;
        }
    }
}

// Uses window type 20 because it leaves the taps unweighted. A window symmetric over taps 0 to 63
// mirrors about 31.5, so it would weight taps 31 and 33 differently and the exact comparison would
// fail.
TEST (LinearPhaseKernel, rectangularTapsAreExactlySymmetricAboutTheCentreTap)
{
    LinearPhaseFixture eq (6, 2, 20);
    auto& band = eq.core.getBand (0);
    band.setPhaseMode (1);
    band.setFrequency (3000.0);
    band.setGain (9.0);
    band.setQ (2.0);
    band.setType (10);

    auto kernel = eq.buildKernel();
    const auto& taps = LinearPhaseFixture::tapsOf (*kernel);
    ASSERT_EQ (taps.getNumSamples(), 64);
    // Without this check a lone centre tap would pass the loop below by comparing zeros.
    EXPECT_GT (std::abs (taps.getSample (0, 33)), 1.0e-3f) << "the bell spreads the impulse";

    // Tap 0 is left out: its mirror would be tap 64, one past the end.
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ (taps.getSample (0, 32 + i), taps.getSample (0, 32 - i)) << "distance " << i;
}

TEST (LinearPhaseKernel, shortKernelsConvolveInTheTimeDomainLongOnesPartitioned)
{
    const struct
    {
        int order;
        int type;
    } cases[] = {{6, VantLib::Convolution<float>::timeDomainType},
                 {7, VantLib::Convolution<float>::timeDomainType},
                 {8, VantLib::Convolution<float>::partitionedType},
                 {10, VantLib::Convolution<float>::partitionedType}};

    for (const auto& c : cases)
    {
        LinearPhaseFixture eq (c.order, 0);
        auto kernel = eq.buildKernel();
        EXPECT_EQ (kernel->getConvolution()->getType(), c.type) << "order " << c.order;
        EXPECT_EQ (LinearPhaseFixture::tapsOf (*kernel).getNumSamples(), 1 << c.order);
    }
}

TEST (LinearPhaseKernel, aLinearPhaseBellHasItsGainAtItsFrequency)
{
    // 1024 taps give a frequency resolution near 47 Hz (48000 / 1024), fine enough for this bell
    // to keep its peak within 0.2 dB.
    LinearPhaseFixture eq (10, 2);
    auto& band = eq.core.getBand (3);
    band.setPhaseMode (1);
    band.setFrequency (1000.0);
    band.setGain (6.0);
    band.setQ (1.0);
    band.setType (10);

    auto kernel = eq.buildKernel();
    const auto& taps = LinearPhaseFixture::tapsOf (*kernel);

    EXPECT_NEAR (responseDb (taps, 1000.0, 48000.0), 6.0, 0.2);
    EXPECT_NEAR (responseDb (taps, 1000.0, 48000.0),
                 Biquad::peaking (1000.0, 6.0, 1.0, 48000.0).magnitudeDb (1000.0, 48000.0), 0.2);
    EXPECT_NEAR (responseDb (taps, 12000.0, 48000.0), 0.0, 0.2);
}

TEST (LinearPhaseKernel, kernelsOfEqualBandsAreEquivalentAndAnyChangedFieldMakesThemDiffer)
{
    const auto setUp = [] (Core& core)
    {
        auto& band = core.getBand (1);
        band.setPhaseMode (1);
        band.setFrequency (500.0);
        band.setGain (-3.0);
        band.setType (10);
    };

    // Each entry changes one setting on an otherwise equal fixture. Order, ripple and stop band
    // count too, although band 1 is a bell, and so do the sample rate, the channel count and the
    // owner's factor.
    const std::function<void (LinearPhaseFixture&)> changes[] = {
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setType (7); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setBypass (true); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setGain (-2.0); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setFrequency (501.0); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setQ (0.9); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setBandwidth (2.0); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setSlope (0.5); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setOrder (2); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setRippleDb (1.0); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setStopBandDb (20.0); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setTransitionWidth (0.0); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setClampToRanges (false); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (1).setGainQLink (0); },
        [] (LinearPhaseFixture& eq) { eq.core.getBand (4).setPhaseMode (1); },
        [] (LinearPhaseFixture& eq) { eq.core.prepare (512, 2, 44100.0); },
        [] (LinearPhaseFixture& eq) { eq.core.prepare (512, 1, 48000.0); },
        [] (LinearPhaseFixture& eq) { eq.owner.factor = 2; },
        [] (LinearPhaseFixture& eq)
        {
            eq.core.getFIRConfiguration().set (6, 2, 12);
            eq.core.prepare (512, 2, 48000.0);
        },
    };

    LinearPhaseFixture reference;
    setUp (reference.core);
    auto first = reference.buildKernel();
    auto second = reference.buildKernel();
    EXPECT_TRUE (first->isEquivalentTo (second.get()));
    EXPECT_FALSE (first->isEquivalentTo (nullptr));

    for (size_t i = 0; i < std::size (changes); ++i)
    {
        LinearPhaseFixture eq;
        setUp (eq.core);
        auto before = eq.buildKernel();
        // The first kernel is compared only after the core has changed, so it has to carry its own
        // record of the settings; reading them from the core at that moment would make the two
        // look equal.
        changes[i](eq);
        auto after = eq.buildKernel();
        EXPECT_FALSE (before->isEquivalentTo (after.get())) << "change " << i;
        EXPECT_FALSE (after->isEquivalentTo (before.get())) << "change " << i;
    }
}

// No band is put in phase mode 1, so the kernel is a single tap and the output is a scaled,
// shifted copy of the input. At order 7 the shift is 64 samples: the impulse at 10 arrives at 74,
// the one at 20 at 84. The different positions would expose swapped channels.
TEST (LinearPhaseKernel, aCoreWithItsLinearPhasePathDelaysByHalfTheKernelLength)
{
    LinearPhaseFixture eq (7, 2);
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    block.setSample (0, 10, 1.0f);
    block.setSample (1, 20, 1.0f);

    {
        const juce::ScopedLock sl (eq.owner.callbackLock);
        eq.core.processBlock (2, VantLib::AudioView (block));
    }

    const auto weight = (float) blackman (64, 128);

    for (int i = 0; i < 512; ++i)
    {
        EXPECT_NEAR (block.getSample (0, i), i == 10 + 64 ? weight : 0.0f, 1.0e-5f) << i;
        EXPECT_NEAR (block.getSample (1, i), i == 20 + 64 ? weight : 0.0f, 1.0e-5f) << i;
    }
}

// A countdown of -1 means that no request is running, and a write to a band in phase mode 1 starts
// one. The follow-up flag drops once the request is served. The second write comes while that
// request still runs, so it must not raise the flag again.
TEST (LinearPhaseKernel, writesToALinearPhaseBandAskForOneKernelAtATime)
{
    LinearPhaseFixture eq;
    eq.core.createParameters (false, "eq");
    auto& processor = *eq.core.getLinearPhaseProcessor();
    eq.core.getBand (0).setPhaseMode (1);

    // A band in phase mode 0 asks for nothing.
    eq.core.getParameter (1, 2)->setValue (0.3f);
    EXPECT_EQ (processor.getRequestCountdown(), -1);

    eq.core.getParameter (0, 2)->setValue (0.6f);
    EXPECT_GE (processor.getRequestCountdown(), 0) << "a request runs";

    // Bounds the wait, so a request that is never served fails the test after five seconds instead
    // of hanging it.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while (processor.isFollowUpRequested() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);

    ASSERT_FALSE (processor.isFollowUpRequested()) << "\"ThreadStarter\" served the request";

    eq.core.getParameter (0, 3)->setValue (0.7f);
    EXPECT_FALSE (processor.isFollowUpRequested()) << "no second request while the first runs";
}

// Band 0 is given settings but must have no effect, so the output has to equal the input exactly,
// not just closely.
TEST (LinearPhaseKernel, theProductsCoreHasNoLinearPhasePathAndIgnoresPhaseModeOne)
{
    EqualizerFixture eq;
    eq.core.createParameters (false, "eq");
    EXPECT_EQ (eq.core.getLinearPhaseProcessor(), nullptr);

    eq.band (0).setPhaseMode (1);
    eq.core.getParameter (0, 1)->setValue (0.5f);
    eq.core.getParameter (0, 3)->setValue (0.75f);
    eq.core.getParameter (0, 0)->setValue (0.05f);

    juce::AudioBuffer<float> block (2, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            block.setSample (c, i, 0.25f * (float) std::sin (0.1 * i));

    juce::AudioBuffer<float> input (block);
    eq.processSilence (2);
    eq.process (block);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (block.getSample (c, i), input.getSample (c, i));
}
