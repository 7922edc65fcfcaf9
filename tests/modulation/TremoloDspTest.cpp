/*
 * Runs the tremolo over blocks of constant 1, so that the output is the gain curve itself, and
 * compares it with curves worked out in closed form. A typical test prepares the tremolo, applies
 * a full set of parameters and resets it, which puts the settings in place without a glide; tests
 * of glides and changes apply new settings afterwards and leave out the reset. The oscillator
 * phase, the glides and the smoothing carry over from one process call to the next, so the order
 * of calls decides what a curve shows.
 */
#include "modulation/TremoloDsp.h"
#include "modulation/AmplitudeModulation.h"

#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>

using VantLib::TempoSyncTime;
using VantLib::TremoloDsp;

namespace
{
constexpr double tremoloSampleRate = 48000.0;
constexpr int tremoloBlockSize = 512;
constexpr double tremoloPi = juce::MathConstants<double>::pi;

// The defaults give a full-depth linear 1 Hz sine with no sync, offset, spread or smoothing, so a
// test sets just the fields it is about.
struct TremoloSettings
{
    int shape = TremoloDsp::sine;
    float depthPercent = 100.0f;
    float frequencyHz = 1.0f;
    float offsetDegrees = 0.0f;
    float spreadDegrees = 0.0f;
    bool logarithmic = false;
    bool tempoSync = false;
    TempoSyncTime::Value note = TempoSyncTime::quarter;
    float smoothingMs = 0.0f;
};

void apply (TremoloDsp& tremolo, const TremoloSettings& s)
{
    tremolo.setParameters (s.shape, s.depthPercent, s.frequencyHz, s.offsetDegrees, s.spreadDegrees,
                           s.logarithmic, s.tempoSync, s.note, s.smoothingMs);
}

/** A prepared tremolo with the settings in place at once (the reset ends every glide). */
void prepareWith (TremoloDsp& tremolo, const TremoloSettings& settings, int numChannels = 2)
{
    // The channel count given here bounds what is modulated: a block may have more channels, but
    // the extra ones pass through unchanged.
    tremolo.prepare ({tremoloSampleRate, (juce::uint32) tremoloBlockSize, (juce::uint32) numChannels});
    apply (tremolo, settings);
    tremolo.reset();
}

/** The gain curves: the tremolo run over constant 1 on every channel. */
juce::AudioBuffer<float> gainCurves (TremoloDsp& tremolo, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, numSamples);

    // Pieces never exceed the prepared block size, and the last may be shorter: 9600 samples make
    // 18 blocks of 512 and one of 384. A jump in phase at a block boundary would show in the
    // curve.
    for (int start = 0; start < numSamples; start += tremoloBlockSize)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        tremolo.process (
            block.getSubBlock ((size_t) start, (size_t) std::min (tremoloBlockSize, numSamples - start)));
    }

    return buffer;
}

/** Largest distance of a channel from 1 + depth x sin (phase + 2 pi f k / fs). */
double distanceFromSine (const juce::AudioBuffer<float>& curves, int channel, double phase, double frequency,
                         double depth = 1.0)
{
    double largest = 0.0;

    for (int k = 0; k < curves.getNumSamples(); ++k)
    {
        // The phase is computed afresh from k instead of being summed up, so rounding drift in the
        // tremolo's own oscillator counts as distance.
        const double expected =
            1.0 + depth * std::sin (phase + 2.0 * tremoloPi * frequency * k / tremoloSampleRate);
        largest = std::max (largest, std::abs ((double) curves.getSample (channel, k) - expected));
    }

    return largest;
}
} // namespace

TEST (TremoloDsp, aQuarterNoteSyncAt120BpmRunsAt2HzFromTheHostPosition)
{
    TremoloDsp tremolo;
    TremoloSettings settings;
    settings.tempoSync = true;
    prepareWith (tremolo, settings);

    // 1.5 quarter notes into the timeline is half-way through a quarter-note cycle.
    tremolo.syncToHost (120.0, 1.5);
    // At 120 beats per minute a quarter note lasts 0.5 s, hence 2 cycles per second.
    EXPECT_FLOAT_EQ (tremolo.getRate(), 2.0f);
    EXPECT_NEAR (tremolo.getPhase(), tremoloPi, 1e-6);

    const auto curves = gainCurves (tremolo, 1, 4 * tremoloBlockSize);
    EXPECT_LT (distanceFromSine (curves, 0, tremoloPi, 2.0), 1e-4);
}

TEST (TremoloDsp, aPositionBeforeTheTimelineStartsStillGivesAPhaseWithinThePeriod)
{
    TremoloDsp tremolo;
    TremoloSettings settings;
    settings.tempoSync = true;
    prepareWith (tremolo, settings);

    // Half a quarter note before the start is a cycle position of -0.5, which must wrap up to 0.5,
    // giving pi; a plain remainder would keep the sign and give -pi.
    tremolo.syncToHost (120.0, -0.5);
    EXPECT_NEAR (tremolo.getPhase(), tremoloPi, 1e-6);
}

TEST (TremoloDsp, aTempoOfZeroOrBelowCountsAs120Bpm)
{
    // Used as they are, these tempos would stop the oscillator or run it backwards; the fallback
    // to 120 gives a quarter note the rate of 2 Hz.
    for (double tempo : {0.0, -60.0})
    {
        TremoloDsp tremolo;
        TremoloSettings settings;
        settings.tempoSync = true;
        prepareWith (tremolo, settings);

        tremolo.syncToHost (tempo, 0.0);
        EXPECT_FLOAT_EQ (tremolo.getRate(), 2.0f) << tempo;
    }
}

TEST (TremoloDsp, turningSyncOffWithANewFrequencyKeepsTheSyncedRateUntilTheNextCall)
{
    TremoloDsp tremolo;
    TremoloSettings settings;
    settings.tempoSync = true;
    prepareWith (tremolo, settings);
    tremolo.syncToHost (120.0, 0.0);

    settings.tempoSync = false;
    settings.frequencyHz = 5.0f;
    // This call changes the sync state and the frequency together, and the rate stays at the
    // synced 2 Hz. The identical call below brings in the 5 Hz, so a caller has to send its
    // parameters repeatedly, not just on a change.
    apply (tremolo, settings);
    EXPECT_FLOAT_EQ (tremolo.getRate(), 2.0f);

    apply (tremolo, settings);
    EXPECT_FLOAT_EQ (tremolo.getRate(), 5.0f);

    // With sync off the host no longer moves the oscillator.
    tremolo.syncToHost (60.0, 3.0);
    // With sync on, a quarter note at 60 beats per minute would have given 1 Hz.
    EXPECT_FLOAT_EQ (tremolo.getRate(), 5.0f);
}

TEST (TremoloDsp, depthMapsLinearlyToZeroToTwoOrLogarithmicallyToAQuarterToFour)
{
    struct Case
    {
        bool logarithmic;
        float depthPercent;
        double lowest, highest;
    };

    // The linear gain spans 1 - depth to 1 + depth. The logarithmic one spans 4^-depth to 4^depth:
    // a depth of 50 % gives 4^0.5 = 2 at the top and 0.5 at the bottom, and 0 % gives a constant
    // 1.
    const Case cases[] = {
        {false, 100.0f, 0.0, 2.0}, {false, 50.0f, 0.5, 1.5}, {true, 100.0f, 0.25, 4.0},
        {true, 50.0f, 0.5, 2.0},   {true, 0.0f, 1.0, 1.0},
    };

    for (const auto& c : cases)
    {
        TremoloDsp tremolo;
        TremoloSettings settings;
        settings.logarithmic = c.logarithmic;
        settings.depthPercent = c.depthPercent;
        prepareWith (tremolo, settings, 1);

        // One second holds a full cycle of the default 1 Hz, with the peak on sample 12000 and the
        // trough on sample 36000, so both extremes are really reached.
        const auto curves = gainCurves (tremolo, 1, (int) tremoloSampleRate);
        const auto range =
            juce::FloatVectorOperations::findMinAndMax (curves.getReadPointer (0), (int) tremoloSampleRate);
        SCOPED_TRACE (std::string (c.logarithmic ? "log " : "linear ") + std::to_string (c.depthPercent));
        EXPECT_NEAR (range.getStart(), c.lowest, 1e-4);
        EXPECT_NEAR (range.getEnd(), c.highest, 1e-3);
    }
}

TEST (TremoloDsp, aSpreadOf180DegreesPutsTheSecondChannelHalfACycleLater)
{
    TremoloDsp tremolo;
    TremoloSettings settings;
    settings.frequencyHz = 3.0f;
    settings.offsetDegrees = 90.0f;
    settings.spreadDegrees = 180.0f;
    prepareWith (tremolo, settings);

    // 32000 samples are two cycles at 3 Hz. The spread comes on top of the offset: channel 0
    // starts at 90 degrees, channel 1 at 270.
    const auto curves = gainCurves (tremolo, 2, 2 * (int) tremoloSampleRate / 3);
    EXPECT_LT (distanceFromSine (curves, 0, tremoloPi / 2.0, 3.0), 1e-4);
    EXPECT_LT (distanceFromSine (curves, 1, tremoloPi / 2.0 + tremoloPi, 3.0), 1e-4);
}

TEST (TremoloDsp, theSquareIsHardWithoutSmoothingAndRoundedWithIt)
{
    // Counts the samples lying clearly between the levels 0 and 2 over 0.2 s, which is two cycles
    // at 10 Hz.
    auto countValuesBetweenTheLevels = [] (float smoothingMs, int shape)
    {
        TremoloDsp tremolo;
        TremoloSettings settings;
        settings.shape = shape;
        settings.frequencyHz = 10.0f;
        settings.smoothingMs = smoothingMs;
        prepareWith (tremolo, settings, 1);

        const auto curves = gainCurves (tremolo, 1, (int) tremoloSampleRate / 5);
        int between = 0;

        for (int k = 0; k < curves.getNumSamples(); ++k)
        {
            const float gain = curves.getSample (0, k);

            if (shape == TremoloDsp::square && smoothingMs == 0.0f)
            {
                EXPECT_TRUE (gain == 0.0f || gain == 2.0f) << k << ": " << gain;
            }

            // The margin of 0.01 lets the slow tail of a smoothed edge count as settled. With 2
            // ms, a time constant of 96 samples, an edge from level to level needs about 96 x ln
            // (200) = 509 samples to get that close, well above the 100 asked for below.
            between += gain > 0.01f && gain < 1.99f ? 1 : 0;
        }

        return between;
    };

    EXPECT_EQ (countValuesBetweenTheLevels (0.0f, TremoloDsp::square), 0);
    EXPECT_GT (countValuesBetweenTheLevels (2.0f, TremoloDsp::square), 100);
}

TEST (TremoloDsp, theSineIsNeverSmoothed)
{
    TremoloDsp tremolo;
    TremoloSettings settings;
    settings.frequencyHz = 10.0f;
    // Were this smoothing applied, its 50 ms time constant would shrink a 10 Hz sine to about 0.3
    // of its depth, far outside the tolerance.
    settings.smoothingMs = 50.0f;
    prepareWith (tremolo, settings, 1);

    EXPECT_LT (distanceFromSine (gainCurves (tremolo, 1, (int) tremoloSampleRate / 5), 0, 0.0, 10.0), 1e-4);
}

TEST (TremoloDsp, theSawsRiseAndFallOncePerCycle)
{
    for (int shape : {TremoloDsp::sawUp, TremoloDsp::sawDown})
    {
        TremoloDsp tremolo;
        TremoloSettings settings;
        settings.shape = shape;
        settings.frequencyHz = 10.0f;
        prepareWith (tremolo, settings, 1);

        // The curve is exactly one cycle, 4800 samples, so k divided by its length is the position
        // within the cycle and the jump at the end is not reached. At k = 1200 the rising saw
        // stands at 0.5 and the falling one at 1.5.
        const auto curves = gainCurves (tremolo, 1, (int) tremoloSampleRate / 10);

        for (int k = 0; k < curves.getNumSamples(); ++k)
        {
            const double fraction = (double) k / curves.getNumSamples();
            const double expected = shape == TremoloDsp::sawUp ? 2.0 * fraction : 2.0 - 2.0 * fraction;
            ASSERT_NEAR (curves.getSample (0, k), expected, 1e-4) << "shape " << shape << " at " << k;
        }
    }
}

TEST (TremoloDsp, aShapeChangeClearsTheSmoothing)
{
    const float smoothingMs = 10.0f;
    // The one-pole coefficient for a time constant of 10 ms, or 480 samples: exp (-1 / 480), about
    // 0.9979.
    const double coefficient = std::exp (-1.0 / ((double) smoothingMs / 1000.0 * tremoloSampleRate));

    TremoloDsp tremolo;
    TremoloSettings settings;
    settings.shape = TremoloDsp::square;
    settings.frequencyHz = 1.0f;
    settings.smoothingMs = smoothingMs;
    prepareWith (tremolo, settings, 1);

    // A quarter second of the square: the smoothing has settled on +1.
    gainCurves (tremolo, 1, (int) tremoloSampleRate / 4);

    settings.shape = TremoloDsp::sawUp;
    apply (tremolo, settings);
    // A single sample is enough, and later ones would blur the difference as the filter moves on.
    // There was no reset, so the phase goes on from the 12000 samples already run, a quarter cycle
    // at 1 Hz.
    const auto curves = gainCurves (tremolo, 1, 1);

    // From a cleared state the first value is (1 - c) x saw; a kept state would add c x 1.
    const double phase = 2.0 * tremoloPi * 0.25;
    const double saw = phase / tremoloPi - 1.0;
    // The saw is 0.5 - 1 = -0.5 here, so the cleared state gives about 0.99896, while a state kept
    // from the square would give about 1.9969.
    EXPECT_NEAR (curves.getSample (0, 0), 1.0 + (1.0 - coefficient) * saw, 1e-5);
}

TEST (TremoloDsp, settingsGlideOverFiftyMilliseconds)
{
    TremoloDsp tremolo;
    TremoloSettings settings;
    settings.depthPercent = 0.0f;
    settings.frequencyHz = 0.001f; // an almost constant phase: the curve shows depth and offset
    prepareWith (tremolo, settings, 1);

    settings.depthPercent = 100.0f;
    settings.offsetDegrees = 90.0f;
    // Without a reset after it, this call starts the glides instead of jumping to the new values.
    apply (tremolo, settings);

    // Offset and depth both ramp: 1 + depth (k) x sin (offset (k)), each linear over 2400 samples.
    const auto curves = gainCurves (tremolo, 1, 3000);
    const int steps = (int) (0.05 * tremoloSampleRate);

    // The picks are the first step, a quarter, half and the end of the ramp, and a point past it
    // where progress is held at 1. The first sample already has one step, hence k + 1: at k = 1199
    // progress is 0.5 and the gain 1 + 0.5 x sin (pi / 4) = 1.354.
    for (int k : {0, 599, 1199, 2399, 2999})
    {
        const double progress = std::min (1.0, (k + 1.0) / steps);
        const double expected = 1.0 + progress * std::sin (progress * tremoloPi / 2.0);
        EXPECT_NEAR (curves.getSample (0, k), expected, 1e-3) << k;
    }
}

TEST (TremoloDsp, processBeforePrepareLeavesTheBlockAlone)
{
    TremoloDsp tremolo;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // A lone non-zero sample also reveals a block that was cleared, which silence could not.
    buffer.setSample (0, 3, 0.5f);
    juce::dsp::AudioBlock<float> block (buffer);
    tremolo.process (block);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
}

TEST (TremoloDsp, longBlocksRunInPiecesAndChannelsBeyondThePreparedOnesPassUnchanged)
{
    TremoloDsp tremolo;
    TremoloSettings settings;
    settings.frequencyHz = 7.0f;
    prepareWith (tremolo, settings, 1);

    juce::AudioBuffer<float> buffer (2, 5 * tremoloBlockSize + 17);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, buffer.getNumSamples());

    juce::dsp::AudioBlock<float> block (buffer);
    // The 2577 samples go in with one call, unlike in gainCurves, so the splitting into
    // prepared-size pieces has to happen inside process.
    tremolo.process (block);

    EXPECT_LT (distanceFromSine (buffer, 0, 0.0, 7.0), 1e-4);
    const auto range =
        juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (1), buffer.getNumSamples());
    // The comparison is exact because the second channel must not be touched, not even multiplied
    // by a gain near 1.
    EXPECT_EQ (range, juce::Range<float> (1.0f, 1.0f));
}

TEST (TremoloDsp, tenSecondsOfChangingSettingsStayFiniteAndAllocateNothing)
{
    constexpr int numSamples = 10 * (int) tremoloSampleRate;
    TremoloDsp tremolo;
    prepareWith (tremolo, TremoloSettings{});

    juce::AudioBuffer<float> block (2, tremoloBlockSize);
    int samplesNotFinite = 0;
    double position = 0.0;

    // Created after the tremolo is prepared and the buffer allocated, so that their allocations
    // come before its lifetime.
    tovi::test::RealtimeGuard guard;

    for (int start = 0, index = 0; start < numSamples; start += tremoloBlockSize, ++index)
    {
        // Every tenth of a second a new shape, mapping, sync state and set of glides.
        if (index % 10 == 0)
        {
            // The step runs from 0 to 93, and the settings below take it modulo different numbers,
            // so their combinations keep changing instead of moving in lockstep.
            const int step = index / 10;
            TremoloSettings settings;
            settings.shape = step % 5;
            settings.depthPercent = step % 2 == 0 ? 100.0f : 30.0f;
            settings.frequencyHz = 0.1f + (float) (step % 7) * 3.0f;
            settings.offsetDegrees = (float) (step % 4) * 90.0f;
            settings.spreadDegrees = (float) (step % 3) * 180.0f;
            settings.logarithmic = step % 3 == 0;
            settings.tempoSync = step % 4 < 2;
            settings.note = (TempoSyncTime::Value) (step % TempoSyncTime::numValues);
            settings.smoothingMs = (float) (step % 6) * 20.0f;
            // The host position arrives before the new settings, so this call still acts under the
            // sync state of the previous step.
            tremolo.syncToHost (60.0 + step, position);
            apply (tremolo, settings);
        }

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, tremoloBlockSize);

        tremolo.process (juce::dsp::AudioBlock<float> (block));
        // Advances by two quarter notes per second whatever tempo is passed above, so host
        // position and tempo disagree and the synced phase has to cope with jumps.
        position += tremoloBlockSize / tremoloSampleRate * 2.0;

        // Counting keeps assertion messages, which would allocate, out of the guarded loop.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < tremoloBlockSize; ++k)
                samplesNotFinite += std::isfinite (block.getSample (c, k)) ? 0 : 1;
    }

    EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    EXPECT_EQ (samplesNotFinite, 0);
}

TEST (AmplitudeModulation, preparesItsTremoloForTheKernelAndNeedsNoCompensation)
{
    VantLib::AmplitudeModulation modulation;
    EXPECT_FALSE (modulation.needsCompensationDelay());

    modulation.prepare (tremoloBlockSize, 2, 1234, tremoloSampleRate);
    TremoloSettings settings;
    settings.frequencyHz = 4.0f;
    apply (modulation.getTremolo(), settings);
    // As in prepareWith, the reset after the settings ends their glides, so the curve starts at 4
    // Hz and full depth from phase 0.
    modulation.reset();

    juce::AudioBuffer<float> buffer (2, 2000);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, buffer.getNumSamples());

    modulation.process (juce::dsp::AudioBlock<float> (buffer));
    // The 2000 samples exceed the prepared 512 and went through in one call; with no spread both
    // channels must follow the same sine.
    EXPECT_LT (distanceFromSine (buffer, 0, 0.0, 4.0), 1e-4);
    EXPECT_LT (distanceFromSine (buffer, 1, 0.0, 4.0), 1e-4);
}
