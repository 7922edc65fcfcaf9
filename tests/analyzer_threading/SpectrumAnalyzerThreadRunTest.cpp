// The running "Spectrometer" thread: results reach the receivers, settings changes rebuild or
// update in place through the message thread, freezing, stopping and the no-input notice.

#include "analyzer/AnalyzerTestSupport.h"
#include "analyzer/SpectrumAnalyzerThread.h"
#include "support/MessageLoop.h"
#include "support/StopGate.h"

#include <gtest/gtest.h>

#include <thread>

using VantLib::SpectrumAnalyzerThread;
using Output = SpectrumAnalyzerThread::Output;

namespace
{
// The target block size checked in these tests is the rate divided by 25, so 48000 Hz gives the
// 1920 samples that feed() writes per block by default.
constexpr double threadRunSampleRate = 48000.0;

/** Counts results (taken off its queue and handed back, unless told to keep them) and tells
    the notices of stopped input, when the thread has seen no input, apart. */
class Receiver : public VantLib::SpectrumReciever
{
public:
    Receiver (SpectrumAnalyzerThread& t, bool takeResults)
        : thread (t)
        , takes (takeResults)
    {
        // Registration lasts exactly as long as the object. Tests declare the receiver after the
        // fixture, so it is removed before the thread it refers to is destroyed.
        thread.addReceiver (*this);
    }

    ~Receiver() override { thread.removeReceiver (*this); }

    void spectrumReady() override
    {
        // Counts each notice, whether or not a result is waiting, so a notice sent by a stop shows
        // up here too.
        ++calls;

        if (! thread.isInputSeen())
            ++inputStoppedNotices;

        Output* output = nullptr;

        // Drains whatever is queued, since one notice may cover several results. With takes false
        // the results stay queued for a test to count.
        while (takes && outputQueue.pop (output))
        {
            ++results;
            thread.recycleOutput (output);
        }
    }

    SpectrumAnalyzerThread& thread;
    const bool takes;
    std::atomic<int> calls{0}, results{0}, inputStoppedNotices{0};
};

struct Fixture
{
    // The thread is built on a reference to the configuration, so the configuration must be
    // declared first: it is then constructed before the thread and destroyed after it. No analysis
    // is started here; tests call updateAnalyzer() once their receivers and hooks are in place.
    explicit Fixture (const std::vector<tovi::test::Setting>& settings = {})
        : configuration (tovi::test::makeConfiguration (settings))
        , thread (*configuration, 4, 131072)
    {
        thread.setAnalysisSampleRate (threadRunSampleRate);
    }

    // Also runs when a failed ASSERT leaves the test early, so the analysis is stopped before the
    // members go.
    ~Fixture() { thread.stopAnalysis(); }

    /** Blocks written from a thread of their own, as the audio thread does. */
    void feed (int numBlocks, int blockSize = 1920)
    {
        std::thread audio (
            [this, numBlocks, blockSize]
            {
                const auto block = tovi::test::makeNoise (2, blockSize, 7, 0.5f);

                for (int b = 0; b < numBlocks; ++b)
                    thread.writeInput (VantLib::AudioSampleFIFO<float>::SourceBlock (block));
            });

        // After the join the writing is over, so tests may treat the input as ended from here on.
        audio.join();
    }

    VantLib::SpectrumAnalyzerAbstract* analyzer()
    {
        // The lock covers only the reading of the pointer. The analyser itself has its own lock,
        // and the pointer must not be followed after a rebuild has replaced it.
        const juce::ScopedLock sl (thread.getThreadLock());
        return thread.getAnalyzer();
    }

    std::unique_ptr<VantLib::SpectrumAnalyzerConfiguration> configuration;
    SpectrumAnalyzerThread thread;
};
} // namespace

TEST (SpectrumAnalyzerThreadRun, theSpectrometerHandsItsResultsToTheReceivers)
{
    Fixture f;
    Receiver receiver (f.thread, true);
    f.thread.updateAnalyzer();

    ASSERT_TRUE (f.thread.isThreadRunning());
    EXPECT_EQ (f.thread.getThreadName(), juce::String ("Spectrometer"));

    // Ten blocks are 19200 samples, 0.4 s of input at 48 kHz, and none of them may be counted as
    // lost.
    f.feed (10);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return receiver.results >= 5; }, 20000));
    EXPECT_EQ (f.thread.getLostBlockCount(), 0);
}

TEST (SpectrumAnalyzerThreadRun, stoppingEmptiesTheQueuesAndTellsTheReceivers)
{
    Fixture f;
    // This receiver leaves its results in the queue, so that the stop has something to empty.
    Receiver receiver (f.thread, false);
    f.thread.updateAnalyzer();
    f.feed (4);

    ASSERT_TRUE (
        tovi::test::pumpMessagesUntil ([&] { return receiver.outputQueue.getNumReady() == 2; }, 20000));
    // Taken before the stop, so that the stop's own notice can be told from those for results. The
    // check allows more than one further call.
    const int callsBefore = receiver.calls;

    f.thread.stopAnalysis();
    EXPECT_FALSE (f.thread.isThreadRunning());
    EXPECT_EQ (receiver.outputQueue.getNumReady(), 0);
    EXPECT_GE (receiver.calls, callsBefore + 1);
    EXPECT_EQ (f.thread.getNumWaitingSamples(), 0);

    f.feed (1);
    EXPECT_EQ (f.thread.getNumWaitingSamples(), 0) << "a stopped analysis takes no input";
}

TEST (SpectrumAnalyzerThreadRun, stoppingWaitsForThePassUnderWay)
{
    // The spectrometer is held in its first reading of the input clock, while it waits for
    // input, past the 10 s after which it used to be killed.
    tovi::test::StopGate gate (10500);
    // The gate and this flag are declared before the fixture because the clock lambda uses them on
    // the spectrometer thread: they must outlive it.
    std::atomic<bool> armed{true};
    Fixture f;
    f.thread.inputClock = [&]
    {
        // The thread is compared first, so a reading from another thread neither blocks nor uses
        // up the flag. The exchange lets the spectrometer through on its later readings.
        if (juce::Thread::getCurrentThreadId() == f.thread.getThreadId() && armed.exchange (false))
            gate.holdHere();

        return juce::Time::getMillisecondCounterHiRes();
    };
    f.thread.updateAnalyzer();
    // The stop may begin only once the spectrometer is really held; otherwise the test could pass
    // without any wait.
    ASSERT_TRUE (gate.waitForWorker (20000));

    gate.stopBegins();
    f.thread.stopAnalysis();
    gate.stopEnded();

    EXPECT_FALSE (gate.stopReturnedWhileShut()) << "the spectrometer was left behind";
    EXPECT_TRUE (gate.hasWorkerLeft());
    EXPECT_FALSE (f.thread.isThreadRunning());
}

TEST (SpectrumAnalyzerThreadRun, receiversAreToldOnceWhenInputStopsAndAgainOnlyAfterItCameBack)
{
    Fixture f;
    Receiver receiver (f.thread, true);
    f.thread.updateAnalyzer();

    f.feed (1);
    // One block gives one result, and the notice follows when no more input arrives.
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return receiver.inputStoppedNotices == 1; }, 10000));
    EXPECT_EQ (receiver.results, 1);

    f.feed (1);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return receiver.results == 2; }, 10000));
    // Checked as soon as the second result is in: the input that came back must not itself cause a
    // notice.
    EXPECT_EQ (receiver.inputStoppedNotices, 1) << "one notice per stop";
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return receiver.inputStoppedNotices == 2; }, 10000));
}

TEST (SpectrumAnalyzerThreadRun, aReleaseChangeAppliesInPlaceAndAnFFTSizeChangeRebuilds)
{
    Fixture f;
    f.thread.updateAnalyzer();
    auto* const first = f.analyzer();
    ASSERT_NE (first, nullptr);

    f.configuration->setProperty ("ReleaseSpeed", 6.0);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil (
        [&]
        {
            const juce::ScopedLock sl (first->getLock());
            return first->getSettings().releaseDbPerSecond == 6.0f;
        },
        10000));
    // The same address shows that the new release speed reached the existing analyser and no other
    // was built.
    EXPECT_EQ (f.analyzer(), first);
    EXPECT_TRUE (f.thread.isThreadRunning());

    f.configuration->setProperty ("FFTSizePowerOfTwo", 12);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return f.analyzer() != first; }, 10000));
    // The property is an exponent: 12 gives 2^12 = 4096 bins.
    EXPECT_EQ (f.analyzer()->getBinCountForOneAnalysis(), 4096);
    EXPECT_TRUE (f.thread.isThreadRunning());
}

TEST (SpectrumAnalyzerThreadRun, freezingKeepsTheSpectraAndTheirSettingsForTheNextAnalyser)
{
    Fixture f;
    Receiver receiver (f.thread, true);
    f.thread.updateAnalyzer();
    f.feed (10);
    // Some results must exist before freezing, or there would be no spectra to keep.
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return receiver.results >= 3; }, 20000));

    f.configuration->setProperty ("Frozen", true);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        [&]
        {
            const juce::ScopedLock sl (f.configuration->getLock());
            return f.configuration->getFrozenMagnitudes() != nullptr;
        },
        10000));

    {
        // The lock is held for these reads alone and released before the rebuild below.
        const juce::ScopedLock sl (f.configuration->getLock());
        EXPECT_EQ (f.configuration->getFrozenMagnitudes()->getNumChannels(), 2);
        EXPECT_EQ (f.configuration->getFrozenMagnitudes()->getNumSamples(), 8192);
        ASSERT_NE (f.configuration->getFrozenSnapshot(), nullptr);
        EXPECT_TRUE (f.configuration->getFrozenSnapshot()->getFrozen());
        EXPECT_TRUE (f.configuration->hasMatchingFrozenState());
    }

    EXPECT_TRUE (f.analyzer()->isFrozen());

    // A rebuild while frozen starts from the kept picture.
    f.thread.updateAnalyzer();
    auto* const rebuilt = f.analyzer();
    const juce::ScopedLock sl (rebuilt->getLock());
    EXPECT_TRUE (rebuilt->hasData());
}

TEST (SpectrumAnalyzerThreadRun, aSampleRateSetOffTheMessageThreadRebuildsThroughIt)
{
    Fixture f;
    f.thread.updateAnalyzer();
    ASSERT_EQ (f.thread.getTargetBlockSize(), 1920);

    // Joining the host thread does not apply the rate; that happens while the message loop is
    // pumped below, where 44100 / 25 gives 1764.
    std::thread host ([&] { f.thread.setAnalysisSampleRate (44100.0); });
    host.join();

    EXPECT_TRUE (
        tovi::test::pumpMessagesUntil ([&] { return f.thread.getTargetBlockSize() == 1764; }, 10000));
    EXPECT_EQ (f.analyzer()->getSampleRate(), 44100.0);
    EXPECT_TRUE (f.thread.isThreadRunning());

    // On the message thread the rate applies at once.
    f.thread.setAnalysisSampleRate (96000.0);
    // Checked without pumping any messages: 96000 / 25 = 3840.
    EXPECT_EQ (f.thread.getTargetBlockSize(), 3840);

    // A rate that builds nothing leaves the analysis stopped.
    f.thread.setAnalysisSampleRate (0.0);
    EXPECT_FALSE (f.thread.isThreadRunning());
}
