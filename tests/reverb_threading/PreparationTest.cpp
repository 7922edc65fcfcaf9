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
    struct Case
    {
        const char* name;
        bool monoFirst;
        juce::AudioChannelSet input;
        int expectedLayout;
    };

    // A fresh instance picks the routing for its track: mono to stereo on a mono track, and on a
    // stereo track after a mono one the true stereo routing of its four-channel default impulse.
    const Case cases[] = {{"mono track", false, juce::AudioChannelSet::mono(), 2000},
                          {"stereo track after a mono one", true, juce::AudioChannelSet::stereo(), 4000}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tovi::test::Installation installation;
        installation.installLibrary();
        SlowSavingReverb processor (installation.folders);
        auto& mainData = processor.getMainData();

        if (c.monoFirst)
        {
            ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
            processor.prepareLikeHost (48000.0, 512);
            ASSERT_EQ (mainData.getParameters().getChannelLayoutCode(), 2000);
        }

        ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, c.input));

        // A save in progress holds the state lock.
        processor.holdSaves = true;
        std::thread saver (
            [&]
            {
                juce::MemoryBlock chunk;
                processor.getStateInformation (chunk);
            });
        ASSERT_TRUE (processor.saveEntered.wait (5000));

        // A host prepares from its audio thread.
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

        ASSERT_EQ (mainData.getParameters().getChannelLayoutCode(), c.expectedLayout);

        // The message thread stores the default state with that routing.
        ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (1));
        mainData.setChannelLayout (1000, false, false);
        processor.restoreDefaultState();
        EXPECT_EQ (mainData.getParameters().getChannelLayoutCode(), c.expectedLayout);
    }
}
