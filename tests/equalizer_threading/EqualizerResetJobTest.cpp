/*
 * Checks that an equaliser layout reset, queued as a job, runs inside an audio block without
 * breaking realtime rules, and that the host hears of the new values later, on the message thread.
 * The first test warms the pools with several resets, runs one guarded block, then pumps messages
 * and compares what the listener recorded with the parameters' own values. The listener joins
 * after the warm-up and its records are read only after the pumping. The second test writes host
 * values directly on an audio thread, with the host's lock handling kept out of the guard's count.
 */
#include "equalizer/EQResetJob.h"
#include "equalizer/EqualizerAudioProcessorParameter.h"
#include "equalizer/EqualizerFixture.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>

using namespace equalizer_test;
using tovi::test::isRealtimeSafe;
using tovi::test::RealtimeGuard;
using VantLib::Equalizer::EQResetJob;

namespace
{
/** A product on the processor base with an equaliser of eight bands after its three parameters;
    the equaliser runs in every piece, so the jobs run on its audio thread. */
class EqualizerProcessor : public tovi::test::TestProcessor
{
public:
    EqualizerProcessor()
    {
        core.resetToDefaultBands (true, 5);
        // Added after the base's three parameters, the bands' 8 * 16 parameters take the host
        // indices 3 to 130.
        core.createParameters (false, "eq");
    }

    void prepareEngine (int samplesPerBlock, double sampleRate) override
    {
        TestProcessor::prepareEngine (samplesPerBlock, sampleRate);
        core.prepare (samplesPerBlock, 2, sampleRate);
    }

    void processSubBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        TestProcessor::processSubBlock (buffer, midi);
        core.processBlock (2, VantLib::AudioView (buffer));
    }

    struct Owner : public Core::Owner
    {
        explicit Owner (juce::AudioProcessor& p)
            : processor (p)
        {
        }

        const juce::CriticalSection& getCallbackLock() const override { return processor.getCallbackLock(); }
        int getOversamplingFactor() const override { return 1; }
        juce::AudioProcessor* getAudioProcessor() override { return &processor; }

        juce::AudioProcessor& processor;
    };

    Owner owner{*this};
    // Declared after owner, which its constructor is handed. The parameter count is read before
    // the constructor body adds the bands' parameters, so it is 3.
    Core core{owner, 8, getParameters().size(), nullptr};
};

/** The host: records every value the processor reports, into room made beforehand. */
struct HostListener : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // The slot is filled before the count is raised, so a reader that sees n finds n entries,
        // up to 512. Calls beyond that are still counted but not stored.
        const int n = count.load();

        if (n < (int) indices.size())
        {
            indices[(size_t) n] = index;
            values[(size_t) n] = value;
        }

        count = n + 1;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::array<int, 512> indices{};
    std::array<float, 512> values{};
    std::atomic<int> count{0};
};

/** Runs blocks on an audio thread until the job queue is empty and every band has realised what
    the job set (on the message thread the bands would realise it in the block, from pools that the
    workers refill in their own time). */
void runUntilSettled (EqualizerProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < 4; ++i)
    {
        onAnAudioThread ([&] { processor.runBlock (buffer); });

        // A fatal assertion here returns from this helper only; the calling test carries on.
        for (int b = 0; b < 8; ++b)
            ASSERT_TRUE (waitForUpdate (processor.core.getBand (b)));
    }
}

double frequencyControl (double hertz)
{
    // Maps 10 Hz to 0 and 48000 Hz to 1 on a logarithmic scale. Their geometric mean, 692.82 Hz,
    // gives log (69.282) / log (4800) = 0.5.
    return std::log (hertz / 10.0) / std::log (4800.0);
}
} // namespace

TEST (EqualizerResetJob, aQueuedResetRunsRealtimeSafeOnceWarmAndLeavesTheHostWithTheNewLayout)
{
    EqualizerProcessor processor;
    processor.prepareLikeHost (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    runUntilSettled (processor, buffer);

    // Warm-up: the pools of jobs, designs and kernels fill.
    for (const int layout : {4, 6, 5, 4, 6, 4})
    {
        processor.queueJob (new EQResetJob (layout, processor.core));
        runUntilSettled (processor, buffer);
    }

    HostListener host;
    processor.addListener (&host);
    // The warm-up ended on layout 4, so this job has to change the layout.
    processor.queueJob (new EQResetJob (6, processor.core));

    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;
            processor.runBlock (buffer);

            // The expectation macros may allocate or lock, which the guard would otherwise count
            // against the block.
            const RealtimeGuard::ScopedPause pause;
            EXPECT_TRUE (isRealtimeSafe (guard));
            EXPECT_EQ (processor.core.getParameter (5, 0)->getValue(), 7.0f / 200.0f)
                << "the job ran in this block";
            EXPECT_EQ (host.count.load(), 0) << "the host hears of it on the message thread";
        });

    runUntilSettled (processor, buffer);
    // The notices are deferred, so without this pumping the count could still be zero below.
    ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (Core::deferredMessageIntervalMs));
    // Declared later than the processor, the listener is destroyed first, so it must be detached
    // while both exist.
    processor.removeListener (&host);

    // Layout 6, with the bands' own Q where the table gives none.
    const struct
    {
        int type;
        double frequency;
    } layoutSix[] = {{6, 70.0},
                     {10, 200.0},
                     {10, 600.0},
                     {10, 1700.0},
                     {10, 4500.0},
                     {7, 10000.0},
                     {0, 692.8203230275511},
                     {0, 692.8203230275511}};

    // Eight bands report 16 fields each. The check is fatal because the loop reads that many
    // entries.
    ASSERT_EQ (host.count.load(), 128);

    for (int i = 0; i < 128; ++i)
    {
        // For i = 81 this gives band 5, field 1 and host index 84, with an expected value of log
        // (1000) / log (4800), about 0.815.
        const int band = i / 16, field = i % 16;
        EXPECT_EQ (host.indices[(size_t) i], 3 + i);
        EXPECT_EQ (host.values[(size_t) i], processor.core.getParameter (band, field)->getValue()) << i;

        // Q is spread over 0 to 1 by its base-2 logarithm from -4 to 4, so 0.7 gives (-0.515 + 4)
        // / 8, about 0.436.
        const double expected[] = {layoutSix[band].type / 200.0, frequencyControl (layoutSix[band].frequency),
                                   (std::log2 ((double) 0.7f) + 4.0) / 8.0};

        // The other 13 fields are compared only with the parameter's current value.
        if (field < 3)
        {
            EXPECT_NEAR (host.values[(size_t) i], expected[field], 1.0e-6)
                << "band " << band << " field " << field;
        }
    }

    const auto p = processor.core.getBand (5).getParameters();
    EXPECT_EQ (p.type, 7);
    // Near 0.815 floats lie about 6e-8 apart, and one such step moves the frequency by about 0.005
    // Hz, so an exact match cannot be expected.
    EXPECT_NEAR (p.frequency, 10000.0, 0.01) << "through its host value, a float";
}

TEST (EqualizerResetJob, glideOnlyHostValuesOnTheAudioThreadNeitherAllocateNorBlock)
{
    EqualizerFixture eq;
    eq.core.resetToDefaultBands (true, 5);
    eq.core.createParameters (false, "eq");
    eq.processSilence (2);

    juce::AudioBuffer<float> buffer (2, eq.blockSize);

    onAnAudioThread (
        [&]
        {
            RealtimeGuard guard;

            for (int i = 0; i < 200; ++i)
            {
                {
                    // The inner braces end this pause once the lock is taken, so the value changes
                    // and the block below are measured.
                    const RealtimeGuard::ScopedPause hostSide;
                    eq.owner.callbackLock.enter();
                }

                for (int b = 0; b < 5; ++b)
                {
                    // At i = 1, band 0 gets 0.301, 0.51 and 0.46 for fields 1, 3 and 2. Field 0,
                    // the type, is not written in this loop.
                    eq.core.getParameter (b, 1)->setValue (0.3f + 0.001f * (float) ((i + b) % 100));
                    eq.core.getParameter (b, 3)->setValue (0.5f + 0.01f * (float) (i % 7));
                    eq.core.getParameter (b, 2)->setValue (0.45f + 0.01f * (float) (i % 5));
                    eq.core.getParameter (b, 14)->setValue (0.0f);
                }

                buffer.clear();
                eq.core.processBlock (2, VantLib::AudioView (buffer));

                // Lasts to the end of the iteration, so it covers just the release of the lock.
                const RealtimeGuard::ScopedPause hostSide;
                eq.owner.callbackLock.exit();
            }

            const RealtimeGuard::ScopedPause pause;
            EXPECT_TRUE (isRealtimeSafe (guard));
        });
}
