/*
 * Checks which channel layout and impulse files the reverb routes when a host gives it mono or
 * stereo buses, and when that choice gives way to a later layout. The helpers play the host: they
 * set the buses and prepare, save or load from a host thread, and the tests then read the result
 * as a layout code with file paths or as rendered audio. An instance that was prepared for stereo
 * alone supplies the sound a rerouted one has to match sample for sample. A fresh default routing
 * follows the input, whereas a chosen or no longer fresh one stays.
 */
#include "reverb/ReverbTestSupport.h"

#include "support/HostSave.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using tovi::test::Installation;
using tovi::test::ReverbUnderTest;

namespace
{
constexpr double routingSampleRate = 48000.0;
constexpr int routingBlockSize = 512;
constexpr int monoToStereoRouting = 2000;
constexpr int monoToMonoRouting = 1000;

/** A state chunk of the processor, saved on a host's thread, with the fresh-state flag as given. */
juce::MemoryBlock chunkOf (ReverbUnderTest& processor, bool fresh)
{
    // The saved tree is decoded, given the wanted flag and encoded again, so a test does not
    // depend on how long the instance has existed when it is saved. The rest of the state passes
    // through as it was.
    const auto chunk = tovi::test::saveOnHostThread (processor);
    auto root = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    root.setProperty ("StateIsFresh", fresh, nullptr);

    juce::MemoryOutputStream stream;
    root.writeToStream (stream);
    return stream.getMemoryBlock();
}

/** The host gives the main buses these channel counts and prepares, from its own thread. */
void prepareOnRoutingHost (ReverbUnderTest& processor, int numInputs, int numOutputs)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numInputs));
    buses.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numOutputs));

    tovi::test::callOnHostThread (
        [&]
        {
            // The layout has to be in place before the preparation, which settles the routing for
            // the buses it finds. A refused layout is reported with its counts, such as 1x2, and
            // the preparation still runs, because this check does not end the lambda.
            EXPECT_TRUE (processor.setBusesLayout (buses)) << numInputs << "x" << numOutputs;
            processor.prepareLikeHost (routingSampleRate, routingBlockSize);
        });
}

void loadOnRoutingHost (ReverbUnderTest& processor, const juce::MemoryBlock& chunk)
{
    tovi::test::callOnHostThread (
        [&] { processor.setStateInformation (chunk.getData(), (int) chunk.getSize()); });
}

/** The default impulse's sibling made for a mono input on stereo outputs, of a sound of its own. */
juce::File installStereoSibling (const Installation& installation)
{
    const auto sibling = installation.getLibraryFolder().getChildFile ("Church stereo.tovi3");
    // Each side takes the opposite channel of the default impulse at half level: channel 0 holds
    // 0.5 times the samples of channel 1. A render that picks this file where the default one
    // belongs then shows up in a sample comparison.
    tovi::test::writeImpulseFile (sibling, 2, tovi::test::defaultImpulseLength,
                                  [] (int channel, int index)
                                  { return 0.5f * tovi::test::defaultImpulseSample (1 - channel, index); });
    return sibling;
}

/** A different noise burst on each side, then the reverb's whole tail. */
juce::AudioBuffer<float> stereoRoutingInput()
{
    // The burst takes 1024 samples and the buffer is 2048 samples longer than the impulse, so 1024
    // samples remain after the end of the tail. The fixed last argument must give the same noise
    // on each call, since the renders being compared and isWetOn build this input separately.
    return tovi::test::makeBurst (2, tovi::test::defaultImpulseLength + 4 * routingBlockSize,
                                  2 * routingBlockSize, 23);
}

/** What a fresh instance that a host prepares for a stereo track plays. */
juce::AudioBuffer<float> renderOfFreshStereoInstance (const Installation& installation)
{
    ReverbUnderTest stereo (installation.folders);
    // The first preparation is already 2x2, so this instance never held a mono routing that could
    // leave traces in the reference.
    prepareOnRoutingHost (stereo, 2, 2);
    return stereo.render (stereoRoutingInput(), {routingBlockSize});
}

/** Whether the render carries reverb on the given side, beyond the dry input. */
bool isWetOn (const juce::AudioBuffer<float>& render, int channel)
{
    return tovi::test::largestChannelDifference (render, stereoRoutingInput(), channel) > 0.01f;
}

/** What a routing is: its layout and the impulse files it routes, a line each. */
struct RoutingInUse
{
    int layout;
    juce::String files;
};

RoutingInUse routingInUseOf (ReverbUnderTest& processor)
{
    auto& mainData = processor.getMainData();
    // The paths are joined in their order, so one string comparison covers the number, names and
    // order of the files. A file that several items use counts once.
    return {mainData.getParameters().getChannelLayoutCode(),
            mainData.getArrangement().getDistinctFilePaths().joinIntoString ("\n")};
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
        // Moves to the other code first, 1000 where 2000 is expected and the reverse. Otherwise a
        // restore that did nothing would pass as well.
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
    // If the stereo instance were already on 2000, both rounds below would expect the same code
    // and could not tell a kept routing from a newly chosen one.
    ASSERT_NE (savedLayout, 2000);

    // The same instance is saved under both flags. The chunk marked false has to keep its saved
    // layout on the mono input, while the one marked true has given way to 2000 once the instance
    // is prepared.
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

TEST (ReverbRouting, freshInstancePreparedForAMonoInputAndThenAStereoOneSoundsAsAFreshStereoInstance)
{
    struct Case
    {
        const char* name;
        int monoOutputs;
        bool stereoSibling;
    };

    const Case cases[] = {{"1x1, then 2x2", 1, true},
                          {"1x2, then 2x2", 2, true},
                          {"1x2 without a stereo sibling, then 2x2", 2, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Installation installation;
        installation.installLibrary();

        if (c.stereoSibling)
            installStereoSibling (installation);

        const auto reference = renderOfFreshStereoInstance (installation);
        // A dry reference would let an instance without any reverb pass the comparison below, so
        // both sides must be wet first.
        ASSERT_TRUE (isWetOn (reference, 0) && isWetOn (reference, 1));

        ReverbUnderTest processor (installation.folders);
        // Read before any preparation, so it holds the routing the instance starts with. The
        // restored default is measured against it at the end.
        const auto freshRouting = routingInUseOf (processor);
        prepareOnRoutingHost (processor, 1, c.monoOutputs);
        ASSERT_EQ (routingInUseOf (processor).layout,
                   c.monoOutputs == 2 ? monoToStereoRouting : monoToMonoRouting);
        // The next preparation may reroute only while the state is fresh, and freshness runs out
        // with time. A slow machine should stop here with this message rather than later with a
        // puzzling sample difference.
        ASSERT_TRUE (processor.isStateFresh()) << "the machine took over four seconds";

        prepareOnRoutingHost (processor, 2, 2);

        // Exact equality can be asked for because both renders share the input, the sample rate
        // and the block size.
        EXPECT_EQ (tovi::test::largestSampleDifference (
                       processor.render (stereoRoutingInput(), {routingBlockSize}), reference),
                   0.0f);

        // The default state has the stereo routing again, once the message thread has stored it.
        ASSERT_TRUE (tovi::test::pumpMessagesPastTimerInterval (1));
        // Leaves the default on purpose, so that the restore has to bring back both the layout and
        // the files noted before the first preparation.
        processor.getMainData().setChannelLayout (monoToMonoRouting, false, false);
        processor.restoreDefaultState();
        EXPECT_EQ (routingInUseOf (processor).layout, freshRouting.layout);
        EXPECT_EQ (routingInUseOf (processor).files, freshRouting.files);
    }
}

TEST (ReverbRouting, stateSavedFreshOnAMonoInputSoundsAsAFreshStereoInstanceOnAStereoInput)
{
    struct Case
    {
        const char* name;
        int monoOutputs;
        bool loadedIntoPreparedInstance;
    };

    const Case cases[] = {{"1x1, loaded before the preparation", 1, false},
                          {"1x2, loaded before the preparation", 2, false},
                          {"1x1, loaded into a prepared instance", 1, true},
                          {"1x2, loaded into a prepared instance", 2, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Installation installation;
        installation.installLibrary();
        installStereoSibling (installation);
        const auto reference = renderOfFreshStereoInstance (installation);

        ReverbUnderTest mono (installation.folders);
        prepareOnRoutingHost (mono, 1, c.monoOutputs);
        ASSERT_EQ (routingInUseOf (mono).layout,
                   c.monoOutputs == 2 ? monoToStereoRouting : monoToMonoRouting);
        // The flag is forced, so time spent on the reference and the preparations cannot turn this
        // into a state that keeps its mono routing.
        const auto chunk = chunkOf (mono, true);

        ReverbUnderTest stereo (installation.folders);

        // The order decides which call has to reroute. In a prepared instance the load must do it,
        // as no preparation follows; otherwise the mono routing is loaded first and must give way
        // when the host prepares 2x2.
        if (c.loadedIntoPreparedInstance)
        {
            prepareOnRoutingHost (stereo, 2, 2);
            loadOnRoutingHost (stereo, chunk);
        }
        else
        {
            loadOnRoutingHost (stereo, chunk);
            prepareOnRoutingHost (stereo, 2, 2);
        }

        EXPECT_EQ (tovi::test::largestSampleDifference (
                       stereo.render (stereoRoutingInput(), {routingBlockSize}), reference),
                   0.0f);
    }
}

TEST (ReverbRouting, routingChosenOnAMonoInputOrNoLongerFreshStaysOnAStereoInput)
{
    struct Case
    {
        const char* name;
        // Runs between the mono and the stereo preparation, to replace or pin the routing that the
        // first one chose.
        std::function<void (ReverbUnderTest&, const Installation&)> change;
        bool freshAfterTheChange;
    };

    const Case cases[] = {{"the user picks another layout",
                           [] (ReverbUnderTest& processor, const Installation&)
                           { processor.getMainData().setChannelLayout (2001, true, true); },
                           true},
                          {"the user loads a stereo impulse",
                           [] (ReverbUnderTest& processor, const Installation& installation)
                           {
                               const auto hall =
                                   installation.getLibraryFolder().getChildFile ("Hall stereo.tovi3");
                               tovi::test::writeImpulseFile (hall, 2, tovi::test::defaultImpulseLength);
                               processor.getMainData().loadImpulseFiles ({hall.getFullPathName()});
                           },
                           true},
                          {"a host loads the state as saved after the fresh time",
                           [] (ReverbUnderTest& processor, const Installation&)
                           { loadOnRoutingHost (processor, chunkOf (processor, false)); },
                           false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Installation installation;
        installation.installLibrary();
        installStereoSibling (installation);

        ReverbUnderTest processor (installation.folders);
        prepareOnRoutingHost (processor, 1, 2);
        ASSERT_EQ (routingInUseOf (processor).layout, monoToStereoRouting);

        c.change (processor, installation);
        // Taken after the change instead of being listed in the table: what counts is that the
        // stereo preparation leaves the routing alone, whichever layout the change led to.
        const auto chosen = routingInUseOf (processor);
        // Pins down the reason the routing stays. In the first two rounds a user's choice holds
        // although the state is still fresh; in the third the state has stopped being fresh.
        ASSERT_EQ (processor.isStateFresh(), c.freshAfterTheChange);

        // This step from 1x2 to 2x2 is the one that returns an untouched fresh instance to its
        // stereo routing in the tests above.
        prepareOnRoutingHost (processor, 2, 2);

        EXPECT_EQ (routingInUseOf (processor).layout, chosen.layout);
        EXPECT_EQ (routingInUseOf (processor).files, chosen.files);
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

    // Indices 0 and 1 have words of their own, and the others tried here are numbered as index
    // plus one: 2 reads Channel 3, and the out-of-range -1 reads Channel 0 instead of failing.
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
