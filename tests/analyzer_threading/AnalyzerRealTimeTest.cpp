// The audio thread's part of the analysers, and the analysis loop, under the real-time guard.

#include "analyzer/AnalyzerTestSupport.h"
#include "analyzer/AudioLevelAnalyzer.h"
#include "analyzer/SpectrumAnalyzerThread.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using tovi::test::RecyclingReceiver;
using VantLib::SpectrumAnalyzerThread;

namespace
{
constexpr double sampleRate = 48000.0;

/** Latches for two threads. */
struct Signal
{
    void set()
    {
        const std::lock_guard<std::mutex> sl (mutex);
        // Set under the mutex, so a waiter cannot test the flag, miss this change and then sleep
        // through the notification.
        done = true;
        condition.notify_all();
    }

    bool waitFor (int milliseconds)
    {
        std::unique_lock<std::mutex> sl (mutex);
        // The predicate makes a set() that came before the wait count, and ignores spurious
        // wake-ups. The result is false only when the time ran out with the flag still clear.
        return condition.wait_for (sl, std::chrono::milliseconds (milliseconds), [this] { return done; });
    }

    std::mutex mutex;
    std::condition_variable condition;
    // Not cleared again, so a Signal serves for one event.
    bool done = false;
};

/** The processor's analyser settings: the filter bank, unsmoothed, channels at their maximum,
    no peak search, a 48 dB range. */
std::vector<tovi::test::Setting> processorSettings()
{
    return {{"AnalzerMode", 2},
            {"Smoothing", 0.0},
            {"SmoothingAvg", 0.0},
            {"ChannelCombinerMode", 3},
            {"NumberOfPeakFrequenciesToDetect", 0},
            {"ShineTrough", 0.4},
            {"DisplayMinDb", -66.0},
            {"DisplayMaxDb", -18.0}};
}
} // namespace

TEST (AnalyzerRealTime, theAudioThreadsCallsNeitherAllocateNorWaitForTheLocksOthersHold)
{
    auto configuration = tovi::test::makeConfiguration ({});
    SpectrumAnalyzerThread thread (*configuration, 4, 131072);
    thread.setAnalysisSampleRate (sampleRate);
    // Unlike buildAnalyzer(), which the tests below use to drive the passes themselves, this also
    // starts the analysis thread.
    thread.updateAnalyzer();
    ASSERT_TRUE (thread.isThreadRunning());

    VantLib::AudioLevelAnalyzer inputLevels, outputLevels;
    const auto block = tovi::test::makeNoise (2, 512, 3, 0.5f);
    Signal locksHeld, audioDone, release;

    // Holds the three locks for as long as the audio thread is measured. If any of its calls
    // waited for one of them, audioDone would not be set in time.
    std::thread holder (
        [&]
        {
            const juce::ScopedLock threadLock (thread.getThreadLock());
            const juce::ScopedLock configurationLock (configuration->getLock());
            const juce::ScopedLock receiversLock (thread.getReceiversLock());
            locksHeld.set();
            // Longer than the two waits of 20 s on the test thread together, so the locks cannot
            // be let go early and hide a blocked audio thread.
            release.waitFor (60000);
        });

    ASSERT_TRUE (locksHeld.waitFor (20000));
    ::testing::AssertionResult realtimeSafe = ::testing::AssertionFailure()
                                              << "the audio thread did not finish";

    std::thread audio (
        [&]
        {
            // The first call of a level analyser works out its factors: warm up outside the guard.
            inputLevels.process (block, 2, sampleRate);
            outputLevels.process (block, 2, sampleRate);

            {
                tovi::test::RealtimeGuard guard;

                // 100 blocks of 512 are 51200 samples. They fit the FIFO of 131072 even if the
                // analysis thread takes nothing out while the locks are held.
                for (int b = 0; b < 100; ++b)
                {
                    thread.writeInput (VantLib::AudioSampleFIFO<float>::SourceBlock (block));
                    inputLevels.process (block, 2, sampleRate);
                    outputLevels.process (block, 2, sampleRate);
                }

                // The verdict is formed while the guard is paused, so that the work of making it
                // is not charged to the audio thread.
                const tovi::test::RealtimeGuard::ScopedPause pause;
                realtimeSafe = tovi::test::isRealtimeSafe (guard);
            }

            audioDone.set();
        });

    const bool finished = audioDone.waitFor (20000);
    // Released whether or not the audio thread finished. A thread stuck on a lock can then go on,
    // and both joins return instead of hanging the test.
    release.set();
    holder.join();
    audio.join();

    EXPECT_TRUE (finished) << "the audio thread waited for a lock another thread held";
    // Read after the join, so the write on the audio thread is complete. The value starts as a
    // failure and passes only if the guarded part was reached and judged.
    EXPECT_TRUE (realtimeSafe);
    thread.stopAnalysis();
}

TEST (AnalyzerRealTime, passesAfterWarmUpAllocateNothing)
{
    struct Case
    {
        const char* what;
        std::vector<tovi::test::Setting> settings;
    };

    const Case cases[] = {
        {"the FFT analyser at its defaults", {}},
        {"the filter bank as the processor sets it", processorSettings()},
        {"the filter bank with every curve, strips, peaks and gaps",
         {{"AnalzerMode", 2},
          {"HoldOn", true},
          {"ShowContour", true},
          {"RMSOn", true},
          {"ThreeDEffectID", 2},
          {"NumberOfPeakFrequenciesToDetect", 4},
          {"GapSize", 2},
          {"Smoothing", 0.2},
          {"SmoothingAvg", 0.3}}},
        {"the FFT analyser combining two channels, with hold, contour and peaks",
         {{"ChannelCombinerMode", 2}, {"HoldOn", true}, {"ShowContour", true}, {"ThreeDEffectID", 2}}},
    };

    for (const auto& c : cases)
    {
        auto configuration = tovi::test::makeConfiguration (c.settings);
        SpectrumAnalyzerThread thread (*configuration, 4, 131072);
        thread.setAnalysisSampleRate (sampleRate);
        thread.setDisplayTransformer ({1000, 250, std::log (20.0f), std::log (22050.0f)});
        // Declared after the thread and so destroyed before it, while the thread it refers to
        // still exists.
        RecyclingReceiver receiver (thread);
        ASSERT_TRUE (thread.buildAnalyzer()) << c.what;

        // Starts at -1, so a loop that did not get as far as reading the counter cannot pass as
        // one without heap calls.
        juce::int64 heapCalls = -1;

        std::thread loop (
            [&]
            {
                juce::Random random (11);
                // Allocated once, before the counter exists, and refilled in place by each pass.
                juce::AudioBuffer<float> block (2, 1920);

                // Writes 1920 samples, one full block at the default 40 ms, and analyses them at
                // once. The FIFO does not fill up, the block has no reason to grow, and one call
                // yields one result.
                const auto pass = [&]
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int k = 0; k < 1920; ++k)
                            block.setSample (ch, k, 0.5f * (2.0f * random.nextFloat() - 1.0f));

                    thread.writeInput (VantLib::AudioSampleFIFO<float>::SourceBlock (block));
                    thread.runPass();
                };

                // 20 passes are 38400 samples or 0.8 s, well past an analyser's warm-up of an
                // eighth of a second. Buffers that grow on first use should have their size by
                // then.
                for (int p = 0; p < 20; ++p)
                    pass();

                // The analysis thread may lock; it must not reach the heap.
                tovi::test::AllocationCounter counter;

                for (int p = 0; p < 200; ++p)
                    pass();

                heapCalls = counter.getTotal();
            });

        loop.join();
        EXPECT_EQ (heapCalls, 0) << c.what;
        // 20 uncounted passes and 200 counted ones. A lower number would mean that results were
        // dropped and the counted passes did less work than intended.
        EXPECT_EQ (receiver.results, 220) << c.what;
    }
}

TEST (AnalyzerRealTime, aThousandRebuildsBesideARunningAudioThreadRunClean)
{
    // 2^10 points and 5 ms, or 240 samples, keep a rebuild cheap enough to repeat a thousand
    // times.
    auto configuration = tovi::test::makeConfiguration ({{"FFTSizePowerOfTwo", 10}, {"TimeBufferInMS", 5.0}});
    SpectrumAnalyzerThread thread (*configuration, 4, 131072);
    thread.setAnalysisSampleRate (sampleRate);
    RecyclingReceiver receiver (thread);
    thread.updateAnalyzer();

    // Shared between the test thread and the audio thread without a lock, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};

    std::thread audio (
        [&]
        {
            VantLib::AudioLevelAnalyzer levels;
            const auto block = tovi::test::makeNoise (2, 256, 5, 0.5f);

            // Writes without a pause for the whole run, so the rebuilds meet writeInput() at
            // changing moments. It also keeps feeding the analysis while the test waits for
            // results at the end.
            while (! stop)
            {
                thread.writeInput (VantLib::AudioSampleFIFO<float>::SourceBlock (block));
                levels.process (block, 2, sampleRate);
                ++blocks;
                std::this_thread::yield();
            }
        });

    for (int rebuild = 0; rebuild < 1000; ++rebuild)
    {
        // True at 50, 150 and so on up to 950: ten switches between the FFT and the filter bank,
        // so a rebuild also has to replace one class by the other.
        if (rebuild % 100 == 50)
            configuration->setProperty ("AnalzerMode", configuration->getAnalyzerMode() == 1 ? 2 : 1);

        if (rebuild % 10 == 0)
        {
            // Takes the values 0, 10 and 20 in turn, so the ballistics are switched off and on
            // again between rebuilds.
            configuration->setProperty ("ReleaseSpeed", (double) (rebuild % 30));
            tovi::test::pumpMessagesFor (1);
        }

        thread.updateAnalyzer();
    }

    // Taken after the last rebuild, so results delivered during the loop cannot satisfy the wait
    // below.
    const int resultsBefore = receiver.results;
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return receiver.results > resultsBefore; }, 20000))
        << "results still come after the rebuilds";

    // The audio thread is joined before the analysis stops and before the objects it uses are
    // destroyed.
    stop = true;
    audio.join();
    thread.stopAnalysis();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_FALSE (thread.isThreadRunning());
}
