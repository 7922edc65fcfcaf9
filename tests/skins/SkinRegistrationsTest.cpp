/*
 * Checks the colours a store knows from the start and what registering or asking for an id does to
 * them. A new store is compared with the table of expected registrations, by order, group and
 * default. Later registrations may replace a default and a group, but a colour set by a skin stays
 * in front. Changes are announced asynchronously, so tests that count announcements deliver the
 * pending messages before they look at the count.
 */
#include "skins/ExpectedSkinTables.h"
#include "skins/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace tovi::test;
namespace Ids = VantLib::SkinColourIds;

namespace
{
// Counts change callbacks for as long as it lives. It keeps a reference to the store and detaches
// in its destructor, so it must be declared after the store it watches.
struct StoreChangeCounter : public juce::ChangeListener
{
    explicit StoreChangeCounter (VantLib::SkinDb::SkinStoreInternal& s)
        : store (s)
    {
        store.addChangeListener (this);
    }

    ~StoreChangeCounter() override { store.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    VantLib::SkinDb::SkinStoreInternal& store;
    int count = 0;
};
} // namespace

TEST (SkinRegistrations, aNewStoreListsEveryBuiltInIdInOrderWithItsGroupAndDefault)
{
    SkinStore store;
    const auto entries = store->getColourEntries();

    // Stops the test on a different size, since the loop indexes the expected table by the entries
    // found.
    ASSERT_EQ (entries.size(), std::size (expectedRegistrations));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& expected = expectedRegistrations[i];
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (entries[i].colourId.toString(), expected.id);
        EXPECT_EQ (entries[i].group.toString(), expected.group);
        EXPECT_EQ (entries[i].codeDefault.getARGB(), expected.colour);
        EXPECT_FALSE (entries[i].colourInitialized);
        EXPECT_EQ (entries[i].useCount, 0);
    }
}

TEST (SkinRegistrations, theSixGroupsHoldOneTwoNinetyOneFifteenTenAndEightIds)
{
    SkinStore store;
    std::map<juce::String, int> counts;

    for (const auto& entry : store->getColourEntries())
        ++counts[entry.group.toString()];

    const std::map<juce::String, int> expected{
        {"ToolTipColourGroup", 1},     {"HostColourGroup", 2},
        {"FlatDesignColourGroup", 91}, {"SpectrumDisplayColourGroup", 15},
        {"DiagramColourGroup", 10},    {"ScrollingWaveform_DisplayGroup", 8}};
    // Comparing whole maps also catches a group that should not exist. The six counts add up to
    // 127.
    EXPECT_EQ (counts, expected);
}

TEST (SkinRegistrations, readsOfANewStoreGiveTheDefaultsIncludingTheHalfTransparentOnes)
{
    const struct
    {
        juce::Identifier id;
        juce::uint32 colour;
    } cases[] = {
        {Ids::FlatDesign__Surface_Panel, 0x80000000},
        {Ids::FlatDesign__Fader_Outline, 0x80808080},
        {Ids::FlatDesign_Level_Meter_Max, 0x00ffffff},
        {Ids::FlatDesign_Level_Meter_Outline, 0x00000000},
        {Ids::Tool_Tip_Colour, 0xff008000},
        {Ids::FlatDesign__Top_Gradient_1, 0xff2c7eba},
    };

    SkinStore store;

    for (const auto& c : cases)
        EXPECT_EQ (store->getColour (c.id, juce::Colours::hotpink, true).getARGB(), c.colour)
            << c.id.toString();
}

TEST (SkinRegistrations, readingAnUnknownIdGivesTheFallbackAndCreatesNoEntry)
{
    SkinStore store;

    // The fallback is handed back for this one call and not remembered, which the entry count
    // below confirms.
    EXPECT_EQ (store->getColour ("ZoomBarKnobColour", juce::Colour (0xff123456), true).getARGB(),
               0xff123456u);
    EXPECT_EQ (store->getColourEntries().size(), std::size (expectedRegistrations));
    // For an id with no entry, entryOf gives one with an empty identifier.
    EXPECT_EQ (entryOf (*store, "ZoomBarKnobColour").colourId, juce::Identifier());
}

TEST (SkinRegistrations, registeringAgainUnchangedAnnouncesNothingWhileAChangeIsAnnouncedOnce)
{
    SkinStore store;
    StoreChangeCounter counter (*store);
    ASSERT_TRUE (deliverPendingMessages()); // the construction's own announcement
    // Starts the count afresh once the construction's message has been taken in.
    counter.count = 0;

    store->registerColour (Ids::Diagram_Marker, VantLib::SkinColourGroups::DiagramColourGroup,
                           juce::Colour (0xffff0000));
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (counter.count, 0);

    // Only the default differs from the registration before, and that is enough for an
    // announcement.
    store->registerColour (Ids::Diagram_Marker, VantLib::SkinColourGroups::DiagramColourGroup,
                           juce::Colour (0xff00ff00));
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (counter.count, 1);
}

TEST (SkinRegistrations, registeringANewDefaultNeverOverridesAColourASkinHasSet)
{
    SkinStore store;
    store->readColours (makeSkinDocument ({{"Diagram_Marker", "ff336699", "1", {}}}), false);

    // Both the group and the default change here, on an entry whose skin colour is already set.
    // The new values are stored, yet the shown colour remains ff336699.
    store->registerColour (Ids::Diagram_Marker, "OtherGroup", juce::Colour (0xff00ff00));

    const auto entry = entryOf (*store, Ids::Diagram_Marker);
    EXPECT_EQ (entry.codeDefault.getARGB(), 0xff00ff00u);
    EXPECT_EQ (entry.group.toString(), "OtherGroup");
    EXPECT_TRUE (entry.colourInitialized);
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), 0xff336699u);
}
