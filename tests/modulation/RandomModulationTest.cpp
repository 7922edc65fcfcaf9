#include "modulation/RandomModulation.h"

#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using VantLib::RandomModulation;

namespace
{
constexpr double randomSampleRate = 48000.0;
constexpr int randomBlockSize = 512;

struct RandomSettings
{
    float stages = 1.0f;
    float amRateHz = 0.7f;
    float amDepthPercent = 0.0f;
    float fmRateHz = 0.7f;
    float fmDepthPercent = 0.0f;
    float feedbackPercent = 0.0f;
    float crossFeedbackPercent = 0.0f;
    float delayTimeMs = 10.0f;
    bool sync = false;
    float noteIndex = 9.0f;
    float highCutHz = 24000.0f;
    double tempoBpm = 120.0;
};

/** Everything at its extreme: full depths at the fastest rates, all feedback, the longest delay. */
RandomSettings extremeSettings()
{
    RandomSettings s;
    s.stages = 8.0f;
    s.amRateHz = 40.0f;
    s.amDepthPercent = 100.0f;
    s.fmRateHz = 40.0f;
    s.fmDepthPercent = 100.0f;
    s.feedbackPercent = 100.0f;
    s.crossFeedbackPercent = 100.0f;
    s.delayTimeMs = 2000.0f;
    return s;
}

/** The other end: the slowest rates, the shortest delay and the lowest high cut. */
RandomSettings otherExtremeSettings()
{
    RandomSettings s = extremeSettings();
    s.amRateHz = 0.5f;
    s.fmRateHz = 0.5f;
    s.delayTimeMs = 0.0f;
    s.highCutHz = 5.0f;
    s.stages = 1.0f;
    return s;
}

void apply (RandomModulation& modulation, const RandomSettings& s)
{
    modulation.setParameters (s.stages, s.amRateHz, s.amDepthPercent, s.fmRateHz, s.fmDepthPercent,
                              s.feedbackPercent, s.crossFeedbackPercent, s.delayTimeMs, s.sync, s.noteIndex,
                              s.highCutHz, s.tempoBpm);
}

/** Prepared, set and reset, as a kernel leaves it before its first block. */
void prepareWith (RandomModulation& modulation, const RandomSettings& settings, int numChannels = 1,
                  double rate = randomSampleRate)
{
    modulation.prepare (randomBlockSize, numChannels, 0, rate);
    apply (modulation, settings);
    modulation.reset();
}

/** Runs the signal through in blocks of the prepared size. */
void run (RandomModulation& modulation, juce::AudioBuffer<float>& buffer, int start = 0, int length = -1)
{
    const int end = length < 0 ? buffer.getNumSamples() : start + length;

    for (int k = start; k < end; k += randomBlockSize)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        modulation.process (block.getSubBlock ((size_t) k, (size_t) std::min (randomBlockSize, end - k)));
    }
}

juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, unsigned seed = 1)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < numSamples; ++k)
            buffer.setSample (c, k, value (random));

    return buffer;
}

/** The lag (0 to maxLag) at which the output best matches the input, and the normalised
    correlation there. */
std::pair<int, double> correlationPeak (const float* input, const float* output, int numSamples, int maxLag)
{
    int bestLag = 0;
    double best = -1.0;

    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double product = 0.0, inputEnergy = 0.0, outputEnergy = 0.0;

        for (int k = lag; k < numSamples; ++k)
        {
            product += (double) output[k] * (double) input[k - lag];
            inputEnergy += (double) input[k - lag] * (double) input[k - lag];
            outputEnergy += (double) output[k] * (double) output[k];
        }

        const double normalised = product / std::sqrt (inputEnergy * outputEnergy + 1e-30);

        if (normalised > best)
        {
            best = normalised;
            bestLag = lag;
        }
    }

    return {bestLag, best};
}

/** The settled delay of a voice in whole samples: the delay time plus the two samples by which
    the interpolation reads behind its centre. The line's length is a float product, so the true
    delay can fall short of this by a fraction of a sample. */
constexpr int voiceDelay (double delayMs, double rate = randomSampleRate)
{
    return (int) (delayMs * 0.001 * rate + 0.5) + 2;
}

/** What an impulse at `at` became around `at + delay`: the interpolation spreads a fractional
    delay over neighbouring samples, but its weights sum to 1. */
double echoOf (const juce::AudioBuffer<float>& buffer, int channel, int at, int delay)
{
    double sum = 0.0;

    for (int k = at + delay - 3; k <= at + delay + 3; ++k)
        sum += (double) buffer.getSample (channel, k);

    return sum;
}

/** A burst smooth enough that a fraction of a sample of delay hardly changes it. */
juce::AudioBuffer<float> makeSmoothBurst (int numSamples)
{
    juce::AudioBuffer<float> buffer (1, numSamples);

    for (int k = 0; k < numSamples; ++k)
        buffer.setSample (0, k,
                          (float) (std::sin (juce::MathConstants<double>::pi * k / numSamples) *
                                   std::sin (2.0 * juce::MathConstants<double>::pi * k / 32.0)));

    return buffer;
}
} // namespace

TEST (RandomModulation, oneStageWithoutDepthsOrFeedbackDelaysTheInputByTheDelayPlusTwoSamples)
{
    RandomModulation modulation;
    prepareWith (modulation, RandomSettings{});

    const auto input = makeNoise (1, 8192);
    auto output = input;
    run (modulation, output);

    const auto [lag, correlation] =
        correlationPeak (input.getReadPointer (0), output.getReadPointer (0), 8192, 1000);
    EXPECT_EQ (lag, 482);
    EXPECT_GT (correlation, 0.999);
}

TEST (RandomModulation, theFeedbackDelayFollowsTimeOrTempoWithinItsLimits)
{
    struct Case
    {
        const char* name;
        bool sync;
        float noteIndex;
        double tempo;
        float delayMs;
        float feedbackPercent;
        float fmDepthPercent;
        float fmRateHz;
        double expectedSeconds;
    };

    // Without sync the time, with sync the note at the tempo; 2 s at most, 1 ms at least while
    // there is feedback, and never shorter than the pitch wander needs.
    const Case cases[] = {
        {"10 ms", false, 9.0f, 120.0, 10.0f, 0.0f, 0.0f, 0.7f, 0.01},
        {"5000 ms acts as 2 s", false, 9.0f, 120.0, 5000.0f, 0.0f, 0.0f, 0.7f, 2.0},
        {"0 ms without feedback", false, 9.0f, 120.0, 0.0f, 0.0f, 0.0f, 0.7f, 0.0},
        {"0 ms with feedback acts as 1 ms", false, 9.0f, 120.0, 0.0f, 50.0f, 0.0f, 0.7f, 0.001},
        {"1/4 at 120 bpm", true, 9.0f, 120.0, 10.0f, 0.0f, 0.0f, 0.7f, 0.5},
        {"double at 60 bpm asks for 8 s", true, 0.0f, 60.0, 10.0f, 0.0f, 0.0f, 0.7f, 2.0},
        {"note -3 acts as double", true, -3.0f, 480.0, 10.0f, 0.0f, 0.0f, 0.7f, 1.0},
        {"note 30 acts as 1/64", true, 30.0f, 120.0, 10.0f, 0.0f, 0.0f, 0.7f, 0.03125},
        {"note 9.4 rounds to 1/4", true, 9.4f, 120.0, 10.0f, 0.0f, 0.0f, 0.7f, 0.5},
        {"tempo 0 acts as 120 bpm", true, 9.0f, 0.0, 10.0f, 0.0f, 0.0f, 0.7f, 0.5},
        {"negative tempo acts as 120 bpm", true, 9.0f, -10.0, 10.0f, 0.0f, 0.0f, 0.7f, 0.5},
        // The pitch wander takes 0.05 s x depth / (2 x rate) of the line: 25 ms at 100 % and 1 Hz.
        {"pitch wander longer than the delay", false, 9.0f, 120.0, 10.0f, 0.0f, 100.0f, 1.0f, 0.025},
        {"FM rate 0 acts as 0.5 Hz", false, 9.0f, 120.0, 0.0f, 0.0f, 100.0f, 0.0f, 0.05},
    };

    for (const auto& c : cases)
    {
        RandomModulation modulation;
        RandomSettings settings;
        settings.sync = c.sync;
        settings.noteIndex = c.noteIndex;
        settings.tempoBpm = c.tempo;
        settings.delayTimeMs = c.delayMs;
        settings.feedbackPercent = c.feedbackPercent;
        settings.fmDepthPercent = c.fmDepthPercent;
        settings.fmRateHz = c.fmRateHz;
        apply (modulation, settings);

        EXPECT_NEAR (modulation.getBaseDelay(), c.expectedSeconds / 2.05, 1e-6) << c.name;
    }
}

TEST (RandomModulation, feedbacksAreLimitedEachAndTogetherTo95Percent)
{
    struct Case
    {
        float feedback, crossFeedback;
        float expectedFeedback, expectedCrossFeedback;
    };

    const Case cases[] = {
        {50.0f, 40.0f, 0.5f, 0.4f},
        {80.0f, 80.0f, 0.475f, 0.475f},
        {100.0f, 0.0f, 0.95f, 0.0f},
        {0.0f, 100.0f, 0.0f, 0.95f},
        {80.0f, 60.0f, 0.8f - 0.45f * 0.8f / 1.4f, 0.6f - 0.45f * 0.6f / 1.4f},
    };

    for (const auto& c : cases)
    {
        RandomModulation modulation;
        RandomSettings settings;
        settings.feedbackPercent = c.feedback;
        settings.crossFeedbackPercent = c.crossFeedback;
        apply (modulation, settings);

        EXPECT_NEAR (modulation.getSelfFeedback(), c.expectedFeedback, 1e-6)
            << c.feedback << "/" << c.crossFeedback;
        EXPECT_NEAR (modulation.getCrossFeedback(), c.expectedCrossFeedback, 1e-6)
            << c.feedback << "/" << c.crossFeedback;
    }
}

TEST (RandomModulation, theStagesSumScaledByOneOverTheirSquareRootAndStayWithin64Voices)
{
    struct Case
    {
        int numChannels;
        float stages;
        int expectedStages;
    };

    const Case cases[] = {
        {1, 1.0f, 1}, {1, 0.0f, 1}, {1, 8.0f, 8},  {1, 9.0f, 8},  {2, 2.4f, 2},
        {2, 2.6f, 3}, {9, 8.0f, 7}, {16, 8.0f, 4}, {64, 8.0f, 1}, {65, 8.0f, 1},
    };

    // A low rate keeps the 64 voices' two-second delay lines small.
    const double rate = 8000.0;
    const int length = 200, delay = voiceDelay (10.0, rate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.numChannels) + " channels, stages " + std::to_string (c.stages));
        RandomModulation modulation;
        RandomSettings settings;
        settings.stages = c.stages;
        prepareWith (modulation, settings, c.numChannels, rate);

        EXPECT_EQ (modulation.getStages(), c.expectedStages);
        EXPECT_EQ (modulation.getPreparedChannels(), std::min (c.numChannels, 64));

        // Every voice of a channel carries the same delayed impulse.
        juce::AudioBuffer<float> buffer (c.numChannels, length);
        buffer.clear();

        for (int ch = 0; ch < c.numChannels; ++ch)
            buffer.setSample (ch, 10 + ch, 1.0f);

        run (modulation, buffer);

        for (int ch = 0; ch < std::min (c.numChannels, 64); ++ch)
        {
            EXPECT_NEAR (echoOf (buffer, ch, 10 + ch, delay), std::sqrt ((double) c.expectedStages), 1e-4)
                << ch;
            EXPECT_NEAR (buffer.getSample (ch, 10 + ch), 0.0, 1e-6) << ch;
        }

        // A channel beyond the 64 the noise low pass serves passes unchanged.
        if (c.numChannels > 64)
        {
            EXPECT_EQ (buffer.getSample (64, 10 + 64), 1.0f);
        }
    }
}

TEST (RandomModulation, raisingTheStagesClearsOnlyTheNewVoices)
{
    RandomModulation modulation;
    RandomSettings settings;
    settings.stages = 4.0f;
    prepareWith (modulation, settings);

    // A burst into all four voices, then two stages for a while, then four again.
    auto burst = makeSmoothBurst (64);
    juce::AudioBuffer<float> buffer (1, 1000);
    buffer.clear();
    buffer.copyFrom (0, 0, burst, 0, 0, 64);

    run (modulation, buffer, 0, 64);
    settings.stages = 2.0f;
    apply (modulation, settings);
    run (modulation, buffer, 64, 64);
    settings.stages = 4.0f;
    apply (modulation, settings);
    run (modulation, buffer, 128, 1000 - 128);

    // Voices 0 and 1 kept the burst; voices 2 and 3 were cleared: 2 x burst / sqrt (4).
    const int delay = voiceDelay (10.0);

    for (int k = 0; k < 64; ++k)
        ASSERT_NEAR (buffer.getSample (0, delay + k), burst.getSample (0, k), 2e-3) << k;
}

TEST (RandomModulation, aResetClearsTheDelayLinesOnlyOnceAudioHasPassed)
{
    const int delay = voiceDelay (10.0);

    // A reset before the first block keeps what prepare set up: the impulse comes through.
    RandomModulation fresh;
    prepareWith (fresh, RandomSettings{});
    fresh.reset();
    juce::AudioBuffer<float> buffer (1, 1024);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    run (fresh, buffer);
    EXPECT_NEAR (echoOf (buffer, 0, 0, delay), 1.0, 1e-4);

    // A reset between the impulse and its echo clears the lines: the echo never comes.
    RandomModulation used;
    prepareWith (used, RandomSettings{});
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    run (used, buffer, 0, 100);
    used.reset();
    run (used, buffer, 100, 924);

    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (0, 100), 924);
    EXPECT_EQ (range, juce::Range<float> (0.0f, 0.0f));
}

TEST (RandomModulation, twoObjectsWithTheSameSettingsGiveTheSameOutput)
{
    RandomSettings settings = extremeSettings();
    settings.delayTimeMs = 20.0f;
    const auto input = makeNoise (2, 20000);

    juce::AudioBuffer<float> outputs[2] = {input, input};

    for (auto& output : outputs)
    {
        RandomModulation modulation;
        prepareWith (modulation, settings, 2);
        run (modulation, output);
    }

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (outputs[0].getReadPointer (c), outputs[1].getReadPointer (c),
                                sizeof (float) * 20000),
                   0)
            << c;

    // And the modulation did move the signal: it is no longer a plain delay of the input.
    const auto [lag, correlation] =
        correlationPeak (input.getReadPointer (0), outputs[0].getReadPointer (0), 20000, 2000);
    EXPECT_LT (correlation, 0.9) << lag;
}

TEST (RandomModulation, theAmplitudeWanderNeverInvertsTheSignal)
{
    RandomModulation modulation;
    RandomSettings settings;
    settings.amDepthPercent = 100.0f;
    settings.amRateHz = 40.0f;
    prepareWith (modulation, settings);

    juce::AudioBuffer<float> buffer (1, 48000);

    for (int k = 0; k < buffer.getNumSamples(); ++k)
        buffer.setSample (0, k, 1.0f);

    run (modulation, buffer);

    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (0, 1000),
                                                                   buffer.getNumSamples() - 1000);
    EXPECT_GT (range.getStart(), 0.0f);
    EXPECT_LT (range.getStart(), 0.9f);
    EXPECT_GT (range.getEnd(), 1.1f);
}

TEST (RandomModulation, modulationRatesBelowHalfAHertzActAsHalfAHertz)
{
    // A rate of 0 would ask for an endless noise level: the wander would turn to infinity.
    RandomSettings slowest;
    slowest.amDepthPercent = 100.0f;
    slowest.fmDepthPercent = 100.0f;
    slowest.amRateHz = 0.5f;
    slowest.fmRateHz = 0.5f;

    for (float rate : {0.0f, -3.0f})
    {
        RandomSettings settings = slowest;
        settings.amRateHz = rate;
        settings.fmRateHz = rate;

        const auto input = makeNoise (1, 4000);
        juce::AudioBuffer<float> outputs[2] = {input, input};
        RandomModulation atRate, atHalfAHertz;
        prepareWith (atRate, settings);
        prepareWith (atHalfAHertz, slowest);
        run (atRate, outputs[0]);
        run (atHalfAHertz, outputs[1]);

        EXPECT_EQ (
            std::memcmp (outputs[0].getReadPointer (0), outputs[1].getReadPointer (0), sizeof (float) * 4000),
            0)
            << rate;
    }
}

TEST (RandomModulation, tenSecondsAtTheExtremesStayFiniteAndAllocateNothing)
{
    constexpr int numSamples = 10 * (int) randomSampleRate;
    RandomModulation modulation;
    prepareWith (modulation, extremeSettings(), 2);

    auto noise = makeNoise (2, randomBlockSize);
    juce::AudioBuffer<float> block (2, randomBlockSize);
    int blocksNotFinite = 0;

    tovi::test::RealtimeGuard guard;

    for (int start = 0; start < numSamples; start += randomBlockSize)
    {
        // Between the two extremes every second, with bursts of full-scale noise in between.
        if (start % (int) randomSampleRate < randomBlockSize)
            apply (modulation,
                   (start / (int) randomSampleRate) % 2 == 0 ? extremeSettings() : otherExtremeSettings());

        const float gain = (start / randomBlockSize) % 8 == 0 ? 1.0f : 0.0f;

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::copyWithMultiply (block.getWritePointer (c),
                                                           noise.getReadPointer (c), gain, randomBlockSize);

        modulation.process (juce::dsp::AudioBlock<float> (block));

        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < randomBlockSize; ++k)
                blocksNotFinite += std::isfinite (block.getSample (c, k)) ? 0 : 1;
    }

    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    EXPECT_EQ (blocksNotFinite, 0);
}

TEST (RandomModulation, aDecayingFeedbackTailIsFlushedInsteadOfTurningDenormal)
{
    RandomModulation modulation;
    RandomSettings settings;
    settings.feedbackPercent = 95.0f;
    settings.delayTimeMs = 1.0f;
    settings.highCutHz = 5000.0f;
    prepareWith (modulation, settings);

    auto burst = makeNoise (1, 4800);
    run (modulation, burst);

    const bool callerFlushes = juce::FloatVectorOperations::areDenormalsDisabled();
    juce::AudioBuffer<float> silence (1, randomBlockSize);
    int denormals = 0;
    float last = 1.0f;

    for (int start = 0; start < 10 * (int) randomSampleRate; start += randomBlockSize)
    {
        silence.clear();
        run (modulation, silence);

        for (int k = 0; k < randomBlockSize; ++k)
            denormals += std::fpclassify (silence.getSample (0, k)) == FP_SUBNORMAL ? 1 : 0;

        last = silence.getMagnitude (0, randomBlockSize);
    }

    EXPECT_EQ (denormals, 0);
    EXPECT_LT (last, 1e-30f);
    EXPECT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), callerFlushes);
}

TEST (RandomModulation, needsTheCompensationDelayAndPassesAnythingBeforePrepare)
{
    RandomModulation modulation;
    EXPECT_TRUE (modulation.needsCompensationDelay());

    auto buffer = makeNoise (2, 100);
    const auto original = buffer;
    modulation.process (juce::dsp::AudioBlock<float> (buffer));

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), sizeof (float) * 100),
                   0);
}
