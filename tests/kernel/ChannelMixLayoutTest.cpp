#include "kernel/ChannelMixLayout.h"
#include "kernel/ConvolutionParameters.h"

#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using VantLib::ConvolutionRouting;

namespace
{
struct LayoutCase
{
    int code;
    const char* name;
    ConvolutionRouting routing;
};

const std::vector<LayoutCase> layouts{
    {1000, "Mono to Mono", {{0, 0, 0}}},
    {2000, "Mono to Stereo", {{0, 0, 0}, {0, 1, 1}}},
    {2001, "Mono to Stereo (LL/RR)", {{0, 0, 0}, {0, 3, 1}}},
    {2500, "Stereo In (Mono Impulse) to Stereo", {{0, 0, 0}, {1, 0, 1}}},
    {3000, "Stereo to Stereo", {{0, 0, 0}, {1, 1, 1}}},
    {3001, "Stereo to Stereo (LL/RR)", {{0, 0, 0}, {1, 3, 1}}},
    {4000, "True Stereo", {{0, 0, 0}, {0, 1, 1}, {1, 2, 0}, {1, 3, 1}}},
};
} // namespace

TEST (ChannelMixLayout, everyCodeHasItsRoutingAndNameAndRoundTripsThroughItsTree)
{
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.code);
        EXPECT_EQ (VantLib::createChannelLayout (layout.code), layout.routing);
        EXPECT_EQ (VantLib::getChannelLayoutName (layout.code), layout.name);
        EXPECT_EQ (VantLib::readChannelMixLayout (VantLib::writeChannelMixLayout (layout.routing)),
                   layout.routing);

        VantLib::ConvolutionParameters parameters;
        EXPECT_TRUE (parameters.setChannelLayout (layout.code));
        EXPECT_EQ (parameters.getChannelLayoutCode(), layout.code);
    }
}

TEST (ChannelMixLayout, anUnknownCodeHasAnEmptyRoutingAndNoName)
{
    EXPECT_TRUE (VantLib::createChannelLayout (1500).empty());
    EXPECT_TRUE (VantLib::getChannelLayoutName (1500).isEmpty());

    const auto tree = VantLib::writeChannelMixLayout ({});
    EXPECT_EQ (tree.getType().toString(), "ConvChannelMixLayout");
    EXPECT_EQ (tree.getNumChildren(), 0);
}

TEST (ChannelMixLayout, treeFormatWritesInIrOutAsInts)
{
    const auto tree = VantLib::writeChannelMixLayout ({{1, 3, 2}});
    ASSERT_EQ (tree.getNumChildren(), 1);

    const auto item = tree.getChild (0);
    EXPECT_EQ (item.getType().toString(), "ConvChannelMixItem");
    ASSERT_EQ (item.getNumProperties(), 3);
    EXPECT_EQ (item.getPropertyName (0).toString(), "In");
    EXPECT_EQ (item.getPropertyName (1).toString(), "IR");
    EXPECT_EQ (item.getPropertyName (2).toString(), "Out");
    EXPECT_TRUE (item["In"].isInt());
    EXPECT_EQ ((int) item["IR"], 3);
}

TEST (ChannelMixLayout, missingFieldsReadAsMinusOne)
{
    juce::ValueTree tree ("ConvChannelMixLayout");
    tree.appendChild (
        juce::ValueTree ("ConvChannelMixItem").setProperty ("In", 1, nullptr).setProperty ("Out", 2, nullptr),
        nullptr);
    tree.appendChild (juce::ValueTree ("AnyType"), nullptr);

    const ConvolutionRouting expected{{1, -1, 2}, {-1, -1, -1}};
    EXPECT_EQ (VantLib::readChannelMixLayout (tree), expected);
    EXPECT_TRUE (VantLib::readChannelMixLayout (juce::ValueTree()).empty());
}

TEST (ChannelMixLayout, storedRoutingMatchesACodeOnlyEntryForEntryInOrder)
{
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
    tovi::test::pumpMessagesUntil ([&] { return routingChanges.count == 1; }, 2000);
    const int changeCount = parameters.changeCount.load();

    EXPECT_FALSE (
        parameters.setInterconnectionLayout (VantLib::writeChannelMixLayout ({{0, 0, 0}, {1, 1, 1}})));
    tovi::test::pumpMessagesFor (50);

    EXPECT_EQ (routingChanges.count, 1);
    EXPECT_EQ (parameters.changeCount.load(), changeCount);
}
