#include "reverb/ReverbTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** The rate the running analyser was built for; 0 without one. */
double analysedRate (Tovi3AudioProcessor& processor)
{
    auto& thread = processor.getAnalyzerThread();
    const juce::ScopedLock sl (thread.getThreadLock());
    return thread.getAnalyzer() != nullptr ? thread.getAnalyzer()->getSampleRate() : 0.0;
}
} // namespace

TEST (ReverbAnalyzerRate, aNewRateReachesTheRunningAnalyserFromTheMessageThreadAndFromAnyOther)
{
    tovi::test::Installation installation;
    installation.installLibrary();
    tovi::test::ReverbUnderTest processor (installation.folders);
    processor.prepareLikeHost (48000.0, 512);
    processor.editorOpened();

    auto& thread = processor.getAnalyzerThread();
    thread.updateAnalyzer();
    ASSERT_TRUE (thread.isThreadRunning());
    ASSERT_EQ (analysedRate (processor), 48000.0);

    // On the message thread the analyser is rebuilt at once.
    processor.prepareLikeHost (44100.0, 512);
    EXPECT_EQ (analysedRate (processor), 44100.0);
    EXPECT_TRUE (thread.isThreadRunning());

    // A host's own thread only hands the rate over; the analyser rebuilds through the message
    // thread, which stays free meanwhile.
    std::atomic<bool> prepared{false};
    std::thread host (
        [&]
        {
            processor.prepareLikeHost (96000.0, 512);
            prepared = true;
        });

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return prepared.load(); }, 10000));
    host.join();

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return analysedRate (processor) == 96000.0; }, 10000));
    EXPECT_TRUE (thread.isThreadRunning());
}
