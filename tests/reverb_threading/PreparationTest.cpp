#include "reverb/ReverbTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A processor whose saves can be held in the middle, with the state lock taken. */
class SlowSavingReverb : public tovi::test::ReverbUnderTest
{
public:
    using ReverbUnderTest::ReverbUnderTest;

    void saveState (juce::ValueTree& data) override
    {
        ReverbUnderTest::saveState (data);

        if (holdSaves.load())
        {
            saveEntered.signal();
            saveMayEnd.wait (10000);
        }
    }

    std::atomic<bool> holdSaves{false};
    juce::WaitableEvent saveEntered, saveMayEnd;
};
} // namespace

TEST (ReverbPreparation, preparationOffTheMessageThreadDoesNotWaitForASaveAndStoresTheDefaultStateLater)
{
    tovi::test::Installation installation;
    installation.installLibrary();
    SlowSavingReverb processor (installation.folders);
    ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));

    // A save in progress holds the state lock.
    processor.holdSaves = true;
    std::thread saver (
        [&]
        {
            juce::MemoryBlock chunk;
            processor.getStateInformation (chunk);
        });
    ASSERT_TRUE (processor.saveEntered.wait (5000));

    // A host prepares from its audio thread: a fresh instance on a mono track picks its routing.
    juce::WaitableEvent prepared;
    std::thread host (
        [&]
        {
            processor.prepareLikeHost (48000.0, 512);
            prepared.signal();
        });

    EXPECT_TRUE (prepared.wait (5000));
    processor.holdSaves = false;
    processor.saveMayEnd.signal();
    host.join();
    saver.join();

    auto& mainData = processor.getMainData();
    ASSERT_EQ (mainData.getParameters().getChannelLayoutCode(), 2000);

    // The message thread stores the default state with that routing.
    ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (1));
    mainData.setChannelLayout (1000, false, false);
    processor.restoreDefaultState();
    EXPECT_EQ (mainData.getParameters().getChannelLayoutCode(), 2000);
}
