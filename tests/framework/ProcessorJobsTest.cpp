/*
 * Tests how jobs and fades act on the block processing: where a job cuts a block, in what order
 * jobs run, and which gain the output gets. Jobs are queued first and take effect when blocks run,
 * at the sample where their due count ends. Blocks of ones turn the output into the gain curve,
 * and recorded piece lengths show the cuts. Fades are tested at several levels: the waiting time
 * alone, the ramp a fade job sets, and a full fade heard through blocks.
 */
#include "framework/FadeLevelJob.h"
#include "support/RealtimeGuard.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using tovi::test::TestProcessor;
using Job = VantLib::VantAudioProcessor::Job;
using FadeLevelJob = VantLib::VantAudioProcessor::FadeLevelJob;

namespace
{
/** Records when (in samples processed) it ran, and whether it was deleted. */
struct RecordingJob : public Job
{
    // The job keeps references to the processor and to the vector, so both must live until it has
    // run.
    RecordingJob (TestProcessor& p, std::vector<juce::int64>& runAt, int due, bool* deletedFlag = nullptr)
        : processor (p)
        , executions (runAt)
        , deleted (deletedFlag)
    {
        dueSamples = due;
    }

    ~RecordingJob() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    // samplesProcessed is read at the moment the job runs, so a value of 100 means that 100
    // samples went through before it.
    void execute() override { executions.push_back (processor.samplesProcessed); }

    TestProcessor& processor;
    std::vector<juce::int64>& executions;
    bool* deleted;
};

juce::AudioBuffer<float> makeOnes (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, numSamples);

    return buffer;
}

/** Runs blocks of ones and returns the gains applied, sample by sample (channel 0). */
std::vector<float> runGainBlocks (TestProcessor& processor, int blockSize, int numBlocks)
{
    std::vector<float> gains;

    for (int b = 0; b < numBlocks; ++b)
    {
        // A new buffer per block, because the gain is applied in place and would otherwise pile up
        // from block to block.
        auto buffer = makeOnes (blockSize);
        processor.runBlock (buffer);

        for (int i = 0; i < blockSize; ++i)
        {
            EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
            gains.push_back (buffer.getSample (0, i));
        }
    }

    return gains;
}

//==============================================================================
struct CutCase
{
    const char* name;
    // Due counts in samples, in queue order. A count starts when the job before it has run, not
    // when the job is queued.
    std::vector<int> dues;
    std::vector<int> blockSizes;
    std::vector<int> expectedPieces;
    std::vector<juce::int64> expectedRunPositions;
};

void PrintTo (const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorJobCuts : public ::testing::TestWithParam<CutCase>
{
};
} // namespace

TEST_P (ProcessorJobCuts, blockIsCutWhereJobsFallDue)
{
    const auto& c = GetParam();
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    std::vector<juce::int64> runAt;

    for (auto due : c.dues)
        processor.queueJob (new RecordingJob (processor, runAt, due));

    for (auto size : c.blockSizes)
    {
        auto buffer = makeOnes (size);
        processor.runBlock (buffer);
    }

    EXPECT_EQ (std::vector<int> (processor.pieceLengths.begin(),
                                 processor.pieceLengths.begin() + processor.numPieces),
               c.expectedPieces);
    EXPECT_EQ (runAt, c.expectedRunPositions);
}

// With dues 100 and 300 the second job runs at 100 + 300 = 400, leaving 112 of the 512 samples. A
// due of 700 passes the first block of 512 and cuts the second after 188, leaving 324. Jobs due at
// 0 run before the first piece and make no empty one. A due of 512 falls on the block border and
// cuts nothing.
INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorJobCuts,
    ::testing::Values (
        CutCase{"oneJobCutsTheBlock", {100}, {512}, {100, 412}, {100}},
        CutCase{"dueCountStartsWhenTheJobIsTaken", {100, 300}, {512}, {100, 300, 112}, {100, 400}},
        CutCase{"jobDueAfterTheBlockWaitsForTheNext", {700}, {512, 512}, {512, 188, 324}, {700}},
        CutCase{"jobDueAfter100InBlocksOf64", {100}, {64, 64}, {64, 36, 28}, {100}},
        CutCase{"dueJobsRunBeforeAnyAudioInQueueOrder", {0, 0, 0}, {64}, {64}, {0, 0, 0}},
        CutCase{"jobDueAtTheBlockEndRunsThere", {512}, {512, 512}, {512, 512}, {512}},
        CutCase{"noJobsLeaveTheBlockWhole", {}, {256, 128}, {256, 128}, {}}),
    [] (const ::testing::TestParamInfo<CutCase>& item) { return std::string (item.param.name); });

TEST (ProcessorJobs, jobsInQueueOrderAreTakenOneAtATime)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);
    std::vector<juce::int64> runAt;

    processor.queueJob (new RecordingJob (processor, runAt, 10));
    processor.queueJob (new RecordingJob (processor, runAt, 0));
    processor.queueJob (new RecordingJob (processor, runAt, 5));

    auto buffer = makeOnes (64);
    processor.runBlock (buffer);

    // The job due at 0 waits behind the one due at 10 and then runs at once, also at 10. The third
    // starts counting there and runs at 10 + 5 = 15.
    EXPECT_EQ (runAt, (std::vector<juce::int64>{10, 10, 15}));
}

TEST (ProcessorJobs, pieceReceivesOnlyItsMidiEventsShiftedToItsStart)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);
    std::vector<juce::int64> runAt;
    processor.queueJob (new RecordingJob (processor, runAt, 100));

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 150);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 400);

    auto buffer = makeOnes (512);
    processor.runBlock (buffer, midi);

    ASSERT_EQ (processor.numPieces, 2);
    EXPECT_EQ (processor.pieceMidiEvents[0], 1);
    EXPECT_EQ (processor.pieceFirstMidiPosition[0], 10);
    EXPECT_EQ (processor.pieceMidiEvents[1], 2);
    // The cut at 100 moves the event at 150 to 50 in the second piece; the event at 10 stays where
    // it was in the first.
    EXPECT_EQ (processor.pieceFirstMidiPosition[1], 50);
}

TEST (ProcessorJobs, suspendedProcessorOutputsSilenceWithoutCallingTheProduct)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);
    processor.suspendProcessing (true);

    auto buffer = makeOnes (128);
    processor.runBlock (buffer);

    EXPECT_EQ (processor.numPieces, 0);
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
}

TEST (ProcessorJobs, doublePrecisionProductOutputsSilenceByDefault)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    juce::AudioBuffer<double> buffer (2, 64);
    buffer.clear();
    // One sample that is not zero, so that silence at the end shows the buffer was written and not
    // just left alone.
    buffer.setSample (0, 3, 0.7);
    processor.runBlock (buffer);

    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0);
}

TEST (ProcessorJobs, queueJobRunsAFullQueueFirst)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);
    std::vector<juce::int64> runAt;

    // 99 jobs fill the queue. No block runs in this test, so none of them can fall due in the
    // normal way.
    for (int i = 0; i < 99; ++i)
        processor.queueJob (new RecordingJob (processor, runAt, 1000000));

    ASSERT_EQ (processor.getNumQueuedJobs(), 99);

    processor.fadeOut (0.0f);

    EXPECT_EQ (runAt.size(), 99u) << "the 99 jobs ran at once, whatever their due counts";
    EXPECT_EQ (processor.getNumQueuedJobs(), 1) << "then the fade was queued";
}

//==============================================================================
struct WaitCase
{
    const char* name;
    double sampleRate;
    int blockSize;
    float seconds;
    // Chooses the extra wait: two blocks for a fade-out, one for a fade-in.
    bool isFadeOut;
    int expectedMs;
};

void PrintTo (const WaitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorFadeWait : public ::testing::TestWithParam<WaitCase>
{
};

TEST_P (ProcessorFadeWait, waitsTheFadeTimePlusUpToFiftyMilliseconds)
{
    const auto& c = GetParam();
    TestProcessor processor;
    // Sets rate and block size without preparing, which also allows a sample rate of 0.
    processor.setRateAndBufferSizeDetails (c.sampleRate, c.blockSize);

    EXPECT_EQ (processor.getFadeWaitMilliseconds (c.seconds, c.isFadeOut), c.expectedMs);
}

// A block of 512 at 48 kHz lasts 10.67 ms, cut to 10. Two blocks are 21.33 ms, cut to 21, so the
// fraction is dropped after doubling and not before. A block of 4096 at 44.1 kHz would add 92 ms
// and is held at 50. Without a sample rate a block has no duration, and the full 50 is added.
INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorFadeWait,
    ::testing::Values (WaitCase{"fadeOutWaitsTwoBlocks", 48000.0, 512, 0.2f, true, 200 + 21},
                       WaitCase{"fadeInWaitsOneBlock", 48000.0, 512, 0.2f, false, 200 + 10},
                       WaitCase{"longBlocksAddAtMost50Ms", 44100.0, 4096, 0.3f, false, 300 + 50},
                       WaitCase{"twoBlocksAt44kHz", 44100.0, 1024, 0.1f, true, 100 + 46},
                       WaitCase{"unpreparedAdds50Ms", 0.0, 512, 0.2f, true, 200 + 50}),
    [] (const ::testing::TestParamInfo<WaitCase>& item) { return std::string (item.param.name); });

//==============================================================================
using RampState = TestProcessor::OutputRamp;

struct FadeJobCase
{
    const char* name;
    double sampleRate;
    RampState before;
    float jobTarget, jobSeconds;
    RampState expected;
};

void PrintTo (const FadeJobCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorFadeJob : public ::testing::TestWithParam<FadeJobCase>
{
};

TEST_P (ProcessorFadeJob, setsTheRampFromTheLevelReached)
{
    const auto& c = GetParam();
    TestProcessor processor;
    processor.setRateAndBufferSizeDetails (c.sampleRate, 512);

    processor.setOutputRamp (c.before);

    // The job is run directly on this thread, without queue or block, so the ramp can be read
    // before a single sample has used it.
    FadeLevelJob (processor, c.jobTarget, c.jobSeconds).execute();

    const auto ramp = processor.getOutputRamp();
    // The start level is calculated from the old ramp, so it is compared with a float tolerance;
    // the other values must match exactly.
    EXPECT_FLOAT_EQ (ramp.start, c.expected.start);
    EXPECT_EQ (ramp.target, c.expected.target);
    EXPECT_EQ (ramp.remaining, c.expected.remaining);
    EXPECT_EQ (ramp.length, c.expected.length);
}

// The new start is the level the old ramp had reached. With 7200 of 9600 samples remaining from 0
// to 1, a quarter is done, so the fade-out starts at 0.25 and lasts 0.1 * 48000 = 4800 samples. A
// job with the target already set changes nothing, not even the 5000 remaining. A length of zero
// becomes 1, which keeps the division by the length defined.
INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorFadeJob,
    ::testing::Values (
        FadeJobCase{"fadeOutAt48kHz", 48000.0, {1, 1, 0, 1}, 0.0f, 0.2f, {1, 0, 9600, 9600}},
        FadeJobCase{"fadeInAt44kHz", 44100.0, {0, 0, 0, 9600}, 1.0f, 0.3f, {0, 1, 13230, 13230}},
        FadeJobCase{"sameTargetDoesNotRestart", 48000.0, {1, 0, 5000, 9600}, 0.0f, 0.2f, {1, 0, 5000, 9600}},
        FadeJobCase{
            "reversalHalfwayStartsAtHalf", 48000.0, {1, 0, 4800, 9600}, 1.0f, 0.2f, {0.5f, 1, 9600, 9600}},
        FadeJobCase{"reversalAtAQuarter", 48000.0, {0, 1, 7200, 9600}, 0.0f, 0.1f, {0.25f, 0, 4800, 4800}},
        FadeJobCase{"zeroSecondsTakesOneSample", 48000.0, {1, 1, 0, 1}, 0.0f, 0.0f, {1, 0, 1, 1}},
        FadeJobCase{"unpreparedTakesOneSample", 0.0, {1, 1, 0, 1}, 0.0f, 0.2f, {1, 0, 1, 1}}),
    [] (const ::testing::TestParamInfo<FadeJobCase>& item) { return std::string (item.param.name); });

//==============================================================================
TEST (ProcessorFades, fadeOutRampsOver9600SamplesAt48kHzAndWaits221Ms)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);
    std::vector<int> sleeps;
    // Records the wait instead of sleeping. No blocks run during it, so the whole fade is still
    // ahead when it returns.
    processor.setSleepDuringFade ([&] (int milliseconds) { sleeps.push_back (milliseconds); });

    // A fade waits only while the host calls: a block has just arrived.
    runGainBlocks (processor, 512, 1);
    processor.fadeOut (0.2f);

    EXPECT_EQ (sleeps, std::vector<int> ({221})) << "one wait, of the fade time plus two blocks";

    // 20 blocks are 10240 samples, 640 more than the fade, so the silence after its end is checked
    // too.
    const auto gains = runGainBlocks (processor, 512, 20);

    EXPECT_EQ (processor.getOutputRamp().length, 9600);

    for (size_t n = 0; n < gains.size(); ++n)
    {
        const float expected = n < 9600 ? 1.0f - static_cast<float> (n) / 9600.0f : 0.0f;
        ASSERT_NEAR (gains[n], expected, 1.0e-6f) << "sample " << n;
    }
}

TEST (ProcessorFades, fadeInFromTheMiddleOfAFadeOutStartsFromTheLevelReached)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 480);

    processor.fadeOut (0.2f);
    // After 4800 samples the last one heard is number 4799, one step above one half; the next
    // sample would have had exactly 0.5.
    const auto fadingOut = runGainBlocks (processor, 480, 10); // 4800 of 9600 samples
    EXPECT_NEAR (fadingOut.back(), 1.0f - 4799.0f / 9600.0f, 1.0e-6f);

    processor.fadeIn (0.2f);
    const auto fadingIn = runGainBlocks (processor, 480, 21);

    for (size_t n = 0; n < fadingIn.size(); ++n)
    {
        // The fade-in takes its full 9600 samples although it has just half the way to go: sample
        // 4800 is at 0.75.
        const float expected = n < 9600 ? 0.5f + 0.5f * static_cast<float> (n) / 9600.0f : 1.0f;
        ASSERT_NEAR (fadingIn[n], expected, 1.0e-6f) << "sample " << n;
    }
}

TEST (ProcessorFades, secondFadeOutInARowDoesNotRestartTheRamp)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    // A fade of zero seconds is a ramp of one sample, so after the first block the level is
    // already 0. The second fade-out has the same target and must not bring back a sample at full
    // level.
    processor.fadeOut (0.0f);
    runGainBlocks (processor, 512, 1);
    processor.fadeOut (0.0f);
    const auto gains = runGainBlocks (processor, 512, 1);

    for (auto g : gains)
        ASSERT_EQ (g, 0.0f);
}

TEST (ProcessorFades, fadeOutAwayFromTheMessageThreadReturnsAtOnceAndQueuesNothing)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);
    // Atomic because the hook, if it were called, would run on the other thread.
    std::atomic<int> sleeps{0};
    processor.setSleepDuringFade ([&] (int) { ++sleeps; });

    std::thread other (
        [&]
        {
            processor.fadeOut (1.0f);
            processor.fadeIn (1.0f);
        });
    // Both calls must have returned before the counts are read.
    other.join();

    EXPECT_EQ (sleeps.load(), 0) << "neither fade waits";
    EXPECT_EQ (processor.getNumQueuedJobs(), 0);
}

TEST (ProcessorFades, blockRoadWithJobsAndFadesDoesNotAllocate)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    // Warm the fade job pool: the first jobs of the process come from the heap.
    {
        std::vector<FadeLevelJob*> warm;

        for (int i = 0; i < 4; ++i)
            warm.push_back (new FadeLevelJob (processor, 0.0f, 0.0f));

        for (auto* job : warm)
            delete job;
    }

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 5);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
    auto buffer = makeOnes (512);

    const float targets[] = {0.0f, 1.0f, 0.0f, 1.0f};
    // Due counts add up in queue order, so the fades start at samples 0, 100, 2100 and 2133. At
    // 480 samples each, the first and third are turned round before they end. The 12 blocks cover
    // 6144 samples, enough for all four.
    const int dues[] = {0, 100, 2000, 33};

    for (int i = 0; i < 4; ++i)
    {
        auto* job = new FadeLevelJob (processor, targets[i], 0.01f);
        job->dueSamples = dues[i];
        processor.queueJob (job);
    }

    {
        tovi::test::RealtimeGuard guard;

        for (int block = 0; block < 12; ++block)
            processor.runBlock (buffer, midi);

        // Paused before the check, because the check may allocate as well.
        const tovi::test::RealtimeGuard::ScopedPause pause;
        EXPECT_TRUE (tovi::test::isRealtimeSafe (guard));
    }

    EXPECT_EQ (processor.getNumQueuedJobs(), 0);
    // A job leaves the queue when it is taken and may then still wait for its due count, so an
    // empty queue alone would not show that the last fade ran.
    EXPECT_FALSE (processor.hasCurrentJob()) << "every fade ran";
}
