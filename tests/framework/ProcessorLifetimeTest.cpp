/*
 * Checks a plug-in processor through TestProcessor, which exposes its timers, counters and shared
 * state. The lifetime tests build and destroy instances in inner scopes, then read flags and
 * counters that live outside them. The gesture tests hold parameters open and step the gesture
 * timer by hand, while a listener logs each begin and end against a tick count. The remaining
 * tests cover permanent flags, the version text per wrapper, and how often the product's prepare,
 * reset and release run. Processors that must be prepared go through prepareLikeHost first.
 */
#include "support/MessageLoop.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tovi::test::TestProcessor;
using Job = VantLib::VantAudioProcessor::Job;

namespace
{
// Reports through references to flags owned by the test, because the job itself is already gone
// when the test looks. The flags must therefore outlive the processor that holds the job.
struct TrackedJob : public Job
{
    TrackedJob (bool& ranFlag, bool& deletedFlag, int due)
        : ran (ranFlag)
        , deleted (deletedFlag)
    {
        // Assigned in the body because an inherited member cannot appear in this constructor's
        // initialiser list.
        dueSamples = due;
    }

    ~TrackedJob() override { deleted = true; }
    void execute() override { ran = true; }

    bool& ran;
    bool& deleted;
};

/** Records the begin and end of change gestures with the tick they happened at. */
struct GestureLog : public juce::AudioProcessorParameter::Listener
{
    struct Event
    {
        int parameter;
        bool starting;
        int tick;

        // EXPECT_EQ on two event vectors needs this. The vectors match only with equal length and
        // equal events in the same order, so an extra or misplaced gesture fails the test.
        bool operator== (const Event& other) const
        {
            return parameter == other.parameter && starting == other.starting && tick == other.tick;
        }
    };

    explicit GestureLog (TestProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    // Still uses the processor, so a log must be destroyed before it. The tests declare the log
    // after the processor, and locals are destroyed in reverse order.
    ~GestureLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({index, starting, tick});
    }

    // Steps the gesture timer without a message loop, so the number of ticks is exact. The counter
    // rises before the call: a gesture that ends during the tenth tick is logged with tick 10, and
    // one begun before the first tick with 0.
    void tickTimes (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            ++tick;
            processor.tickGestureTimer();
        }
    }

    TestProcessor& processor;
    std::vector<Event> events;
    int tick = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// GestureLog. Without it, a failed comparison would not print events in readable form.
void PrintTo (const GestureLog::Event& e, std::ostream* os)
{
    *os << "{" << e.parameter << (e.starting ? " begins" : " ends") << " at tick " << e.tick << "}";
}
} // namespace

TEST (ProcessorLifetime, destroyingTheProcessorDeletesQueuedJobsUnrun)
{
    // Declared outside the inner scope because the job destructors write to these flags while the
    // processor is being destroyed.
    bool ran[3] = {}, deleted[3] = {};

    {
        TestProcessor processor;
        processor.prepareLikeHost (48000.0, 512);

        // The first becomes the current job, waiting for its position.
        processor.queueJob (new TrackedJob (ran[0], deleted[0], 100000));
        // One block of 64 samples is far short of the 100000 the first job waits for, so that job
        // is picked up but does not run.
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        processor.runBlock (buffer);

        // No block follows these two, so they are still in the queue at destruction. Even the job
        // due at 0 must then be deleted without being executed.
        processor.queueJob (new TrackedJob (ran[1], deleted[1], 0));
        processor.queueJob (new TrackedJob (ran[2], deleted[2], 10));
    }

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE (ran[i]) << i;
        EXPECT_TRUE (deleted[i]) << i;
    }
}

TEST (ProcessorLifetime, instancesShareOneSharedObjectThatTheLastOneDeletes)
{
    auto first = std::make_unique<TestProcessor>();
    auto second = std::make_unique<TestProcessor>();

    EXPECT_EQ (&first->getShared(), &second->getShared());
    EXPECT_EQ (first->getSharedReferenceCount(), 2);

    // An arbitrary mark on the shared object. It reads 7 through the second instance after the
    // first has gone, and 0 once both have gone and a new object has been made.
    first->getShared().openEditorCount = 7;
    first.reset();

    EXPECT_EQ (second->getSharedReferenceCount(), 1);
    EXPECT_EQ (second->getShared().openEditorCount.load(), 7) << "the first instance's exit kept it";

    second.reset();

    TestProcessor third;
    EXPECT_EQ (third.getShared().openEditorCount.load(), 0)
        << "the last instance deleted it; this one is new";
}

TEST (ProcessorLifetime, deletionListenersAreToldWhenTheProcessorGoes)
{
    // Removes itself during the callback, so the destructor's second walk no longer finds it and
    // its count stays at 1.
    struct Listener : public VantLib::DeletionBroadcaster::Listener
    {
        void broadcasterDeleted (VantLib::DeletionBroadcaster* b) override
        {
            ++calls;
            b->removeDeletionListener (this);
        }

        int calls = 0;
    } stays, leaves;

    struct Staying : public VantLib::DeletionBroadcaster::Listener
    {
        void broadcasterDeleted (VantLib::DeletionBroadcaster*) override { ++calls; }
        int calls = 0;
    } staying;

    {
        TestProcessor processor;
        // The listener that stays is registered between two that remove themselves. If a removal
        // during the walk made it skip a neighbour, one of the counts below would come out too
        // low.
        processor.addDeletionListener (&stays);
        processor.addDeletionListener (&staying);
        processor.addDeletionListener (&leaves);
    }

    EXPECT_EQ (stays.calls, 1);
    EXPECT_EQ (leaves.calls, 1);
    EXPECT_EQ (staying.calls, 2) << "told by both walks of the destructor, as it never removed itself";
}

TEST (ProcessorLifetime, parameterChangeMarksTheActivePresetModified)
{
    TestProcessor processor;
    EXPECT_FALSE (processor.isActivePresetModified());

    // Takes a normalised value from 0 to 1 and notifies the parameter's listeners, as a change
    // from the user interface would.
    processor.gain->setValueNotifyingHost (0.3f);

    EXPECT_TRUE (processor.isActivePresetModified());
}

TEST (ProcessorLifetime, newInstanceIsFreshAndUnprepared)
{
    TestProcessor processor;

    EXPECT_TRUE (processor.isStateFresh());
    EXPECT_FALSE (processor.isPrepared());
    EXPECT_TRUE (processor.isFreshStateTimerRunning());
    EXPECT_EQ (processor.getPermanentData().getType().toString(), "PermanentData");
    EXPECT_EQ (processor.getPositionInfo().bpm, 120.0);
}

//==============================================================================
TEST (ProcessorGestures, holdingTwiceKeepsTenEntriesAndOneGestureThatEndsOnTheTenthTick)
{
    TestProcessor processor;
    GestureLog log (processor);

    processor.holdChangeGesture (0, 10);
    // The second hold tops the entries up to 10 instead of adding 10 more, and it does not begin a
    // second gesture.
    processor.holdChangeGesture (0, 10);

    EXPECT_EQ (processor.getPendingGestureTicks(), 10);
    EXPECT_TRUE (processor.isGestureTimerRunning());

    log.tickTimes (9);
    EXPECT_EQ (log.events, (std::vector<GestureLog::Event>{{0, true, 0}}));

    log.tickTimes (1);
    EXPECT_EQ (log.events, (std::vector<GestureLog::Event>{{0, true, 0}, {0, false, 10}}));
    EXPECT_FALSE (processor.isGestureTimerRunning());
}

TEST (ProcessorGestures, secondParameterEndsTenTicksAfterTheFirst)
{
    TestProcessor processor;
    GestureLog log (processor);

    processor.holdChangeGesture (0, 10);
    processor.holdChangeGesture (1, 10);
    // One entry is used per tick, in the order of the holds: ticks 1 to 10 belong to parameter 0
    // and 11 to 20 to parameter 1. The five ticks beyond that would reveal a surplus event.
    log.tickTimes (25);

    EXPECT_EQ (log.events,
               (std::vector<GestureLog::Event>{{0, true, 0}, {1, true, 0}, {0, false, 10}, {1, false, 20}}));
}

TEST (ProcessorGestures, renewedHoldKeepsTheGestureOpen)
{
    TestProcessor processor;
    GestureLog log (processor);

    processor.holdChangeGesture (2, 10);
    log.tickTimes (6);
    processor.holdChangeGesture (2, 10); // 4 entries left: topped up to 10 again
    // The renewed hold at tick 6 has 10 entries, so the gesture ends at 6 + 10 = 16. Running on to
    // tick 18 shows that it ends only once.
    log.tickTimes (12);

    EXPECT_EQ (log.events, (std::vector<GestureLog::Event>{{2, true, 0}, {2, false, 16}}));
}

TEST (ProcessorGestures, indexThatNamesNoParameterDoesNothing)
{
    TestProcessor processor;
    GestureLog log (processor);

    // Index 2 is valid in the test above, so 3 and -1 probe just outside both ends of the range.
    processor.holdChangeGesture (3, 10);
    processor.holdChangeGesture (-1, 10);

    EXPECT_EQ (processor.getPendingGestureTicks(), 0);
    EXPECT_FALSE (processor.isGestureTimerRunning());
    EXPECT_TRUE (log.events.empty());
}

//==============================================================================
TEST (ProcessorLifetime, permanentFlagFallsBackToItsDefault)
{
    TestProcessor processor;

    EXPECT_FALSE (processor.getPermanentFlag ("topBarVisible", false));
    EXPECT_TRUE (processor.getPermanentFlag ("topBarVisible", true));

    processor.setPermanentFlag ("topBarVisible", true);
    // A stored 0 reads as false and wins over the default of true: the default counts only while
    // the property is absent.
    processor.getPermanentData().setProperty ("leftBarVisible", 0, nullptr);

    EXPECT_TRUE (processor.getPermanentFlag ("topBarVisible", false));
    EXPECT_FALSE (processor.getPermanentFlag ("leftBarVisible", true));
}

struct VersionCase
{
    juce::AudioProcessor::WrapperType wrapper;
    // Carries its own leading space, so a wrapper without a name leaves no gap: the text reads "R
    // VST3 64i" for VST3 and "R 64i" for LV2.
    const char* suffix;
};

class ProcessorVersionText : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P (ProcessorVersionText, namesTheWrapperBetweenReleaseAndBitness)
{
    // JUCE reads this setting in the AudioProcessor constructor, so it has to come before the
    // processor is created. It is reset afterwards so that processors built later do not inherit
    // the wrapper type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (GetParam().wrapper);
    TestProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    const juce::String juceVersion = "J v" + juce::String (JUCE_MAJOR_VERSION) + "." +
                                     juce::String (JUCE_MINOR_VERSION) + "." +
                                     juce::String (JUCE_BUILDNUMBER);

    EXPECT_EQ (processor.getVersionText(),
               "v1.1.038 R" + juce::String (GetParam().suffix) + " 64i  plugin " + juceVersion);
}

INSTANTIATE_TEST_SUITE_P (
    Wrappers, ProcessorVersionText,
    ::testing::Values (VersionCase{juce::AudioProcessor::wrapperType_VST, " VST"},
                       VersionCase{juce::AudioProcessor::wrapperType_VST3, " VST3"},
                       VersionCase{juce::AudioProcessor::wrapperType_AudioUnit, " AU"},
                       VersionCase{juce::AudioProcessor::wrapperType_AudioUnitv3, " AU3"},
                       VersionCase{juce::AudioProcessor::wrapperType_AAX, " AAX"},
                       VersionCase{juce::AudioProcessor::wrapperType_Standalone, " StandAlone"},
                       VersionCase{juce::AudioProcessor::wrapperType_Unity, " Unity"},
                       VersionCase{juce::AudioProcessor::wrapperType_LV2, ""},
                       VersionCase{juce::AudioProcessor::wrapperType_Undefined, ""}));

//==============================================================================
TEST (ProcessorPreparation, preparationStoresRateAndBlockSizeAndCallsTheProduct)
{
    TestProcessor processor;
    processor.prepareLikeHost (44100.0, 256);

    EXPECT_TRUE (processor.isPrepared());
    EXPECT_EQ (processor.prepareCalls, 1);
    EXPECT_EQ (processor.resetCalls, 1);
    EXPECT_EQ (processor.preparedBlockSize, 256);
    EXPECT_EQ (processor.preparedSampleRate, 44100.0);
    EXPECT_EQ (processor.getNumProcessingChannels(), 2);
    EXPECT_EQ (processor.getLastMainInputChannelCount(), 2);

    processor.releaseResources();
    EXPECT_FALSE (processor.isPrepared());
    EXPECT_EQ (processor.releaseCalls, 1);
}

TEST (ProcessorPreparation, nothingChangedMeansNoRepreparation)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    EXPECT_FALSE (processor.reprepareIfNeeded (true));
    // A new processor is already in real-time mode, so this repeats the current value and must not
    // trigger a preparation.
    processor.setNonRealtime (false);

    EXPECT_EQ (processor.prepareCalls, 1);
    EXPECT_EQ (processor.releaseCalls, 0);
    EXPECT_FALSE (processor.isProcessingSuspended());
}

TEST (ProcessorPreparation, limitingTheChannelsPreparesAgainAndResumes)
{
    TestProcessor processor;
    processor.prepareLikeHost (48000.0, 512);

    // Changing the limit on a prepared processor releases it once and prepares it a second time.
    // The suspension around that must be balanced, which the count of 0 below confirms.
    processor.setActiveAudioChannels (1);

    EXPECT_EQ (processor.getNumProcessingChannels(), 1);
    EXPECT_EQ (processor.prepareCalls, 2);
    EXPECT_EQ (processor.releaseCalls, 1);
    EXPECT_TRUE (processor.isPrepared());
    EXPECT_FALSE (processor.isProcessingSuspended());
    EXPECT_EQ (processor.getSuspendCount(), 0);
}

TEST (ProcessorPreparation, unpreparedProcessorIsNotPreparedAgain)
{
    TestProcessor processor;
    processor.reprepare (false);

    EXPECT_EQ (processor.prepareCalls, 0);
    EXPECT_FALSE (processor.isProcessingSuspended());
}
