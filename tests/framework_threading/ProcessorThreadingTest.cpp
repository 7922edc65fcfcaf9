#include "core/TextHandOver.h"
#include "platform/ProcessorFeatures.h"
#include "support/MessageLoop.h"
#include "support/StopGate.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>

using tovi::test::TestProcessor;
using Job = VantLib::VantAudioProcessor::Job;

namespace
{
/** Records which thread ran it. */
struct ThreadRecordingJob : public Job
{
    ThreadRecordingJob (std::atomic<int>& runs, std::atomic<bool>& onControlThread, int due)
        : runCount (runs)
        , ranOnControlThread (onControlThread)
    {
        dueSamples = due;
    }

    void execute() override
    {
        auto* thread = juce::Thread::getCurrentThread();

        if (thread != nullptr && thread->getThreadName() == "QueueControlThread")
            ranOnControlThread = true;

        ++runCount;
    }

    std::atomic<int>& runCount;
    std::atomic<bool>& ranOnControlThread;
};

/** How often the calling thread has slept (its voluntary context switches). */
long getSleepsOfThisThread()
{
    rusage usage{};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

/** Notes on which thread it ran and how often that thread had slept by then. */
struct SleepCountingJob : public Job
{
    struct Record
    {
        juce::WaitableEvent ran;
        std::atomic<int> runs{0};
        std::atomic<bool> onControlThread{false};
        std::atomic<long> sleeps{0};
    };

    explicit SleepCountingJob (Record& recordToFill)
        : record (recordToFill)
    {
    }

    void execute() override
    {
        auto* thread = juce::Thread::getCurrentThread();
        record.onControlThread = thread != nullptr && thread->getThreadName() == "QueueControlThread";
        record.sleeps = getSleepsOfThisThread();
        ++record.runs;
        record.ran.signal();
    }

    Record& record;
};

/** Waits until another thread makes the condition true, or the time-out passed. */
bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

/** Runs one block and waits until the control thread's next poll has taken its mark. */
void runBlockSeenByTheControlThread (TestProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    buffer.clear();
    processor.runBlock (buffer);
    ASSERT_TRUE (waitUntil ([&] { return ! processor.isBlockMarkPending(); }, 10000));
}

/** Calls the block road every 10 ms, as a host's audio thread does, until stopped. */
class FakeAudioThread
{
public:
    explicit FakeAudioThread (TestProcessor& p)
        : processor (p)
        , thread ([this] { run(); })
    {
    }

    ~FakeAudioThread() { stop(); }

    void stop()
    {
        keepRunning = false;

        if (thread.joinable())
            thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 480);

        while (keepRunning)
        {
            buffer.clear();
            processor.runBlock (buffer);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    TestProcessor& processor;
    std::atomic<bool> keepRunning{true};
    std::thread thread;
};
} // namespace

TEST (ProcessorThreading, controlThreadRunsQueuedJobsWhenNoBlocksArrive)
{
    // The first job marks the poll that ran it; the second, queued right then, has to wait for
    // the polls without a block that come after it.
    SleepCountingJob::Record first, second;
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    processor.queueJob (new SleepCountingJob (first));
    ASSERT_TRUE (first.ran.wait (10000));

    // The control thread runs the queue under the callback lock: once this thread has it, that
    // run is over, and the second job cannot slip into it.
    {
        const auto hostLock = processor.lockAsTheHost();
    }

    processor.queueJob (new SleepCountingJob (second));
    ASSERT_TRUE (second.ran.wait (10000));

    EXPECT_EQ (first.runs.load(), 1);
    EXPECT_EQ (second.runs.load(), 1);
    EXPECT_TRUE (first.onControlThread.load());
    EXPECT_TRUE (second.onControlThread.load());

    // The control thread sleeps once per poll: it ran the job at the 11th poll without a block,
    // not earlier, and not a round of 11 later.
    const auto polls = second.sleeps.load() - first.sleeps.load();
    EXPECT_GE (polls, 11);
    EXPECT_LT (polls, 22);
}

TEST (ProcessorThreading, controlThreadStaysIdleWhileBlocksArrive)
{
    std::atomic<int> runs{0};
    std::atomic<bool> onControlThread{false};
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);

    // This thread plays the host's audio thread, with a block before every poll of the control
    // thread. The first block after the queueing takes the first job as its current job; the
    // others wait in the queue far longer than the test lasts, where only the control thread
    // could run them.
    runBlockSeenByTheControlThread (processor, buffer);

    for (int i = 0; i < 4; ++i)
        processor.queueJob (new ThreadRecordingJob (runs, onControlThread, 100000000));

    for (int poll = 0; poll < 25; ++poll) // more than twice the 11 polls without a block it takes
        runBlockSeenByTheControlThread (processor, buffer);

    EXPECT_EQ (runs.load(), 0);
    EXPECT_FALSE (onControlThread.load());

    // Once the blocks stop, the control thread runs them all: first the one the audio thread
    // had taken, then the queue.
    EXPECT_TRUE (waitUntil ([&] { return runs.load() == 4; }, 10000));
    EXPECT_EQ (runs.load(), 4);
    EXPECT_TRUE (onControlThread.load());
}

TEST (ProcessorThreading, hostStoppingMidJobRunsEveryJobOnceInPushOrder)
{
    /** Notes its place in the order of execution (always under the callback lock). */
    struct OrderedJob : public Job
    {
        OrderedJob (std::array<int, 8>& orderToFill, std::atomic<int>& numRun, int indexToUse, int due)
            : order (orderToFill)
            , count (numRun)
            , index (indexToUse)
        {
            dueSamples = due;
        }

        // The count goes up after the entry is written: a reader that sees it sees the entry.
        void execute() override
        {
            order[(size_t) count.load() % order.size()] = index;
            ++count;
        }

        std::array<int, 8>& order;
        std::atomic<int>& count;
        int index;
    };

    std::array<int, 8> order{};
    std::atomic<int> count{0};
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 64);

    const int dues[] = {0, 100, 50, 1000000, 10, 0};

    for (int i = 0; i < 6; ++i)
        processor.queueJob (new OrderedJob (order, count, i, dues[i]));

    // The host plays until the fourth job waits for its position, then stops calling.
    juce::AudioBuffer<float> buffer (2, 64);

    for (int block = 0; block < 4; ++block)
        runBlockSeenByTheControlThread (processor, buffer);

    const auto hasCurrentJob = [&]
    {
        const auto hostLock = processor.lockAsTheHost();
        return processor.hasCurrentJob();
    };

    EXPECT_EQ (count.load(), 3);
    EXPECT_TRUE (hasCurrentJob());

    EXPECT_TRUE (waitUntil ([&] { return count.load() >= 6; }, 10000));
    EXPECT_EQ (count.load(), 6) << "every job once";
    EXPECT_EQ (order, (std::array<int, 8>{0, 1, 2, 3, 4, 5, 0, 0})) << "in the order they were queued";
    EXPECT_FALSE (hasCurrentJob());
}

TEST (ProcessorThreading, destructionWaitsForTheJobTheControlThreadIsRunning)
{
    /** Held in the middle of its work; notes that it got to its end. */
    struct HeldJob : public Job
    {
        HeldJob (tovi::test::StopGate& gateToPass, std::atomic<bool>& endReached)
            : gate (gateToPass)
            , ended (endReached)
        {
        }

        void execute() override
        {
            gate.holdHere();
            ended = true;
        }

        tovi::test::StopGate& gate;
        std::atomic<bool>& ended;
    };

    // Held past the 3 s after which the control thread used to be killed.
    tovi::test::StopGate gate (3500);
    std::atomic<bool> ended{false};
    auto processor = std::make_unique<TestProcessor>();
    processor->prepareLikeHost (48000.0, 64);

    // No blocks arrive: the control thread takes the job.
    processor->queueJob (new HeldJob (gate, ended));
    ASSERT_TRUE (gate.waitForWorker (20000));

    gate.stopBegins();
    processor.reset();
    gate.stopEnded();

    EXPECT_FALSE (gate.stopReturnedWhileShut()) << "the control thread was left behind";
    EXPECT_TRUE (gate.hasWorkerLeft());
    EXPECT_TRUE (ended.load()) << "the job ran to its end";
}

TEST (ProcessorThreading, fadeOutWhileTheHostPlaysSilencesTheOutput)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 480);
    std::vector<int> sleeps;
    processor.setSleepDuringFade (
        [&] (int milliseconds)
        {
            sleeps.push_back (milliseconds);
            std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
        });

    FakeAudioThread audio (processor);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return processor.isHostCalling(); }, 10000));

    processor.fadeOut (0.05f);

    EXPECT_EQ (sleeps, std::vector<int> ({70})) << "50 ms plus two blocks of 10 ms";

    EXPECT_TRUE (tovi::test::pumpMessagesUntil (
        [&]
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            const auto ramp = processor.getOutputRamp();
            return ramp.target == 0.0f && ramp.remaining == 0;
        },
        10000));

    audio.stop();

    juce::AudioBuffer<float> buffer (2, 480);
    buffer.clear();
    buffer.setSample (0, 10, 1.0f);
    processor.runBlock (buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 480), 0.0f);
}

TEST (ProcessorThreading, aSuspensionLongerThanTwoPollsStillWaitsForTheFadeInWhileTheHostCalls)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 480);
    std::vector<int> sleeps;
    processor.setSleepDuringFade ([&] (int milliseconds) { sleeps.push_back (milliseconds); });

    FakeAudioThread audio (processor);
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return processor.isHostCalling(); }, 10000));

    // A long load: the host's blocks stay silent over three polls of the control thread.
    bool callingDuringLoad = false;
    processor.duringLoad = [&]
    {
        const auto polls = processor.getControlThreadPolls();
        ASSERT_TRUE (waitUntil ([&] { return processor.getControlThreadPolls() >= polls + 3; }, 10000));
        callingDuringLoad = processor.isHostCalling();
    };
    processor.switchAB();
    audio.stop();

    EXPECT_EQ (processor.loadCalls, 1);
    EXPECT_TRUE (callingDuringLoad);

    EXPECT_EQ (sleeps, std::vector<int> ({220, 210})) << "0.2 s and two blocks, then 0.2 s and one block";
}

TEST (ProcessorThreading, initialisationRunsOnceAcrossEightConcurrentConstructions)
{
    std::vector<std::unique_ptr<TestProcessor>> processors (8);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;

    for (size_t i = 0; i < processors.size(); ++i)
        threads.emplace_back (
            [&, i]
            {
                while (! go.load())
                    std::this_thread::yield();

                processors[i] = std::make_unique<TestProcessor>();
            });

    go = true;

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (VantLib::Platform::getInitialisationCount(), 1);
    EXPECT_EQ (VantLib::Platform::vectorInstructionsEnabled().load(),
               VantLib::Platform::getProcessorFeatures().hasSSE3);
    EXPECT_EQ (processors[0]->getSharedReferenceCount(), 8);

    processors.clear();
}

TEST (ProcessorThreading, handOverDeliversEveryTextOfConcurrentWritersInWriterOrder)
{
    VantLib::TextHandOver handOver;
    constexpr int numWriters = 3, textsPerWriter = 2000;
    std::vector<std::thread> writers;

    for (int w = 0; w < numWriters; ++w)
        writers.emplace_back (
            [&, w]
            {
                char text[32];

                for (int i = 0; i < textsPerWriter; ++i)
                {
                    std::snprintf (text, sizeof (text), "%d %d", w, i);

                    while (! handOver.push (text))
                        std::this_thread::yield();
                }
            });

    std::vector<int> next (numWriters, 0);
    int received = 0;
    juce::String text;

    while (received < numWriters * textsPerWriter)
    {
        if (! handOver.pop (text))
        {
            std::this_thread::yield();
            continue;
        }

        const auto writer = text.upToFirstOccurrenceOf (" ", false, false).getIntValue();
        const auto index = text.fromFirstOccurrenceOf (" ", false, false).getIntValue();
        ASSERT_TRUE (writer >= 0 && writer < numWriters) << text;
        EXPECT_EQ (index, next[(size_t) writer]++);
        ++received;
    }

    for (auto& t : writers)
        t.join();

    EXPECT_FALSE (handOver.hasPending());
}

TEST (ProcessorThreading, messagesFromTheAudioThreadJoinTheListWhileTheMessageThreadAdds)
{
    TestProcessor processor;
    std::atomic<bool> done{false};

    std::thread audio (
        [&]
        {
            for (int i = 0; i < 40; ++i)
            {
                processor.addMessage ("The channel configuration has changed.");
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }

            done = true;
        });

    for (int i = 0; i < 40; ++i)
    {
        processor.addMessage ("from the editor " + juce::String (i));
        tovi::test::pumpMessagesFor (2);
    }

    audio.join();

    EXPECT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return processor.getMessages().getLines().size() == 80; }, 3000));

    const auto lines = processor.getMessages().getLines();
    EXPECT_EQ (lines.size(), 80);
    EXPECT_EQ (lines.indexOf ("from the editor 0") < lines.indexOf ("from the editor 39"), true);
}

TEST (ProcessorThreading, audioThreadNeverWaitsForAPreparationHeldElsewhere)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 64);

    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor.setBusesLayout (layout));

    std::atomic<bool> holding{false}, release{false};

    // Another thread in the middle of a preparation: it holds prepareLock and could next want
    // the callback lock that the audio thread holds.
    std::thread preparing (
        [&]
        {
            const auto preparationsHeldBack = processor.holdBackPreparations();
            holding = true;

            while (! release)
                std::this_thread::yield();
        });

    while (! holding)
        std::this_thread::yield();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 1, 0.5f);

    std::thread audio ([&] { processor.runBlock (buffer); });
    audio.join();

    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f) << "silence until the layout is prepared for";
    EXPECT_EQ (processor.getLastMainInputChannelCount(), 2) << "the old counts stay for the next block";
    EXPECT_EQ (processor.numPieces, 0);

    release = true;
    preparing.join();

    // The message thread prepares once the other thread has let go.
    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([&] { return processor.prepareCalls == 2; }, 10000));

    std::thread nextAudio (
        [&]
        {
            buffer.setSample (0, 1, 0.5f);
            processor.runBlock (buffer);
        });
    nextAudio.join();

    EXPECT_EQ (processor.getLastMainInputChannelCount(), 1);
    EXPECT_EQ (processor.prepareCalls, 2);
    EXPECT_EQ (buffer.getSample (0, 1), 0.5f);
}
