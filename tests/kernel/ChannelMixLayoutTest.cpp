/*
 * Compares the routing of each layout code with one derived here from the layout's channel counts
 * and impulse type, then checks the tree in which routings are stored. ConvolutionParameters keeps
 * such a tree and finds its code by comparing routings, giving 0 when none fits. The last test
 * checks that storing an equal routing counts as no change and notifies nobody.
 */
#include "kernel/ChannelMixLayout.h"
#include "kernel/ConvolutionParameters.h"

#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using VantLib::ConvolutionRouting;

namespace
{
/** Which impulse channel carries each connection. */
enum class Impulse
{
    mono,             // one channel for every connection
    stereo,           // channel n feeds output n
    trueStereoDirect, // of the four channels (LL, LR, RL, RR) only LL and RR
    trueStereo        // all four: channel 2 * input side + output
};

struct Layout
{
    int code;
    const char* name;
    int numInputs, numOutputs;
    Impulse impulse;
};

// The seven codes in their search order, with the names a load shows.
const Layout layouts[] = {
    {1000, "Mono to Mono", 1, 1, Impulse::mono},
    {2000, "Mono to Stereo", 1, 2, Impulse::stereo},
    {2001, "Mono to Stereo (LL/RR)", 1, 2, Impulse::trueStereoDirect},
    {2500, "Stereo In (Mono Impulse) to Stereo", 2, 2, Impulse::mono},
    {3000, "Stereo to Stereo", 2, 2, Impulse::stereo},
    {3001, "Stereo to Stereo (LL/RR)", 2, 2, Impulse::trueStereoDirect},
    {4000, "True Stereo", 2, 2, Impulse::trueStereo},
};

/** The connections a layout makes, worked out from its channels: a mono input feeds every
    output, stereo inputs feed their own side only, and a true-stereo impulse crosses over as well.
    Entries run by input, then by output. */
ConvolutionRouting connectionsOf (const Layout& layout)
{
    ConvolutionRouting routing;

    // Routings are equal only if their entries come in the same order, so the nesting of these
    // loops is part of the expected result.
    for (int input = 0; input < layout.numInputs; ++input)
    {
        for (int output = 0; output < layout.numOutputs; ++output)
        {
            const bool monoInput = layout.numInputs == 1;

            // Stereo layouts other than true stereo have no crossing connections: for code 3000,
            // input 0 to output 1 is left out.
            if (! monoInput && input != output && layout.impulse != Impulse::trueStereo)
                continue;

            // The side a signal comes from: a mono input stands in for both.
            const int side = monoInput ? output : input;
            int impulseChannel = 0;

            // A mono impulse stays at channel 0. With four channels, code 3001 takes input 1 to
            // output 1 through 2 * 1 + 1 = 3, code 4000 takes input 1 to output 0 through channel
            // 2, and code 2001 feeds output 1 from channel 3, because its mono input takes the
            // side of the output.
            if (layout.impulse == Impulse::stereo)
                impulseChannel = output;
            else if (layout.impulse == Impulse::trueStereoDirect || layout.impulse == Impulse::trueStereo)
                impulseChannel = 2 * side + output;

            routing.push_back ({input, impulseChannel, output});
        }
    }

    return routing;
}
} // namespace

TEST (ChannelMixLayout, everyCodeHasItsRoutingAndNameAndRoundTripsThroughItsTree)
{
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.code);
        const auto expected = connectionsOf (layout);
        EXPECT_EQ (VantLib::createChannelLayout (layout.code), expected);
        EXPECT_EQ (VantLib::getChannelLayoutName (layout.code), layout.name);
        EXPECT_EQ (VantLib::readChannelMixLayout (VantLib::writeChannelMixLayout (expected)), expected);

        // Fresh parameters hold no routing, so setting any of the codes has to report a change.
        VantLib::ConvolutionParameters parameters;
        EXPECT_TRUE (parameters.setChannelLayout (layout.code));
        EXPECT_EQ (parameters.getChannelLayoutCode(), layout.code);
    }

    // Anchors: the first and the fullest routing, entry by entry.
    EXPECT_EQ (VantLib::createChannelLayout (1000), (ConvolutionRouting{{0, 0, 0}}));
    EXPECT_EQ (VantLib::createChannelLayout (4000),
               (ConvolutionRouting{{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}}));
}

TEST (ChannelMixLayout, everyRoutingStaysWithinItsChannelsAndUsesEveryInputAndOutput)
{
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.code);
        // The LL/RR layouts count four channels although they use two of them, since their second
        // one is channel 3.
        const int numImpulseChannels =
            layout.impulse == Impulse::mono ? 1 : (layout.impulse == Impulse::stereo ? 2 : 4);
        std::vector<bool> inputUsed ((size_t) layout.numInputs), outputFed ((size_t) layout.numOutputs);

        for (const auto& route : VantLib::createChannelLayout (layout.code))
        {
            // These must stop the test on failure, because the values index the vectors below.
            ASSERT_TRUE (route.input >= 0 && route.input < layout.numInputs);
            ASSERT_TRUE (route.impulseChannel >= 0 && route.impulseChannel < numImpulseChannels);
            ASSERT_TRUE (route.output >= 0 && route.output < layout.numOutputs);
            inputUsed[(size_t) route.input] = true;
            outputFed[(size_t) route.output] = true;
        }

        EXPECT_EQ (std::count (inputUsed.begin(), inputUsed.end(), true), layout.numInputs);
        EXPECT_EQ (std::count (outputFed.begin(), outputFed.end(), true), layout.numOutputs);
    }
}

TEST (ChannelMixLayout, anUnknownCodeHasAnEmptyRoutingAndNoName)
{
    // 1500 lies between two known codes, so this also shows that no neighbouring layout is chosen.
    EXPECT_TRUE (VantLib::createChannelLayout (1500).empty());
    EXPECT_TRUE (VantLib::getChannelLayoutName (1500).isEmpty());

    const auto tree = VantLib::writeChannelMixLayout ({});
    EXPECT_EQ (tree.getType().toString(), "ConvChannelMixLayout");
    EXPECT_EQ (tree.getNumChildren(), 0);
}

TEST (ChannelMixLayout, treeFormatWritesInIrOutAsInts)
{
    // Three different numbers, so that swapped fields would be noticed.
    const auto tree = VantLib::writeChannelMixLayout ({{1, 3, 2}});
    ASSERT_EQ (tree.getNumChildren(), 1);

    const auto item = tree.getChild (0);
    EXPECT_EQ (item.getType().toString(), "ConvChannelMixItem");
    ASSERT_EQ (item.getNumProperties(), 3);
    EXPECT_EQ (item.getPropertyName (0).toString(), "In");
    EXPECT_EQ (item.getPropertyName (1).toString(), "IR");
    EXPECT_EQ (item.getPropertyName (2).toString(), "Out");
    // The type is checked apart from the value, because a var that holds text would convert to the
    // right int as well.
    EXPECT_TRUE (item["In"].isInt());
    EXPECT_EQ ((int) item["IR"], 3);
}

TEST (ChannelMixLayout, missingFieldsReadAsMinusOne)
{
    juce::ValueTree tree ("ConvChannelMixLayout");
    tree.appendChild (
        juce::ValueTree ("ConvChannelMixItem").setProperty ("In", 1, nullptr).setProperty ("Out", 2, nullptr),
        nullptr);
    // The child's type is not looked at when reading: any child becomes an entry, here one with
    // all three fields at -1.
    tree.appendChild (juce::ValueTree ("AnyType"), nullptr);

    const ConvolutionRouting expected{{1, -1, 2}, {-1, -1, -1}};
    EXPECT_EQ (VantLib::readChannelMixLayout (tree), expected);
    EXPECT_TRUE (VantLib::readChannelMixLayout (juce::ValueTree()).empty());
}

TEST (ChannelMixLayout, storedRoutingMatchesACodeOnlyEntryForEntryInOrder)
{
    // Besides an exact match, the cases hold the same entries in another order, the full
    // true-stereo routing with a fifth entry added, and an empty routing. The last three give 0,
    // so neither a matching set nor a matching beginning is enough.
    const std::vector<std::pair<ConvolutionRouting, int>> cases{
        {{{0, 0, 0}, {0, 1, 1}}, 2000},
        {{{0, 1, 1}, {0, 0, 0}}, 0},
        {{{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}, {1, 1, 1}}, 0},
        {{}, 0},
    };

    for (const auto& [routing, code] : cases)
    {
        VantLib::ConvolutionParameters parameters;
        parameters.setInterconnectionLayout (VantLib::writeChannelMixLayout (routing));
        EXPECT_EQ (parameters.getChannelLayoutCode(), code);
    }

    VantLib::ConvolutionParameters nothingStored;
    EXPECT_FALSE (nothingStored.getInterconnectionLayout().isValid());
    EXPECT_EQ (nothingStored.getChannelLayoutCode(), 0);
}

TEST (ChannelMixLayout, storingAnEquivalentRoutingChangesNothingAndSendsNothing)
{
    VantLib::ConvolutionParameters parameters;
    tovi::test::ChangeCounter routingChanges (parameters.routingBroadcaster);

    EXPECT_TRUE (parameters.setChannelLayout (3000));
    // Change messages arrive asynchronously. The first one must be in before the second store, or
    // it could be taken for a message caused by that store.
    tovi::test::pumpMessagesUntil ([&] { return routingChanges.count == 1; }, 2000);
    const int changeCount = parameters.changeCount.load();

    // This is the routing of code 3000 in a newly made tree, so only a comparison by content can
    // find it equal.
    EXPECT_FALSE (
        parameters.setInterconnectionLayout (VantLib::writeChannelMixLayout ({{0, 0, 0}, {1, 1, 1}})));
    // Pending messages are delivered before the count is read, so that an unwanted notification
    // would be seen.
    ASSERT_TRUE (tovi::test::drainPendingMessages());

    EXPECT_EQ (routingChanges.count, 1);
    EXPECT_EQ (parameters.changeCount.load(), changeCount);
}
