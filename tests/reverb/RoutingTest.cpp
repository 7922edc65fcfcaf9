#include "reverb/ReverbTestSupport.h"

#include <gtest/gtest.h>

using tovi::test::Installation;
using tovi::test::ReverbUnderTest;

namespace
{
constexpr double routingSampleRate = 48000.0;

/** A state chunk of the processor with the fresh-state flag as given. */
juce::MemoryBlock chunkOf (ReverbUnderTest& processor, bool fresh)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    auto root = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    root.setProperty ("StateIsFresh", fresh, nullptr);

    juce::MemoryOutputStream stream;
    root.writeToStream (stream);
    return stream.getMemoryBlock();
}
} // namespace

TEST (ReverbRouting, freshInstanceWithAMonoInputTakesTheMonoLayoutForItsOutputs)
{
    struct Case
    {
        juce::AudioChannelSet outputs;
        int expectedLayout;
    };

    const Case cases[] = {{juce::AudioChannelSet::stereo(), 2000}, {juce::AudioChannelSet::mono(), 1000}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedLayout);
        Installation installation;
        installation.installLibrary();
        ReverbUnderTest processor (installation.folders);

        ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
        ASSERT_TRUE (processor.setChannelLayoutOfBus (false, 0, c.outputs));
        processor.prepareLikeHost (routingSampleRate, 512);

        EXPECT_EQ (processor.getMainData().getParameters().getChannelLayoutCode(), c.expectedLayout);

        // The default state is the one with the routing for the track.
        auto& mainData = processor.getMainData();
        mainData.setChannelLayout (c.expectedLayout == 2000 ? 1000 : 2000, false, false);
        ASSERT_NE (mainData.getParameters().getChannelLayoutCode(), c.expectedLayout);
        processor.restoreDefaultState();
        EXPECT_EQ (processor.getMainData().getParameters().getChannelLayoutCode(), c.expectedLayout);
    }
}

TEST (ReverbRouting, restoredStateKeepsItsRoutingOnAMonoTrack)
{
    Installation installation;
    installation.installLibrary();

    ReverbUnderTest stereo (installation.folders);
    stereo.prepareLikeHost (routingSampleRate, 512);
    const int savedLayout = stereo.getMainData().getParameters().getChannelLayoutCode();
    ASSERT_NE (savedLayout, 2000);

    for (const bool fresh : {false, true})
    {
        SCOPED_TRACE (fresh ? "saved while fresh" : "saved after changes");
        const auto chunk = chunkOf (stereo, fresh);

        ReverbUnderTest mono (installation.folders);
        ASSERT_TRUE (mono.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
        mono.setStateInformation (chunk.getData(), (int) chunk.getSize());
        mono.prepareLikeHost (routingSampleRate, 512);

        EXPECT_EQ (mono.getMainData().getParameters().getChannelLayoutCode(), fresh ? 2000 : savedLayout);
    }
}

TEST (ReverbRouting, channelsAreNamedShortAndLong)
{
    struct Case
    {
        int channel;
        const char* shortForm;
        const char* longForm;
    };

    const Case cases[] = {{0, "L", "Left"}, {1, "R", "Right"}, {2, "3", "Channel 3"}, {-1, "0", "Channel 0"}};

    Installation installation;
    ReverbUnderTest processor (installation.folders);
    processor.prepareLikeHost (routingSampleRate, 512);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        EXPECT_EQ (processor.getInputChannelDisplayName (c.channel, true), c.shortForm);
        EXPECT_EQ (processor.getInputChannelDisplayName (c.channel, false), c.longForm);
        EXPECT_EQ (processor.getOutputChannelDisplayName (c.channel, true), c.shortForm);
        EXPECT_EQ (processor.getOutputChannelDisplayName (c.channel, false), c.longForm);
    }
}
