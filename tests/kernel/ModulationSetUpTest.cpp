/*
 * Checks the step that splits an impulse response into an early and a late part, so that a
 * modulation strategy can act on one of them. The first tests work on plain buffers and channel
 * lists: settings become a cross-over in samples, the cross-over shapes the two parts, and the
 * routing is extended to reach the added impulse channels. The later ones need a kernel, because
 * the strategy is created inside it from the chosen effect number. The last two build a complete
 * kernel through a helper and run noise through it, which covers the order set-up, split,
 * convolution, modulation buffer.
 */
#include "kernel/ModulationSetUp.h"
#include "kernel/CKernel.h"
#include "modulation/AmplitudeModulation.h"
#include "modulation/ModulationOff.h"
#include "modulation/RandomModulation.h"

#include "convolution/DirectConvolution.h"
#include "kernel/KernelRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using VantLib::CKernel;
using VantLib::ConvolutionRoute;
using VantLib::ConvolutionRouting;
using VantLib::ModulationSetUp;

namespace
{
// Fields not set here keep the defaults of the settings struct. The 50 ms default gives the 2400
// compensation samples expected at 48 kHz further down.
ModulationSetUp::Settings settingsFor (int effect, double compensationMs = 50.0)
{
    ModulationSetUp::Settings settings;
    settings.effect = effect;
    settings.compensationDelayMs = compensationMs;
    return settings;
}

// With the default value of 1, a sample read after the split is the gain that was applied to it;
// another value just scales that gain.
juce::AudioBuffer<float> constantImpulse (int numChannels, int numSamples, float value = 1.0f)
{
    juce::AudioBuffer<float> impulse (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (impulse.getWritePointer (c), value, numSamples);

    return impulse;
}

/** The early part's gain k samples into the cross-over: a fall of rise dB per second. */
double earlyGain (double risePerSecond, double sampleRate, int k)
{
    // The divisor 20 makes this an amplitude gain. For 3 dB per second at 1000 Hz and k = 1000 the
    // exponent is -3 * 1000 / 1000 / 20 = -0.15, which gives 0.708. At k = 0 the gain is exactly
    // 1, so the curve joins the untouched samples before the delay without a step.
    return std::pow (10.0, -risePerSecond * k / sampleRate / 20.0);
}
} // namespace

TEST (ModulationSetUp, crossOverValuesComeFromTheSettingsWithinTheirLimits)
{
    struct Case
    {
        const char* name;
        double delayMs, riseDbPerSecond, compensationMs;
        bool compensated;
        int expectedDelay, expectedCompensation;
        double expectedFallPerSecondDb;
    };

    // Milliseconds turn into samples by rate / 1000, so at 48 kHz 250 ms is 12000. Compensation is
    // limited to 0 to 200 ms first, hence 500 ms ends at 200 * 48 = 9600. An uncompensated
    // strategy gets 0 whatever the setting says.
    const Case cases[] = {
        {"defaults", 250.0, 3.0, 50.0, true, 12000, 2400, 3.0},
        {"compensation 500 ms acts as 200", 250.0, 3.0, 500.0, true, 12000, 9600, 3.0},
        {"compensation -10 ms acts as 0", 250.0, 3.0, -10.0, true, 12000, 0, 3.0},
        {"no compensation for a strategy that needs none", 250.0, 3.0, 50.0, false, 12000, 0, 3.0},
        {"negative delay acts as 0", -100.0, 6.0, 50.0, false, 0, 0, 6.0},
        {"negative rise does not fall", 10.0, -3.0, 50.0, false, 480, 0, 0.0},
    };

    for (const auto& c : cases)
    {
        ModulationSetUp::Settings settings;
        settings.delayMs = c.delayMs;
        settings.risePerSecond = c.riseDbPerSecond;
        settings.compensationDelayMs = c.compensationMs;

        const auto crossOver = ModulationSetUp::makeCrossOver (settings, c.compensated, 48000.0);
        EXPECT_EQ (crossOver.delaySamples, c.expectedDelay) << c.name;
        EXPECT_EQ (crossOver.compensationSamples, c.expectedCompensation) << c.name;
        EXPECT_EQ (crossOver.compensated, c.compensated) << c.name;
        // Multiplying the per-sample factor 48000 times compounds it to one second, which
        // earlyGain yields directly for one sample at 1 Hz. A negative rise expects 0 dB, a factor
        // of 1, so the early part can never grow.
        EXPECT_NEAR (std::pow (crossOver.fallPerSample, 48000.0),
                     earlyGain (c.expectedFallPerSecondDb, 1.0, 1), 1e-9)
            << c.name;
    }
}

TEST (ModulationSetUp, oneSecondAfterTheDelayTheEarlyPartIsAt0708AndTheLatePartAt0292)
{
    constexpr double sampleRate = 1000.0;
    ModulationSetUp::Settings settings;
    settings.delayMs = 100.0;
    settings.risePerSecond = 3.0;
    const auto crossOver = ModulationSetUp::makeCrossOver (settings, false, sampleRate);

    // 1500 samples at 1000 Hz cover the 100 sample delay and 1.4 seconds of cross-over, so the
    // point one second in, sample 1100, lies inside the buffer.
    auto impulse = constantImpulse (2, 1500, 0.5f);
    ModulationSetUp::splitImpulse (impulse, crossOver);
    ASSERT_EQ (impulse.getNumChannels(), 4);

    // The split doubles the channels: c holds the early part and c + 2 the late part of the same
    // source channel. Without compensation the late gain is 1 minus the early gain, 0.292 against
    // 0.708, so the two add up to the original sample.
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (impulse.getSample (c, 1100), 0.5 * 0.708, 0.5e-3) << c;
        EXPECT_NEAR (impulse.getSample (c + 2, 1100), 0.5 * 0.292, 0.5e-3) << c;

        for (int k = 0; k < 1500; ++k)
        {
            const double early = k < 100 ? 1.0 : earlyGain (3.0, sampleRate, k - 100);
            ASSERT_NEAR (impulse.getSample (c, k), 0.5 * early, 1e-6) << c << " at " << k;
            ASSERT_NEAR (impulse.getSample (c + 2, k), 0.5 * (1.0 - early), 1e-6) << c << " at " << k;
        }
    }
}

TEST (ModulationSetUp, withCompensationTheLatePartIsTakenEarlyAndRisesWithTheSquareRoot)
{
    // At 1000 Hz one millisecond is one sample, so the delay and compensation constants serve both
    // as settings and as sample counts.
    constexpr double sampleRate = 1000.0;
    constexpr int n = 400, delay = 100, compensation = 30;
    ModulationSetUp::Settings settings;
    settings.delayMs = delay;
    settings.risePerSecond = 12.0;
    settings.compensationDelayMs = compensation;
    const auto crossOver = ModulationSetUp::makeCrossOver (settings, true, sampleRate);

    juce::AudioBuffer<float> impulse (1, n);

    // A ramp makes each value tell its source index, so a late part read from the wrong position
    // shows up as a wrong number, which a constant impulse would hide.
    for (int k = 0; k < n; ++k)
        impulse.setSample (0, k, (float) (k + 1));

    ModulationSetUp::splitImpulse (impulse, crossOver);

    for (int k = 0; k < n; ++k)
    {
        // The late part reads 30 samples ahead. At k = 200 the early gain is 10^(-12 * 0.1 / 20) =
        // 0.871, so the early sample is 201 * 0.871 = 175.1 and the late one 231 * sqrt(0.129) =
        // 83.0. From k = 370 on the source index would pass the end, so zeros are expected there.
        const double early = k < delay ? 1.0 : earlyGain (12.0, sampleRate, k - delay);
        const double late =
            k < delay || k >= n - compensation ? 0.0 : (k + compensation + 1) * std::sqrt (1.0 - early);
        ASSERT_NEAR (impulse.getSample (0, k), (k + 1) * early, 1e-3) << k;
        ASSERT_NEAR (impulse.getSample (1, k), late, 1e-3) << k;
    }
}

TEST (ModulationSetUp, aDelayBeyondTheEndLeavesTheEarlyPartWholeAndTheLatePartSilent)
{
    ModulationSetUp::Settings settings;
    // 5000 ms at 48 kHz is 240000 samples, far past the 1000 in the buffer, so the cross-over
    // never starts.
    settings.delayMs = 5000.0;
    auto impulse = constantImpulse (3, 1000);

    ModulationSetUp::splitImpulse (impulse, ModulationSetUp::makeCrossOver (settings, true, 48000.0));

    ASSERT_EQ (impulse.getNumChannels(), 6);

    for (int c = 0; c < 3; ++c)
    {
        // Exact comparison works because samples before the delay keep their value unscaled. The
        // magnitude alone would miss a dropped sample; a minimum and maximum both at 1 rule that
        // out.
        EXPECT_EQ (impulse.getMagnitude (c, 0, 1000), 1.0f);
        EXPECT_EQ (juce::FloatVectorOperations::findMinAndMax (impulse.getReadPointer (c), 1000),
                   juce::Range<float> (1.0f, 1.0f));
        EXPECT_EQ (impulse.getMagnitude (c + 3, 0, 1000), 0.0f);
    }
}

// A routing entry reads input, impulse channel, output. The added entries raise the impulse
// channel by the original channel count, plus the output by the output count when modulation comes
// after, or the input by the input count when it comes before. In true stereo after, {1, 2, 0}
// becomes {1, 2 + 4, 0 + 2} = {1, 6, 2}.
TEST (ModulationSetUp, theRoutingDoublesIntoExtraOutputsAfterOrExtraInputsBefore)
{
    struct Case
    {
        const char* name;
        ConvolutionRouting routing;
        int numImpulseChannels;
        ModulationSetUp::ChannelCounts counts;
        bool before;
        ConvolutionRouting added;
        int expectedInputs, expectedOutputs;
    };

    const Case cases[] = {
        {"stereo after", {{0, 0, 0}, {1, 1, 1}}, 2, {2, 2}, false, {{0, 2, 2}, {1, 3, 3}}, 2, 4},
        {"stereo before", {{0, 0, 0}, {1, 1, 1}}, 2, {2, 2}, true, {{2, 2, 0}, {3, 3, 1}}, 4, 2},
        {"true stereo after",
         {{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}},
         4,
         {2, 2},
         false,
         {{0, 4, 2}, {0, 5, 3}, {1, 6, 2}, {1, 7, 3}},
         2,
         4},
        {"more inputs than outputs before",
         {{0, 0, 0}, {1, 1, 0}},
         2,
         {2, 1},
         true,
         {{2, 2, 0}, {3, 3, 0}},
         4,
         1},
        {"mono to stereo after", {{0, 0, 0}, {0, 1, 1}}, 2, {1, 2}, false, {{0, 2, 2}, {0, 3, 3}}, 1, 4},
    };

    for (const auto& c : cases)
    {
        // The split extends the routing in place, so it works on a copy and the case's own list
        // remains to build the expected one, original entries first.
        auto routing = c.routing;
        auto impulse = constantImpulse (c.numImpulseChannels, 64);
        const auto counts = ModulationSetUp::split (impulse, routing, c.counts, c.before, {});

        ASSERT_TRUE (counts.has_value()) << c.name;
        EXPECT_EQ (counts->numInputs, c.expectedInputs) << c.name;
        EXPECT_EQ (counts->numOutputs, c.expectedOutputs) << c.name;
        EXPECT_EQ (impulse.getNumChannels(), 2 * c.numImpulseChannels) << c.name;

        auto expected = c.routing;
        expected.insert (expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ (routing, expected) << c.name;
    }
}

TEST (ModulationSetUp, aRoutingThatLeavesAnInputUnusedCannotDoubleAndKeepsTheDoubledList)
{
    // Two inputs counted, only input 0 routed: the extra inputs start at 2, so input 3 never comes.
    ConvolutionRouting routing{{0, 0, 0}, {0, 1, 1}};
    auto impulse = constantImpulse (2, 64);

    EXPECT_FALSE (ModulationSetUp::split (impulse, routing, {2, 2}, true, {}).has_value());
    // A refused split still leaves the added entries behind, so a caller cannot take an empty
    // result to mean that its routing is unchanged.
    EXPECT_EQ (routing, (ConvolutionRouting{{0, 0, 0}, {0, 1, 1}, {2, 2, 0}, {2, 3, 1}}));

    // The list starts afresh because the previous call lengthened it. Adding outputs instead of
    // inputs is refused too, as input 1 still has no entry.
    routing = {{0, 0, 0}, {0, 1, 1}};
    EXPECT_FALSE (ModulationSetUp::split (impulse, routing, {2, 2}, false, {}).has_value());
}

TEST (ModulationSetUp, theStrategyOfTheChosenKindIsPreparedForTheLargerChannelCount)
{
    CKernel::SetUp values;
    values.sampleRate = 48000.0;
    values.maxBlockSize = 256;

    struct Case
    {
        int effect;
        int insertPosition;
        bool random, amplitude;
    };

    // Effects 3 and 7 give a random strategy, 2 an amplitude strategy, 1 and 0 the one that does
    // nothing. An insert position below 1 places the strategy before the convolution.
    for (const auto& c : {Case{3, 0, true, false}, Case{7, 1, true, false}, Case{2, 1, false, true},
                          Case{1, 0, false, false}, Case{0, 1, false, false}})
    {
        CKernel kernel;
        kernel.setUp (values);
        auto settings = settingsFor (c.effect);
        settings.target = CKernel::latePart;
        settings.insertPosition = c.insertPosition;

        // The kernel must already hold its sample rate here, since none is passed in: the 2400
        // samples expected below are 50 ms at the kernel's 48 kHz. Compensation is expected for
        // the random strategies alone.
        const auto crossOver = ModulationSetUp::setUp (kernel, settings, 4, 2);

        SCOPED_TRACE ("effect " + std::to_string (c.effect));
        EXPECT_EQ (kernel.getModulationTarget(), CKernel::latePart);
        EXPECT_EQ (kernel.isModulationInsertedBefore(), c.insertPosition < 1);
        ASSERT_NE (kernel.getModulation(), nullptr);
        EXPECT_EQ (kernel.getRandomModulation() != nullptr, c.random);
        EXPECT_EQ (kernel.getAmplitudeModulation() != nullptr, c.amplitude);
        EXPECT_EQ (crossOver.compensated, c.random);
        EXPECT_EQ (crossOver.compensationSamples, c.random ? 2400 : 0);

        if (c.random)
        {
            // Casting to void pointers compares plain addresses, showing that both getters hand
            // out one object. It was prepared for 4 channels, the larger of the 4 inputs and 2
            // outputs passed in.
            EXPECT_EQ ((void*) kernel.getRandomModulation(), (void*) kernel.getModulation());
            EXPECT_EQ (kernel.getRandomModulation()->getPreparedChannels(), 4);
        }

        if (! c.random && ! c.amplitude)
        {
            EXPECT_NE (dynamic_cast<VantLib::ModulationOff*> (kernel.getModulation()), nullptr);
        }
    }
}

TEST (ModulationSetUp, aRenderOnlyKernelGetsItsStrategyUnprepared)
{
    CKernel::SetUp values;
    values.sampleRate = 48000.0;
    values.maxBlockSize = 256;
    values.renderOnly = true;
    CKernel kernel;
    kernel.setUp (values);

    ModulationSetUp::setUp (kernel, settingsFor (3), 2, 2);

    // The strategy object still exists, but a prepared channel count of 0 shows that preparation
    // was skipped.
    ASSERT_NE (kernel.getRandomModulation(), nullptr);
    EXPECT_EQ (kernel.getRandomModulation()->getPreparedChannels(), 0);
}

//==============================================================================
namespace
{
using tovi::test::Channels;
using tovi::test::FunctionBuilder;
using tovi::test::runKernel;

/** A kernel built as the build pipeline does from the modulation step on: set-up, split,
    convolution and modulation buffer. */
std::unique_ptr<CKernel> buildSplitKernel (const Channels& impulse, const ConvolutionRouting& routing,
                                           ModulationSetUp::ChannelCounts counts,
                                           const ModulationSetUp::Settings& settings, double sampleRate,
                                           int maxBlockSize)
{
    FunctionBuilder builder;
    // The lambda returns void, which the ASSERT macros require. A failed one leaves it before
    // setValid, so the isValid check after the build fails as well. It holds the arguments by
    // reference, so it has to run before the enclosing function returns.
    builder.build = [&] (CKernel& kernel)
    {
        // The first channel sets the length, so the impulse needs at least one channel and the
        // others must be no shorter.
        auto buffer =
            std::make_unique<juce::AudioBuffer<float>> ((int) impulse.size(), (int) impulse[0].size());

        for (int c = 0; c < buffer->getNumChannels(); ++c)
            buffer->copyFrom (c, 0, impulse[(size_t) c].data(), buffer->getNumSamples());

        kernel.getRouting() = routing;
        // Set-up precedes the split because it supplies the cross-over and the insert position,
        // which decides whether inputs or outputs are doubled.
        const auto crossOver = ModulationSetUp::setUp (kernel, settings, counts.numInputs, counts.numOutputs);
        const auto split = ModulationSetUp::split (*buffer, kernel.getRouting(), counts,
                                                   kernel.isModulationInsertedBefore(), crossOver);
        ASSERT_TRUE (split.has_value());
        kernel.setImpulseSplit (true);

        // The convolution takes the doubled counts and a copy of the extended routing, and it
        // takes over the buffer, so the split has to be finished by now.
        ASSERT_TRUE (
            kernel.getConvolution().prepare (split->numInputs, split->numOutputs, std::move (buffer),
                                             std::make_unique<ConvolutionRouting> (kernel.getRouting()), 0));
        // Sized from the original counts, not the doubled ones. The larger of the two fits the
        // strategy on either side of the convolution.
        kernel.getModulationBuffer().ensureSize (std::max (counts.numInputs, counts.numOutputs),
                                                 maxBlockSize);
        kernel.setValid (true);
    };

    auto kernel = std::make_unique<CKernel>();
    CKernel::SetUp setUp;
    setUp.mainData = &builder;
    setUp.sampleRate = sampleRate;
    setUp.numInputs = counts.numInputs;
    setUp.numOutputs = counts.numOutputs;
    setUp.maxBlockSize = maxBlockSize;
    kernel->setUp (setUp);
    EXPECT_FALSE (kernel->startThreadInit (0, 0));
    EXPECT_TRUE (kernel->isValid());
    kernel->syncModulationLevel (0.0, sampleRate);
    return kernel;
}

} // namespace

TEST (ModulationSetUp, aSplitKernelWithoutModulationSoundsLikeTheWholeImpulse)
{
    // Early and late parts sum to the impulse, whichever part goes through the strategy.
    const auto impulse = tovi::test::whiteNoise (2, 300, 21, 0.25f);
    const auto input = tovi::test::whiteNoise (2, 700, 22, 0.5f);
    const ConvolutionRouting routing{{0, 0, 0}, {1, 1, 1}};

    for (int insertPosition : {0, 1})
        for (int target : {CKernel::earlyPart, CKernel::latePart})
        {
            // Effect 1 needs no compensation, so the gains of the two parts sum to 1 and the
            // output can match a direct convolution. At 1000 Hz the cross-over starts at sample
            // 100 of 300 and the early gain falls to about 0.63 by the end, so both parts carry
            // signal.
            auto settings = settingsFor (1);
            settings.target = target;
            settings.insertPosition = insertPosition;
            settings.delayMs = 100.0;
            settings.risePerSecond = 20.0;

            auto kernel = buildSplitKernel (impulse, routing, {2, 2}, settings, 1000.0, 64);
            const auto output = runKernel (*kernel, input, 2, 64);

            SCOPED_TRACE ("target " + std::to_string (target) + " insert " + std::to_string (insertPosition));

            for (int o = 0; o < 2; ++o)
                for (int n = 0; n < (int) input[0].size(); ++n)
                    ASSERT_NEAR (output[(size_t) o][(size_t) n],
                                 tovi::test::directOutputSample (input, impulse, {{o, o, o}}, o, n), 1e-5)
                        << "output " << o << " at " << n;
        }
}

TEST (ModulationSetUp, aRandomModulationBeforeTheConvolutionServesMoreInputsThanOutputs)
{
    // Two inputs summed into one output: the strategy runs on both inputs.
    const auto impulse = tovi::test::whiteNoise (2, 2000, 31, 0.1f);
    const auto input = tovi::test::whiteNoise (2, 48000 / 4, 32, 0.5f);
    const ConvolutionRouting routing{{0, 0, 0}, {1, 1, 0}};

    auto settings = settingsFor (3);
    settings.target = CKernel::latePart;
    settings.insertPosition = 0;
    settings.delayMs = 10.0;
    auto kernel = buildSplitKernel (impulse, routing, {2, 1}, settings, 48000.0, 512);

    ASSERT_NE (kernel->getRandomModulation(), nullptr);
    // Inserting before the convolution doubles the 2 inputs to 4 and leaves the single output as
    // it is.
    EXPECT_EQ (kernel->getConvolution().getNumInputs(), 4);
    EXPECT_EQ (kernel->getConvolution().getNumOutputs(), 1);
    // Parameters can be set only after the build, which is what creates the strategy.
    kernel->getRandomModulation()->setParameters (8.0f, 40.0f, 100.0f, 40.0f, 100.0f, 50.0f, 50.0f, 20.0f,
                                                  false, 9.0f, 12000.0f, 120.0);

    const auto output = runKernel (*kernel, input, 1, 512);
    float peak = 0.0f;

    // The check asks for finite samples and a clearly non-zero peak, not for exact values.
    for (float sample : output[0])
    {
        ASSERT_TRUE (std::isfinite (sample));
        peak = std::max (peak, std::abs (sample));
    }

    EXPECT_GT (peak, 0.01f);
}
