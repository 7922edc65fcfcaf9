/*
 * Checks how a band passes from one filter to the next while audio runs. Some changes make the
 * running kernel glide to new coefficients; others queue a new kernel, which warms up and then
 * cross-fades with the old one. The tests tell the two apart by the processor's current, pending
 * and incoming kernels, and judge the sound by comparing samples with a reference biquad or with
 * constant levels. The usual order is to process first so that a kernel is current, change the
 * band, wait for the update, and then process again.
 */
#include "EqualizerFixture.h"

#include "dsp_filters/SmoothedDesignInstances.h"
#include "equalizer/SmoothedFilterDesignUsingObjectPool.h"

#include <gtest/gtest.h>

#include <thread>

using namespace equalizer_test;

namespace
{
using BellDesignPool =
    Core::Filter::SmoothedFilterDesignUsingObjectPool<Dsp::RBJ::Design::PeakVant, 8, Dsp::DirectFormII>;
using KernelPool = Core::Filter::IIRKernel;

/** Runs the input through the core block by block and returns channel 0. */
std::vector<double> run (EqualizerFixture& eq, const std::vector<double>& x)
{
    juce::AudioBuffer<float> buffer (eq.numChannels, (int) x.size());

    for (int c = 0; c < eq.numChannels; ++c)
        copyToChannel (buffer, c, x);

    eq.process (buffer);
    return channelOf (buffer, 0);
}

/** y[n] + a1 y[n-1] + a2 y[n-2] - (b0 x[n] + b1 x[n-1] + b2 x[n-2]): zero where the filter runs
    these coefficients. */
double residual (const Biquad& f, const std::vector<double>& x, const std::vector<double>& y, size_t n)
{
    // Reads two samples back in both signals, so n must be at least 2. No knowledge of the
    // filter's inner state is needed, which lets a check start in the middle of a signal.
    return y[n] + f.a1 * y[n - 1] + f.a2 * y[n - 2] - (f.b0 * x[n] + f.b1 * x[n - 1] + f.b2 * x[n - 2]);
}
} // namespace

TEST (BandKernelExchange, frequencyChangeOfABellGlidesWithoutANewKernelAndArrivesAfter40ms)
{
    EqualizerFixture eq;
    eq.setBand (0, 10, 1000.0, 12.0, 0.7);
    run (eq, noise (48000, 1));
    auto& band = eq.band (0);
    auto& processor = band.getKernelProcessor();
    // Pending deletions must be finished before the pool counts are taken as a baseline, or a late
    // one could change them and look like an effect of the frequency change.
    ASSERT_TRUE (waitForDeletions (band));

    const auto* kernel = processor.getCurrentKernel();
    const int kernelsStored = KernelPool::getPool().getNumStored();
    const int designsStored = BellDesignPool::getPool().getNumStored();

    band.setFrequency (2000.0);

    EXPECT_EQ (processor.getNumIncomingKernels(), 0);
    const auto x = asFloat (noise (4096, 2));
    const auto y = run (eq, x);

    EXPECT_EQ (processor.getCurrentKernel(), kernel);
    EXPECT_EQ (processor.getPendingKernel(), nullptr);
    EXPECT_EQ (KernelPool::getPool().getNumStored(), kernelsStored);
    EXPECT_EQ (BellDesignPool::getPool().getNumStored(), designsStored);

    // Half way through the glide the filter is neither the old nor the new one; from 1920
    // samples on it is exactly the new one.
    const auto target = Biquad::peaking (2000.0, 12.0, 0.7, 48000.0);
    EXPECT_GT (std::abs (residual (target, x, y, 960)), 1e-3);

    // The glide takes 40 ms, 1920 samples at 48 kHz. The residual at n spans n - 2 to n, so 1922
    // is the first index whose three samples all come from the settled filter.
    for (size_t n = 1922; n < x.size(); ++n)
        ASSERT_NEAR (residual (target, x, y, n), 0.0, 2e-6) << n;
}

// A constant input makes the filters' DC gains directly visible: the old level is about 0.995 and
// the new one 0.25. The old output must hold through the warm-up, with no trace of the new kernel.
TEST (BandKernelExchange, typeChangeKeepsTheOldOutputThroughTheWarmUpThenCrossFadesLinearly)
{
    for (const int blockSize : {512, 1000, 64})
    {
        SCOPED_TRACE ("block " + juce::String (blockSize));
        EqualizerFixture eq (48000.0, blockSize);

        // Low shelf +12 dB: DC gain 10^(12/20); high shelf: DC gain 1.
        eq.setBand (0, 6, 1000.0, 12.0, 0.7);
        run (eq, std::vector<double> (48000, 0.25));

        // Set on the audio thread: the new kernel is queued by the core's "ThreadStarter".
        eq.band (0).setType (7);
        ASSERT_TRUE (waitForUpdate (eq.band (0)));
        // The warm-up of 3840 samples is rounded up to whole blocks: 8 * 512 = 4096, 4 * 1000 =
        // 4000 and 60 * 64 = 3840. The three block sizes thus give three different fade starts.
        const int warmUpBlocks = (3840 + blockSize - 1) / blockSize;
        const int fadeStart = warmUpBlocks * blockSize, fade = 5760;
        const auto y = run (eq, std::vector<double> ((size_t) (fadeStart + fade + 2000), 0.25));

        const double oldLevel = 0.25 * std::pow (10.0, 12.0 / 20.0), newLevel = 0.25;

        for (int n = 0; n < fadeStart; ++n)
            ASSERT_NEAR (y[(size_t) n], oldLevel, 2e-6) << n;

        for (int m = 0; m < fade; ++m)
        {
            // The weight starts at 0, so the first fade sample still has the old level; 1 is
            // reached on the first sample after the fade.
            const double rising = (double) m / fade;
            ASSERT_NEAR (y[(size_t) (fadeStart + m)], newLevel * rising + oldLevel * (1.0 - rising), 2e-6)
                << m;
        }

        for (size_t n = (size_t) (fadeStart + fade); n < y.size(); ++n)
            ASSERT_NEAR (y[n], newLevel, 2e-6) << n;
    }
}

// The order up to which a frequency change glides depends on the type: 2 for type 16, 6 for type
// 20 and 8 for type 14, each tested at the limit and one above. Type 17 still glides at 25. Where
// the band cannot glide, exactly one new kernel is queued.
TEST (BandKernelExchange, frequencyOnlyChangeGlidesUpToEachTypesOrderLimitAndRebuildsAbove)
{
    const struct
    {
        int type, order;
        bool glides;
    } cases[] = {{16, 2, true},  {20, 6, true},  {14, 8, true},  {17, 25, true}, {16, 3, false},
                 {20, 7, false}, {14, 9, false}, {55, 9, false}, {64, 9, false}, {14, 25, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + juce::String (c.type) + " order " + juce::String (c.order));
        EqualizerFixture eq;
        auto& band = eq.band (0);
        band.setType (c.type);
        band.setOrder (c.order);
        band.setFrequency (1000.0);
        // Makes the first kernel current, so that the frequency change below meets a running
        // filter instead of adding to the initial setup.
        eq.processSilence (1);
        ASSERT_NE (band.getKernelProcessor().getCurrentKernel(), nullptr);

        band.setFrequency (1500.0);
        ASSERT_TRUE (waitForUpdate (band));
        EXPECT_EQ (band.getKernelProcessor().getNumIncomingKernels(), c.glides ? 0 : 1);
    }
}

TEST (BandKernelExchange, orderChangeRebuildsAndAnUnchangedRecordQueuesNothing)
{
    EqualizerFixture eq;
    auto& band = eq.band (0);
    band.setType (14);
    band.setOrder (4);
    eq.processSilence (1);

    band.setFrequency (band.getParameters().frequency);
    band.setOrder (4);
    // Waiting matters even though nothing is expected: a kernel queued late would otherwise escape
    // the count below.
    ASSERT_TRUE (waitForUpdate (band));
    EXPECT_EQ (band.getKernelProcessor().getNumIncomingKernels(), 0);

    band.setOrder (6);
    ASSERT_TRUE (waitForUpdate (band));
    EXPECT_EQ (band.getKernelProcessor().getNumIncomingKernels(), 1);
}

TEST (BandKernelExchange, threeRebuildsInOneBlockLeaveOnlyTheThirdPending)
{
    EqualizerFixture eq;
    auto& band = eq.band (0);
    eq.setBand (0, 10, 1000.0, 6.0);
    eq.processSilence (1);

    // On the message thread each setter queues its kernel at once.
    band.setType (6);
    band.setType (7);
    band.setType (8);

    auto& processor = band.getKernelProcessor();
    ASSERT_EQ (processor.getNumIncomingKernels(), 3);
    // One block takes in all three queued kernels and keeps the last as pending. Type 10 remains
    // current because the warm-up is longer than this block.
    eq.processSilence (1);

    ASSERT_NE (processor.getPendingKernel(), nullptr);
    EXPECT_EQ (processor.getPendingKernel()->getDesign()->equalizerType, 8);
    EXPECT_EQ (processor.getCurrentKernel()->getDesign()->equalizerType, 10);
    EXPECT_EQ (processor.getNumIncomingKernels(), 0);
}

TEST (BandKernelExchange, glideDuringAWarmUpReachesTheNewKernel)
{
    EqualizerFixture eq;
    eq.setBand (0, 6, 1000.0, 12.0, 0.7);
    eq.processSilence (1);

    // A new type, then a new gain while its kernel waits: the new kernel must end at the gain.
    eq.band (0).setType (10);
    ASSERT_TRUE (waitForUpdate (eq.band (0)));
    ASSERT_EQ (eq.band (0).getKernelProcessor().getNumIncomingKernels(), 1);
    eq.band (0).setGain (-6.0);
    // One second of silence outlasts warm-up, fade and glide, so the noise that follows meets the
    // new kernel alone, already at -6 dB.
    run (eq, std::vector<double> (48000, 0.0));

    const auto x = asFloat (noise (4096, 3));
    const auto y = run (eq, x);
    const auto target = Biquad::peaking (1000.0, -6.0, 0.7, 48000.0);

    for (size_t n = 2; n < x.size(); ++n)
        ASSERT_NEAR (residual (target, x, y, n), 0.0, 2e-6) << n;
}
