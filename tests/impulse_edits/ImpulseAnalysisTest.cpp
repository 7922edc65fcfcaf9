/*
 * Checks when an impulse analysis runs and what it publishes. The fixture writes a small wave
 * file, loads it into an arrangement and calls analyse, which returns true when a new result was
 * published and false when the inputs were unchanged, the load failed or the run was cancelled.
 * Tests then read the gain and the peak list, or count the messages of the two broadcasters.
 * CountingLibrary shows from outside whether a failed load is tried again.
 */
#include "impulse_edits/ImpulseAnalysis.h"

#include "support/FolderCallback.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/WaveFileWriter.h"

#include <gtest/gtest.h>

using VantLib::BuildCancellation;
using VantLib::ImpulseAnalysis;

namespace
{
/** Counts how often the arrangement asks it for impulses kept in memory. */
struct CountingLibrary : tovi::test::FolderCallback
{
    using FolderCallback::FolderCallback;

    MemoryData getMemoryData (const juce::String& identifier) override
    {
        ++memoryRequests;
        return FolderCallback::getMemoryData (identifier);
    }

    int memoryRequests = 0;
};

struct ChangeCounter : juce::ChangeListener
{
    // Counts deliveries. juce::ChangeBroadcaster sends its messages asynchronously, so the count
    // moves only after the message loop has run.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

struct ImpulseAnalysisFixture : public ::testing::Test
{
    // The order of these members matters: the library needs the folder's path, and the arrangement
    // is given the library's address, so each has to be built before the next and destroyed after
    // it.
    juce::File folder = tovi::test::makeTemporaryFolder ("analysis");
    CountingLibrary library{folder.getFullPathName(), "ToviUserImpulsesDirectory"};
    VantLib::AudioFileArrangement arrangement{{&library}};
    ImpulseAnalysis analysis;
    ImpulseAnalysis::Settings settings;

    /** A stereo file at the analysis rate: a unit sample at 100 and 0.5 at 1000 in channel 0,
        0.25 at 200 in channel 1. */
    void useStereoImpulse()
    {
        // The file stays in the folder under this name, so that a test can load it a second time.
        const auto file = folder.getChildFile ("room.wav");
        ASSERT_TRUE (tovi::test::writeFloatWave (file, 2, 4410, 44100.0,
                                                 [] (int ch, int i)
                                                 {
                                                     if (ch == 0)
                                                         return i == 100 ? 1.0f : (i == 1000 ? 0.5f : 0.0f);

                                                     return i == 200 ? 0.25f : 0.0f;
                                                 }));

        juce::String error;
        ASSERT_TRUE (arrangement.setFiles ({file.getFullPathName()}, true, &error)) << error;
    }

    bool analyse (const BuildCancellation& cancellation = {})
    {
        return analysis.analyse (arrangement, settings, 60.0, cancellation);
    }
};
} // namespace

TEST_F (ImpulseAnalysisFixture, PublishesTheGainAndThePeaksOfTheArrangement)
{
    useStereoImpulse();
    settings.autoGainMethod = 2;

    EXPECT_TRUE (analyse());
    // The loudest sample is 1, so this method has nothing to correct.
    EXPECT_FLOAT_EQ (analysis.getAutoGain(), 1.0f);

    const auto peaks = analysis.getPeakList();
    ASSERT_EQ (peaks->size(), 2u);
    ASSERT_EQ ((*peaks)[0].size(), 2u);
    // A peak's time is its sample index divided by the rate, so sample 100 lies at about 2.27 ms.
    EXPECT_FLOAT_EQ ((*peaks)[0][0].magnitude, 1.0f);
    EXPECT_DOUBLE_EQ ((*peaks)[0][0].time, 100.0 / 44100.0);
    EXPECT_DOUBLE_EQ ((*peaks)[0][1].time, 1000.0 / 44100.0);
    ASSERT_EQ ((*peaks)[1].size(), 1u);
    EXPECT_DOUBLE_EQ ((*peaks)[1][0].time, 200.0 / 44100.0);
}

TEST_F (ImpulseAnalysisFixture, RunsAgainOnlyWhenItsInputsChange)
{
    useStereoImpulse();
    settings.relativeThresholdDb = 0.05;
    ASSERT_TRUE (analyse());
    const auto first = analysis.getPeakList();

    // Both thresholds act as 0.1 dB.
    settings.relativeThresholdDb = 0.08;
    EXPECT_FALSE (analyse());
    // This compares pointers, not contents: a repeated run would publish a new list even if it
    // found the same peaks.
    EXPECT_EQ (analysis.getPeakList(), first);

    struct Change
    {
        const char* name;
        std::function<void (ImpulseAnalysis::Settings&)> apply;
    };

    const Change changes[] = {
        {"threshold", [] (auto& s) { s.relativeThresholdDb = 30.0; }},
        {"method", [] (auto& s) { s.autoGainMethod = 1; }},
        {"window", [] (auto& s) { s.windowSizeMs = 200.0; }},
        {"distance", [] (auto& s) { s.peakDistanceMs = 3.0; }},
    };

    // The changes add up in the same settings, so each step differs from the last analysed state
    // in one value. The second call shows that the new inputs were remembered.
    for (const auto& change : changes)
    {
        const auto before = analysis.getPeakList();
        change.apply (settings);
        EXPECT_TRUE (analyse()) << change.name;
        EXPECT_NE (analysis.getPeakList(), before) << change.name;
        EXPECT_FALSE (analyse()) << change.name;
    }

    // A distance that rounds to the same number of samples is no change.
    settings.peakDistanceMs = 3.001;
    EXPECT_FALSE (analyse());

    const auto beforeFiles = analysis.getPeakList();
    juce::String error;
    ASSERT_TRUE (arrangement.setFiles ({folder.getChildFile ("room.wav").getFullPathName()}, false, &error));
    EXPECT_TRUE (analyse());
    // Loading the same file again with false as the second argument adds its two channels to the
    // two already there, so the list grows to four.
    EXPECT_EQ (analysis.getPeakList()->size(), 4u);
    EXPECT_NE (analysis.getPeakList(), beforeFiles);
}

TEST_F (ImpulseAnalysisFixture, AnArrangementWithAFingerprintOfZeroIsAnalysedToo)
{
    // The fingerprint of an empty arrangement is 0. That value must not be mistaken for one
    // already analysed, or the first run would be skipped.
    ASSERT_EQ (arrangement.getHashCode(), 0);

    // Nothing to measure: the white-noise measure is 1, lowered by 12 dB.
    EXPECT_TRUE (analyse());
    EXPECT_FLOAT_EQ (analysis.getAutoGain(), 0.25118864f);
    EXPECT_TRUE (analysis.getPeakList()->empty());
    EXPECT_FALSE (analyse());
}

TEST_F (ImpulseAnalysisFixture, BadMethodMeasuresWeightedAndStillRuns)
{
    useStereoImpulse();

    // Going from 0 to 7 runs the analysis again although both measure the same way: the method is
    // compared as it was set, unlike the thresholds above.
    for (const int method : {0, 7})
    {
        settings.autoGainMethod = method;
        EXPECT_TRUE (analyse()) << method;

        // The same samples as in the wave file, built in memory, so the expected gain does not
        // depend on loading.
        VantLib::AudioSampleBufferVant reference (2, 4410, 44100.0);
        reference.samples.clear();
        reference.samples.setSample (0, 100, 1.0f);
        reference.samples.setSample (0, 1000, 0.5f);
        reference.samples.setSample (1, 200, 0.25f);
        EXPECT_FLOAT_EQ (analysis.getAutoGain(), reference.getWeightedGain()) << method;
    }
}

TEST_F (ImpulseAnalysisFixture, AnImpulseThatCannotBeLoadedGivesUnityGainAndIsTriedAgain)
{
    useStereoImpulse();
    settings.autoGainMethod = 2;
    ASSERT_TRUE (analyse());
    const auto peaks = analysis.getPeakList();

    // The arrangement now names an impulse that the library cannot supply.
    arrangement.restore ("nowhere", {});
    EXPECT_FALSE (analyse());
    EXPECT_EQ (analysis.getAutoGain(), 1.0f);
    // A failed load leaves the last peak list in place.
    EXPECT_EQ (analysis.getPeakList(), peaks);
    const int requests = library.memoryRequests;
    EXPECT_GT (requests, 0);

    EXPECT_FALSE (analyse());
    // More requests on the second call show that the failure was not stored as a finished
    // analysis; otherwise the unchanged inputs would have ended the call early.
    EXPECT_GT (library.memoryRequests, requests);
}

TEST_F (ImpulseAnalysisFixture, ACancelledAnalysisPublishesNothingAndRunsAgainNextTime)
{
    useStereoImpulse();
    const auto peaks = analysis.getPeakList();

    // The callback asks for cancellation from its first call.
    EXPECT_FALSE (analyse (BuildCancellation ([] { return true; })));
    EXPECT_EQ (analysis.getPeakList(), peaks);
    EXPECT_EQ (analysis.getAutoGain(), 1.0f);

    // The inputs are the same as in the cancelled call, so a run here shows that they had not been
    // recorded as done.
    EXPECT_TRUE (analyse());
    EXPECT_NE (analysis.getPeakList(), peaks);
}

TEST_F (ImpulseAnalysisFixture, TellsListenersWhatChanged)
{
    ChangeCounter gainChanges, peakChanges;
    analysis.autoGainBroadcaster.addChangeListener (&gainChanges);
    analysis.peakBroadcaster.addChangeListener (&peakChanges);

    useStereoImpulse();
    settings.autoGainMethod = 2;
    ASSERT_TRUE (analyse());
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return peakChanges.count == 1; }, 2000));

    // A new threshold gives a new list; the same peak level keeps the gain (no message).
    settings.relativeThresholdDb = 12.0;
    ASSERT_TRUE (analyse());
    // A count of 0 proves something only after the queue has been emptied; before that, a message
    // could still be waiting.
    ASSERT_TRUE (tovi::test::drainPendingMessages());

    // The gain was 1 before the first run and stayed 1 through both, so no gain message is due,
    // while each run sent one for its new peak list.
    EXPECT_EQ (gainChanges.count, 0);
    EXPECT_EQ (peakChanges.count, 2);

    settings.autoGainMethod = 3;
    ASSERT_TRUE (analyse());
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return gainChanges.count == 1; }, 2000));

    // The counters are locals and end before the fixture's analysis does, so they have to be taken
    // off its broadcasters first.
    analysis.autoGainBroadcaster.removeChangeListener (&gainChanges);
    analysis.peakBroadcaster.removeChangeListener (&peakChanges);
}
