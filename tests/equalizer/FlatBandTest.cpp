/*
 * Checks that an equalizer band with no gain hands audio through unchanged, and that moving
 * between flat and lifted makes no click. The short tests process a buffer of noise in place and
 * compare it with the input. The long one plays a sine block by block through SineRun, changes the
 * gain on an audio thread under a real-time guard, and afterwards compares the recordings with a
 * reference filter. New settings reach a band's kernel over several blocks, so that test waits for
 * hasSettled before it measures.
 */
#include "EqualizerFixture.h"

#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

using namespace equalizer_test;
using tovi::test::RealtimeGuard;

namespace
{
constexpr double flatBandRate = 48000.0;
constexpr int blockSize = 64;

// Asks the kernel in use now, not the one being prepared, so the answer can lag behind a setter. A
// band without a kernel counts as not passing through.
bool passesThrough (Band& band)
{
    const auto* current = band.getKernelProcessor().getCurrentKernel();
    return current != nullptr && current->passesThrough();
}

// True only when no stage of a change is still under way: no kernel coming in, none pending, no
// transition counting down and no update put off. Checking fewer of these could report a settled
// band between two stages.
bool hasSettled (Band& band)
{
    auto& processor = band.getKernelProcessor();
    return processor.getNumIncomingKernels() == 0 && processor.getPendingKernel() == nullptr &&
           processor.getTransitionCountdown() == 0 && ! band.isUpdateDeferred();
}

/** A sine of the given frequency on every channel, block by block through the core. */
struct SineRun
{
    // Keeps a reference to the fixture, which therefore has to outlive the run, and takes the
    // buffer size from it.
    SineRun (EqualizerFixture& eqToRun, double frequencyToPlay, double amplitudeToPlay)
        : eq (eqToRun)
        , frequency (frequencyToPlay)
        , amplitude (amplitudeToPlay)
        , buffer (eqToRun.numChannels, eqToRun.blockSize)
    {
    }

    /** Runs the blocks and appends channel 0 of the input and the output; only the core's
        block runs under an armed real-time guard. */
    void runBlocks (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            {
                // Growing the input vector may allocate, which the guard would report. The pause
                // ends with this scope, so it does not cover the core's block.
                const RealtimeGuard::ScopedPause pause;

                // position carries on from call to call, which keeps the sine's phase continuous;
                // a restart at zero would put a step into the input itself.
                for (int i = 0; i < eq.blockSize; ++i, ++position)
                {
                    const auto x =
                        (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency *
                                                       (double) position / flatBandRate));
                    // The value was rounded to float first, so the record holds exactly what the
                    // core receives and can be compared bit for bit.
                    input.push_back (x);

                    for (int c = 0; c < eq.numChannels; ++c)
                        buffer.setSample (c, i, x);
                }
            }

            VantLib::AudioView block (buffer.getArrayOfWritePointers(), (size_t) eq.numChannels, 0,
                                      (size_t) eq.blockSize);
            // Works in place: afterwards the buffer holds the output, and it is filled anew for
            // the next block.
            eq.core.processBlock (eq.numChannels, block);

            const RealtimeGuard::ScopedPause pause;

            for (int i = 0; i < eq.blockSize; ++i)
                output.push_back (buffer.getSample (0, i));
        }
    }

    EqualizerFixture& eq;
    double frequency, amplitude;
    juce::AudioBuffer<float> buffer;
    // Counts samples since the run was made, so input, output and position agree in length after
    // each call.
    long position = 0;
    std::vector<double> input, output;
};

// Largest jump between neighbouring samples in the range from start up to, but not including, end.
// The start is raised to 1 because each sample is compared with the one before it; an end beyond
// the data is cut to its size.
double largestStep (const std::vector<double>& x, size_t start, size_t end)
{
    double worst = 0;

    for (size_t i = std::max<size_t> (start, 1); i < std::min (end, x.size()); ++i)
        worst = std::max (worst, std::abs (x[i] - x[i - 1]));

    return worst;
}
} // namespace

TEST (FlatBand, shelvesAndBellsAtZeroDecibelsLeaveAudioBitExactAndRunNoDesign)
{
    // A low shelf, a high shelf and both bell types.
    const struct
    {
        int type;
        double frequency;
    } cases[] = {{6, 70.0}, {7, 10000.0}, {8, 1000.0}, {10, 250.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + juce::String (c.type));
        EqualizerFixture eq (flatBandRate, blockSize);
        eq.setBand (0, c.type, c.frequency);
        const auto x = asFloat (noise (4096, c.type));
        juce::AudioBuffer<float> buffer (eq.numChannels, (int) x.size());

        for (int ch = 0; ch < eq.numChannels; ++ch)
            copyToChannel (buffer, ch, x);

        eq.process (buffer);

        EXPECT_TRUE (passesThrough (eq.band (0)));
        // A greatest difference of exactly zero is asked for, with no tolerance, because a filter
        // that merely computes a gain of one could still round.
        EXPECT_EQ (maxDifference (channelOf (buffer, 0), x), 0.0);
        EXPECT_EQ (maxDifference (channelOf (buffer, 1), x), 0.0);
    }
}

TEST (FlatBand, defaultLayoutIsIdleWhileABandWithGainStillFilters)
{
    EqualizerFixture eq (flatBandRate, blockSize);
    eq.setLayoutFive();
    const auto x = asFloat (noise (4096, 5));
    juce::AudioBuffer<float> buffer (eq.numChannels, (int) x.size());
    copyToChannel (buffer, 0, x);
    copyToChannel (buffer, 1, x);
    eq.process (buffer);

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (passesThrough (eq.band (i))) << "band " << i;

    EXPECT_EQ (maxDifference (channelOf (buffer, 0), x), 0.0);

    // The same layout with one bell lifted is no longer the identity.
    EqualizerFixture lifted (flatBandRate, blockSize);
    lifted.setLayoutFive();
    lifted.setBand (2, 10, 800.0, 0.5);
    // The first run overwrote the buffer, so both channels need the noise again.
    copyToChannel (buffer, 0, x);
    copyToChannel (buffer, 1, x);
    lifted.process (buffer);

    EXPECT_FALSE (passesThrough (lifted.band (2)));
    EXPECT_GT (maxDifference (channelOf (buffer, 0), x), 1.0e-3);
}

// Records one long run in three stretches: flat, lifted to 6 dB, flat again. The indices taken on
// the way mark where each stretch begins in the output, and the comparisons are made after the
// audio thread has finished.
TEST (FlatBand, flatToSixDecibelsAndBackIsContinuousExactAndRealtimeSafe)
{
    constexpr double frequency = 1000.0, q = 0.7, amplitude = 0.4;
    EqualizerFixture eq (flatBandRate, blockSize);
    eq.setBand (0, 10, frequency, 0.0, q);
    auto& band = eq.band (0);
    SineRun sine (eq, frequency, amplitude);
    sine.runBlocks (10);

    size_t liftStart = 0, liftEnd = 0, flatAgain = 0;

    // The setters run on the thread that runs the blocks, as host automation does.
    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;
            const auto settle = [&]
            {
                // The limit of 2000 blocks, 128000 samples or about 2.7 s of audio, keeps a band
                // that never settles from hanging the test.
                for (int i = 0; i < 2000 && ! hasSettled (band); ++i)
                {
                    sine.runBlocks (1);

                    if (band.isUpdateDeferred())
                    {
                        // Waiting for the update would itself count against the guard, so it is
                        // paused for the wait only.
                        const RealtimeGuard::ScopedPause pause;
                        ASSERT_TRUE (waitForUpdate (band));
                    }
                }

                // A failed ASSERT in a lambda leaves only the lambda, so the steps after settle
                // still run.
                ASSERT_TRUE (hasSettled (band));
            };

            liftStart = sine.output.size();
            band.setGain (6.0);
            settle();
            // 375 blocks of 64 are 24000 samples, half a second, in which the filter's memory of
            // the change can die away before the tail is compared.
            sine.runBlocks (375);
            liftEnd = sine.output.size();
            EXPECT_FALSE (passesThrough (band));

            band.setGain (0.0);
            settle();
            flatAgain = sine.output.size();
            sine.runBlocks (40);
            EXPECT_TRUE (passesThrough (band));
            // Checked last, so that it covers both setters and the blocks run outside the pauses.
            EXPECT_TRUE (guard.isClean()) << guard.describe();
        });

    {
        const RealtimeGuard::ScopedPause pause;

        // Settled at 6 dB the band is the cookbook bell; flat again it is the input, bit for bit.
        const auto reference = Biquad::peaking (frequency, 6.0, q, flatBandRate).filter (sine.input);
        // The reference was at 6 dB from the first sample, while the band started flat, so only
        // the last 4800 samples, 0.1 s, of the lifted stretch are comparable.
        EXPECT_LT (
            maxDifference (std::vector<double> (sine.output.begin(), sine.output.begin() + (long) liftEnd),
                           reference, liftEnd - 4800),
            1.0e-3);
        EXPECT_EQ (
            maxDifference (std::vector<double> (sine.output.begin() + (long) flatAgain, sine.output.end()),
                           std::vector<double> (sine.input.begin() + (long) flatAgain, sine.input.end())),
            0.0);

        // No step larger than the lifted sine's own, through both fades.
        const double ownStep = largestStep (reference, liftEnd - 4800, liftEnd);
        // Proves that the lift is real, as otherwise the next bound would mean little. 6 dB is a
        // factor of about 1.995, and so the step grows from about 0.052 to 0.104.
        EXPECT_GT (ownStep, 1.9 * largestStep (sine.input, 0, sine.input.size()));
        // Starts one sample early to include the jump into the first lifted block. The 1 percent
        // leaves room for rounding and small overshoot, but a click at either fade would exceed
        // it.
        EXPECT_LE (largestStep (sine.output, liftStart - 1, sine.output.size()), 1.01 * ownStep);
    }
}
