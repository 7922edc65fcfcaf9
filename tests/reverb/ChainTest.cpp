/*
 * Checks the reverb's signal chain against values worked out by hand: pre-delay, stereo width,
 * level glides, equaliser and the double-precision callback. Because IdentityReverb's kernel
 * passes the signal on with a known wet gain, the expected output can be written as a formula of
 * the input. Some tests render a fixed set-up, others change a parameter at a block boundary and
 * compare each sample of the glide that follows. The equaliser tests follow a kernel through the
 * bypass and measure a frequency response from an impulse.
 */
#include "reverb/ChainTestSupport.h"

#include "equalizer/EqualizerCoreFilter.h"
#include "equalizer/EqualizerCoreFilterIIRKernel.h"
#include "oversampling/OverSamplingConfiguration.h"
#include "support/OversamplingState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using tovi::test::IdentityReverb;
using tovi::test::ReverbUnderTest;
using tovi::test::setPlain;

namespace
{
constexpr double twoPi = 6.283185307179586;

/** Dry off and the equaliser out of the way: the output is the wet signal alone. */
void wetOnly (ReverbUnderTest& processor)
{
    // A value of 1 switches the dry signal off, the opposite of what the identifier suggests;
    // WETONOFF works the same way.
    setPlain (processor, "DRYONOFF", 1.0f);
    setPlain (processor, "EQBYPASS", 1.0f);
}

// Finds the largest jump between neighbouring samples in the range from "from" up to, but not
// including, "to". The range is cut to the signal and begins at 1 at the earliest, because each
// sample is compared with the one before it. An empty range gives 0.
float largestStep (const juce::AudioBuffer<float>& signal, int channel, int from, int to)
{
    float largest = 0.0f;

    for (int i = juce::jmax (1, from); i < juce::jmin (to, signal.getNumSamples()); ++i)
        largest = juce::jmax (largest,
                              std::abs (signal.getSample (channel, i) - signal.getSample (channel, i - 1)));

    return largest;
}
} // namespace

//==============================================================================
TEST (ReverbChain, standingPreDelayMovesTheWetSignalByTheWholeNumberOfSamplesOfItsTime)
{
    struct Case
    {
        double rate;
        float milliseconds;
        int expectedSamples;
    };

    // Fractions of a sample are dropped: 0.1 ms at 48 kHz is 4.8 samples and gives 4. The others
    // come out whole, such as 12.5 ms at 96 kHz, which is 1200.
    const Case cases[] = {{48000.0, 10.0f, 480}, {44100.0, 10.0f, 441}, {96000.0, 12.5f, 1200},
                          {48000.0, 0.1f, 4},    {48000.0, 0.0f, 0},    {44100.0, 2000.0f, 88200}};

    // The same set-up without a pre-delay is the reference: at 48 kHz its wet signal is the unit
    // impulse itself, at other rates the impulse as resampled.
    const auto renderWithPreDelay = [] (double rate, float milliseconds, int length)
    {
        IdentityReverb reverb (rate, 512,
                               [&] (ReverbUnderTest& p)
                               {
                                   wetOnly (p);
                                   setPlain (p, "PREDELAY", milliseconds);
                               });

        juce::AudioBuffer<float> input (2, length);
        input.clear();
        input.setSample (0, 0, 1.0f);
        // Half the level on the right, so exchanged or mixed channels would show up.
        input.setSample (1, 0, 0.5f);
        // The gain is returned with the audio because the reverb ends with this call.
        return std::make_pair (reverb->render (input, {512}), reverb.getWetGain());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.milliseconds) + " ms at " + juce::String (c.rate));
        // Leaves 1024 samples after the delay, enough to compare the start of the shifted response
        // even with the longest delay of 88200 samples.
        const int length = c.expectedSamples + 1024;
        const auto [output, gain] = renderWithPreDelay (c.rate, c.milliseconds, length);
        const auto [reference, referenceGain] = renderWithPreDelay (c.rate, 0.0f, length);

        // With a gain of zero both renders would be silent and the comparison below would prove
        // nothing.
        ASSERT_GT (gain, 0.0f);

        if (c.rate == 48000.0)
        {
            EXPECT_NEAR (reference.getSample (0, 0), gain, 1.0e-6f);
        }

        // Silence is expected up to the delay, and from there on the reference shifted by it: with
        // 480 samples, output 480 must equal reference 0.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_NEAR (output.getSample (channel, i),
                             i < c.expectedSamples ? 0.0f
                                                   : reference.getSample (channel, i - c.expectedSamples),
                             1.0e-6f)
                    << "channel " << channel << ", sample " << i;
    }
}

// Compares the output with a sine read at the exact, fractional delay of each sample, then looks
// for clicks where the glide starts and ends.
TEST (ReverbChain, preDelayMoveGlidesOverHalfASecondWithoutAStepAtEitherEnd)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    // Must be a multiple of the block size, because the change is made when a block starts exactly
    // there.
    constexpr int moveAt = 10 * blockSize;
    constexpr int glideLength = 24000;
    constexpr float delayAfter = 960.0f; // 20 ms
    constexpr double amplitude = 0.5, omega = twoPi * 440.0 / rate;

    IdentityReverb reverb (rate, blockSize, wetOnly);
    // Zero before time 0, since the delayed reading below can ask for times before the input
    // began.
    const auto sine = [&] (double t) { return t < 0.0 ? 0.0 : amplitude * std::sin (omega * t); };
    // The 4800 samples past the glide show that the new delay then stays put.
    const auto input =
        tovi::test::makeSignal (2, moveAt + glideLength + 4800, [&] (int i) { return (float) sine (i); });

    const auto output = tovi::test::renderInBlocks (*reverb, input, blockSize,
                                                    [&] (int start)
                                                    {
                                                        if (start == moveAt)
                                                            setPlain (*reverb, "PREDELAY", 20.0f);
                                                    });
    const float gain = reverb.getWetGain();

    // The delay reached after j + 1 steps of the glide, then the new delay.
    const auto delayAt = [&] (int i)
    {
        // Each sample adds 960 / 24000 = 0.04 samples of delay. Step j = 0 thus already has 0.04,
        // and j = 23999 reaches the full 960. Meanwhile the sine is read at 0.96 of its speed, so
        // 440 Hz sounds as 422.4 Hz.
        const int j = i - moveAt;
        return j < 0 ? 0.0 : (j < glideLength ? delayAfter * (j + 1.0) / glideLength : delayAfter);
    };

    float largestError = 0.0f;

    for (int i = 0; i < input.getNumSamples(); ++i)
        largestError = juce::jmax (
            largestError, std::abs (output.getSample (1, i) - gain * (float) sine (i - delayAt (i))));

    // The small tolerance leaves room for the interpolation between samples that a fractional
    // delay needs.
    EXPECT_LE (largestError, 1.0e-4f * gain);

    // The sine's own largest step, and the output's around the start and the end of the glide.
    const float sineStep = gain * (float) (2.0 * amplitude * std::sin (omega / 2.0));

    // The window reaches 200 samples to both sides of each edge. A sudden move of 960 samples
    // would skip 8.8 periods of the sine and break its phase, which could exceed the sine's own
    // largest step of about 0.029 times the gain; the glide has to stay within 10 percent of that
    // step.
    for (const int edge : {moveAt, moveAt + glideLength})
    {
        SCOPED_TRACE (edge);
        EXPECT_LE (largestStep (output, 0, edge - 200, edge + 200), 1.1f * sineStep);
    }
}

TEST (ReverbChain, preparationSizesTheGlidesAndTheRingForTheRate)
{
    struct Case
    {
        double rate;
        int blockSize, levelGlide, slowGlide, maxDelay;
    };

    // Levels glide for a tenth of a second, width and pre-delay for half a second, and the longest
    // delay is two seconds: at 44.1 kHz 4410, 22050 and 88200 samples.
    const Case cases[] = {{44100.0, 512, 4410, 22050, 88200}, {48000.0, 64, 4800, 24000, 96000}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        IdentityReverb reverb (c.rate, c.blockSize);

        EXPECT_EQ (reverb->getDryGlide().getSteps(), c.levelGlide);
        EXPECT_EQ (reverb->getWetGlide().getSteps(), c.levelGlide);
        EXPECT_EQ (reverb->getWidthGlide().getSteps(), c.slowGlide);
        EXPECT_EQ (reverb->getPreDelayLine().getGlideLength(), c.slowGlide);
        EXPECT_EQ (reverb->getPreDelayLine().getMaxDelaySamples(), c.maxDelay);
        // The ring holds the longest delay, one whole block and five more samples: 512 + 88200 + 5
        // = 88717 in the first case.
        EXPECT_EQ (reverb->getPreDelayLine().getRingLength(), c.blockSize + c.maxDelay + 5);
    }
}

//==============================================================================
TEST (ReverbChain, stereoWidthMixesTheConvolutionInputAndLeavesTheDrySignalAlone)
{
    struct Case
    {
        float percent;
        // With the width w as a fraction, the own share is (1 + w) / 2 and the other (1 - w) / 2.
        // A width of 50 percent gives 0.75 and 0.25. The shares add up to 1, so a signal equal on
        // both sides keeps its level at any width.
        float ownShare, otherShare; // of each side in the widened side
    };

    const Case cases[] = {
        {0.0f, 0.5f, 0.5f}, {100.0f, 1.0f, 0.0f}, {200.0f, 1.5f, -0.5f}, {50.0f, 0.75f, 0.25f}};
    // Two different bursts, because with equal sides the width would make no difference and the
    // test would pass without it.
    const auto left = tovi::test::makeBurst (1, 2048, 2048, 21);
    const auto right = tovi::test::makeBurst (1, 2048, 2048, 22);
    juce::AudioBuffer<float> input (2, 2048);
    input.copyFrom (0, 0, left, 0, 0, 2048);
    input.copyFrom (1, 0, right, 0, 0, 2048);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);

        // The second pass switches the wet signal off, so the output must be the input itself;
        // width applied to the dry path would show here.
        for (const bool wetOff : {false, true})
        {
            IdentityReverb reverb (48000.0, 256,
                                   [&] (ReverbUnderTest& p)
                                   {
                                       setPlain (p, "STEROIN", c.percent);
                                       setPlain (p, "EQBYPASS", 1.0f);
                                       setPlain (p, "WETONOFF", wetOff ? 1.0f : 0.0f);
                                   });

            const auto output = reverb->render (input, {256});
            const float gain = wetOff ? 0.0f : reverb.getWetGain();

            for (int i = 0; i < 2048; ++i)
            {
                const float l = input.getSample (0, i), r = input.getSample (1, i);
                // The dry sample plus the widened wet one: at 200 percent the left side is l +
                // gain * (1.5 * l - 0.5 * r).
                ASSERT_NEAR (output.getSample (0, i), l + gain * (c.ownShare * l + c.otherShare * r), 1.0e-6f)
                    << i;
                ASSERT_NEAR (output.getSample (1, i), r + gain * (c.ownShare * r + c.otherShare * l), 1.0e-6f)
                    << i;
            }
        }
    }
}

//==============================================================================
TEST (ReverbChain, levelChangeGlidesWithAConstantRatioForATenthOfASecondThenSitsOnItsTarget)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 400;
    // A whole number of blocks, so that the callback below meets a block that starts here; the
    // glide then spans exactly 12 blocks.
    constexpr int changeAt = 4 * blockSize;
    constexpr int glideLength = 4800;
    const float minusInfinity = -std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        bool wetSide;
        std::function<void (ReverbUnderTest&)> change;
        double endLevel; // the level the glide aims at (1e-10 for silence), before the wet gain
        // Differs from endLevel for the silent cases: a glide of constant ratio cannot reach zero,
        // so it aims at 1e-10 and the level then drops to exactly 0.
        double finalLevel;
    };

    const Case cases[] = {
        {"dry to -12 dB", false, [] (ReverbUnderTest& p) { tovi::test::setDecibels (p, "Dry Gain", -12.0f); },
         std::pow (10.0, -12.0 / 20.0), std::pow (10.0, -12.0 / 20.0)},
        {"dry switched off", false, [] (ReverbUnderTest& p) { setPlain (p, "DRYONOFF", 1.0f); }, 1.0e-10,
         0.0},
        {"dry to minus infinity", false,
         [&] (ReverbUnderTest& p) { tovi::test::setDecibels (p, "Dry Gain", minusInfinity); }, 1.0e-10, 0.0},
        {"wet to +6 dB", true, [] (ReverbUnderTest& p) { tovi::test::setDecibels (p, "Wet Gain", 6.0f); },
         std::pow (10.0, 6.0 / 20.0), std::pow (10.0, 6.0 / 20.0)},
        {"wet switched off", true, [] (ReverbUnderTest& p) { setPlain (p, "WETONOFF", 1.0f); }, 1.0e-10, 0.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        IdentityReverb reverb (rate, blockSize,
                               [&] (ReverbUnderTest& p)
                               {
                                   setPlain (p, "EQBYPASS", 1.0f);
                                   // Switches off the side that is not under test, so the output
                                   // follows a single level.
                                   setPlain (p, c.wetSide ? "DRYONOFF" : "WETONOFF", 1.0f);
                               });

        // A constant input of 1 makes each output sample a direct reading of the level at that
        // moment.
        const auto input =
            tovi::test::makeSignal (2, changeAt + glideLength + 2 * blockSize, [] (int) { return 1.0f; });
        const auto output = tovi::test::renderInBlocks (*reverb, input, blockSize,
                                                        [&] (int start)
                                                        {
                                                            if (start == changeAt)
                                                                c.change (*reverb);
                                                        });

        // The exact target is the parameter's own level, as the host left it.
        const double scale = c.wetSide ? reverb.getWetGain() : 1.0;
        // The factor per sample that reaches endLevel from 1 in 4800 steps. For -12 dB it is about
        // 0.999712, or -0.0025 dB a sample; for 1e-10 it is about 0.99521.
        const double ratio = std::pow (c.endLevel, 1.0 / glideLength);

        EXPECT_FLOAT_EQ (output.getSample (0, changeAt - 1), (float) scale);

        for (int j = 0; j < glideLength; ++j)
        {
            // For j = 0 this is the last sample before the change, so the first step of the glide
            // has to fall on the first sample of the changed block.
            const double before = output.getSample (0, changeAt + j - 1);
            ASSERT_NEAR (output.getSample (0, changeAt + j) / before, ratio, 1.0e-5) << j;
        }

        // The tolerance scales with the level; a fixed one would hide errors at 1e-10.
        EXPECT_NEAR (output.getSample (0, changeAt + glideLength - 1) / scale, c.endLevel,
                     1.0e-4 * c.endLevel);

        // Reads the right channel, while the glide above was read from the left. With a final
        // level of 0 the tolerance is 0 as well, so the silence has to be exact.
        for (int i = changeAt + glideLength; i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (1, i), (float) (c.finalLevel * scale),
                         1.0e-6 * c.finalLevel * scale)
                << i;

        if (c.finalLevel == 0.0)
        {
            EXPECT_EQ (
                output.getMagnitude (changeAt + glideLength, output.getNumSamples() - changeAt - glideLength),
                0.0f);
        }
    }
}

//==============================================================================
TEST (ReverbChain, doublePrecisionGivesSilenceAndIsNotOffered)
{
    IdentityReverb reverb;
    EXPECT_FALSE (reverb->supportsDoublePrecisionProcessing());

    juce::AudioBuffer<double> buffer (2, 512);

    // Fills both channels with sound, so the silence below must come from the callback and not
    // from an empty buffer.
    for (int i = 0; i < 512; ++i)
        buffer.setSample (0, i, 0.5), buffer.setSample (1, i, -0.25);

    juce::MidiBuffer midi;
    // Held around the call as a host's wrapper does; the buffer's type selects the
    // double-precision overload.
    const juce::ScopedLock sl (reverb->getCallbackLock());
    reverb->processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0);
}

//==============================================================================
TEST (ReverbChain, equaliserBackFromBypassJumpsEveryBandToItsPendingKernel)
{
    IdentityReverb reverb (48000.0, 512);
    auto& band = reverb->getEqualizer().getBand (0);
    auto& exchange = band.getKernelProcessor();
    juce::AudioBuffer<float> block (2, 512);

    const auto runBlock = [&]
    {
        block.clear();
        reverb->runBlock (block);
    };

    // Runs a block before the current kernel is read, so the band's state is that of a running
    // equaliser.
    runBlock();
    const int typeBefore = exchange.getCurrentKernel()->getDesign()->equalizerType;
    // Has to differ from the type in use, or the last check could pass without any exchange.
    const int newType = typeBefore == 6 ? 7 : 6;

    // A new type while the equaliser runs: its kernel warms up beside the current one.
    band.setType (newType);

    // The new kernel may be requested later than the call, so this polls for up to 5000 sleeps of
    // 1 ms. If it runs out, the check for a pending kernel below fails.
    for (int waited = 0; band.isUpdateDeferred() && waited < 5000; ++waited)
        juce::Thread::sleep (1);

    runBlock();
    ASSERT_NE (exchange.getPendingKernel(), nullptr);

    setPlain (*reverb, "EQBYPASS", 1.0f);
    runBlock();
    // The bypassed block leaves the exchange where it was, so there is still a kernel to jump to.
    ASSERT_NE (exchange.getPendingKernel(), nullptr);

    setPlain (*reverb, "EQBYPASS", 0.0f);
    runBlock();

    EXPECT_EQ (exchange.getPendingKernel(), nullptr);
    // No transition is left running: the first block after the bypass goes straight to the new
    // kernel instead of fading to it.
    EXPECT_EQ (exchange.getTransitionCountdown(), 0);
    EXPECT_EQ (exchange.getCurrentKernel()->getDesign()->equalizerType, newType);
}

// Guards against a filter designed for the wrong rate. A bell designed for 48 kHz but run at twice
// that rate would land at 2000 Hz, and the reading at 1000 Hz would miss its 12 dB.
TEST (ReverbChain, equaliserBellSitsAtItsFrequencyWhateverOversamplingTheStateSets)
{
    constexpr double rate = 48000.0, centre = 1000.0, gainDb = 12.0, q = 2.0;
    constexpr int length = 16384;

    // The cookbook's peaking biquad at the host's rate, in dB.
    const auto bellDb = [&] (double frequency)
    {
        // The amplitude uses gainDb / 40 because it appears in both numerator and denominator: at
        // the centre the response is a * a, so 10^0.3 squared gives the full 12 dB.
        const double w0 = twoPi * centre / rate, a = std::pow (10.0, gainDb / 40.0);
        const double alpha = std::sin (w0) / (2.0 * q), c = std::cos (w0);
        const auto z1 = std::polar (1.0, -twoPi * frequency / rate), z2 = z1 * z1;
        const auto h = (1.0 + alpha * a - 2.0 * c * z1 + (1.0 - alpha * a) * z2) /
                       (1.0 + alpha / a - 2.0 * c * z1 + (1.0 - alpha / a) * z2);
        return 20.0 * std::log10 (std::abs (h));
    };

    // The response of the wet signal to a unit impulse at one frequency, in dB over the wet gain.
    const auto responseDb = [] (const juce::AudioBuffer<float>& output, float gain, double frequency)
    {
        // One term of a Fourier transform at the chosen frequency. As the input is a unit impulse,
        // its magnitude is the chain's gain there; a plain delay would change the phase alone and
        // leaves the result as it is.
        std::complex<double> sum;

        for (int i = 0; i < output.getNumSamples(); ++i)
            sum += (double) output.getSample (0, i) * std::polar (1.0, -twoPi * frequency * i / rate);

        return 20.0 * std::log10 (std::abs (sum) / gain);
    };

    using Configuration = VantLib::OverSamplingConfiguration;
    // Factor 1 is the case without oversampling; the others run three algorithms at twice the
    // rate.
    const tovi::test::OversamplingState states[] = {{Configuration::GenerationV1, 1},
                                                    {Configuration::GenerationV1, 2},
                                                    {Configuration::Juce, 2},
                                                    {Configuration::GenerationV2FIR, 2}};

    for (const auto& state : states)
    {
        SCOPED_TRACE ("algorithm " + std::to_string (state.algorithm) + ", factor " +
                      std::to_string (state.factor));

        IdentityReverb reverb (rate, 512,
                               [&] (ReverbUnderTest& p)
                               {
                                   // The state is loaded first, so the band settings that follow
                                   // hold whatever the state contains.
                                   tovi::test::loadOversamplingState (p, state);
                                   setPlain (p, "DRYONOFF", 1.0f);
                                   setPlain (p, "EQBYPASS", 0.0f);
                                   auto& band = p.getEqualizer().getBand (0);
                                   band.setFrequency (centre);
                                   band.setGain (gainDb);
                                   band.setQ (q);
                                   band.setType (10); // "Standard Bell/Peak"
                               });

        juce::AudioBuffer<float> input (2, length);
        input.clear();
        input.setSample (0, 0, 1.0f);
        input.setSample (1, 0, 1.0f);
        // Confirms that the state took effect; otherwise the four cases could silently measure the
        // same configuration.
        ASSERT_EQ (reverb->getOversamplingConfiguration().getEffectiveFactor (false), state.factor);

        const auto output = reverb->render (input, {512});
        const float gain = reverb.getWetGain();
        ASSERT_GT (gain, 0.0f);

        // The peak must have the full gain, and a point an octave below must match the formula,
        // which also checks the width of the bell. Dividing by the wet gain inside responseDb
        // leaves the equaliser's share.
        EXPECT_NEAR (responseDb (output, gain, centre), gainDb, 0.3);
        EXPECT_NEAR (responseDb (output, gain, centre / 2.0), bellDb (centre / 2.0), 0.3);
    }
}
