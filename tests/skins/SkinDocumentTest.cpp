/*
 * Checks how skin documents pass into and out of the store. Each test starts a store of its own,
 * feeds it trees built by makeSkinDocument through readColours, and then looks at the result as
 * the shown colour, as the raw entry, or as the tree that writeColours gives back. The last
 * argument of readColours picks the target: false sets skin colours, true sets code defaults and
 * groups. Several tests read one document first, so that the effect of a second one can be told
 * from the starting state.
 */
#include "skins/ExpectedSkinTables.h"
#include "skins/SkinTestSupport.h"

#include <gtest/gtest.h>

using namespace tovi::test;
namespace Ids = VantLib::SkinColourIds;

namespace
{
// A missing Colours child or an unlisted id gives an invalid tree instead of an error, because
// lookups on an invalid ValueTree are themselves invalid. The last test in the file uses that to
// show that an id was not written.
juce::ValueTree colourOf (const juce::ValueTree& skin, const juce::String& id)
{
    return skin.getChildWithName ("Colours").getChildWithProperty ("id", id);
}
} // namespace

TEST (SkinDocuments, coloursAreWrittenInLowerCaseHexWithoutLeadingZeros)
{
    const struct
    {
        const char* id;
        juce::uint32 colour;
        const char* text;
    } cases[] = {{"Diagram_Marker", 0x00000000, "0"},
                 {"Diagram_Lines", 0x00ffffff, "ffffff"},
                 {"Diagram_Labels", 0xff2c7eba, "ff2c7eba"},
                 {"Diagram_Outline", 0x0000000a, "a"}};

    SkinStore store;

    for (const auto& c : cases)
    {
        // A row holds the id, the colour text, the colourInitialized flag and the group. The flag
        // is "1" here so that the colour counts as set and is the one written back.
        store->readColours (makeSkinDocument ({{c.id, juce::String::toHexString (c.colour), "1", {}}}),
                            false);
        const auto written = colourOf (store->writeColours (productSkinClient()), c.id);

        EXPECT_EQ (written["colour"].toString(), c.text) << c.id;
    }
}

// Characters that are not hex digits are passed over. In "0x1234567890" the x is dropped, leaving
// 01234567890, and the last eight digits give 0x34567890. A text with no hex digit at all counts
// as 0, like an empty or absent one.
TEST (SkinDocuments, colourTextsAreReadByTheirHexDigitsOnlyWithTheLastEightCounting)
{
    const struct
    {
        // Optional, so that a missing colour attribute can be tested apart from an empty one.
        std::optional<juce::String> text;
        juce::uint32 colour;
    } cases[] = {{"FF336699", 0xff336699},  {"336699", 0x00336699},       {"", 0x00000000},
                 {"xyz", 0x00000000},       {"0x1234567890", 0x34567890}, {"#ff-2c-7e-ba", 0xff2c7eba},
                 {std::nullopt, 0x00000000}};

    SkinStore store;

    for (const auto& c : cases)
    {
        store->readColours (makeSkinDocument ({{"Diagram_Marker", c.text, "1", {}}}), false);
        EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), c.colour) << c.text.value_or ("(absent)");
    }
}

TEST (SkinDocuments, eachColourIsWrittenWithIdColourFlagAndGroupInThatOrder)
{
    SkinStore store;
    store->readColours (makeSkinDocument ({{"Diagram_Marker", "ff112233", "1", {}}}), false);

    const auto xml = store->writeColours (productSkinClient()).createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Skin");
    // The written skin carries no name of its own.
    EXPECT_EQ (xml->getNumAttributes(), 0);

    const auto* colours = xml->getChildByName ("Colours");
    ASSERT_NE (colours, nullptr);

    for (const auto* c : colours->getChildIterator())
    {
        ASSERT_EQ (c->getTagName(), "c");
        ASSERT_EQ (c->getNumAttributes(), 4);
        // Attributes are compared by position, so the same four in another order would fail.
        EXPECT_EQ (c->getAttributeName (0), "id");
        EXPECT_EQ (c->getAttributeName (1), "colour");
        EXPECT_EQ (c->getAttributeName (2), "colourInitialized");
        EXPECT_EQ (c->getAttributeName (3), "group");
    }

    const auto* marker = colours->getChildByAttribute ("id", "Diagram_Marker");
    ASSERT_NE (marker, nullptr);
    EXPECT_EQ (marker->getStringAttribute ("colour"), "ff112233");
    EXPECT_EQ (marker->getStringAttribute ("colourInitialized"), "1");
    EXPECT_EQ (marker->getStringAttribute ("group"), "DiagramColourGroup");
}

TEST (SkinDocuments, aFreshStoreWritesTheProductGroupsHundredSixteenColoursAllAtTheirDefaults)
{
    SkinStore store;
    const auto colours = store->writeColours (productSkinClient()).getChildWithName ("Colours");

    juce::StringArray expectedIds;

    // Keeps the order of the table, since the loop below compares ids index by index. The three
    // groups hold 91, 10 and 15 ids, which makes 116.
    for (const auto& row : expectedRegistrations)
        if (juce::StringArray{"FlatDesignColourGroup", "DiagramColourGroup", "SpectrumDisplayColourGroup"}
                .contains (row.group))
            expectedIds.add (row.id);

    ASSERT_EQ (expectedIds.size(), 116);
    // An assertion that stops the test, because the loop indexes expectedIds by the number of
    // written colours.
    ASSERT_EQ (colours.getNumChildren(), 116);

    for (int i = 0; i < colours.getNumChildren(); ++i)
    {
        const auto c = colours.getChild (i);
        EXPECT_EQ (c["id"].toString(), expectedIds[i]);
        EXPECT_EQ (c["colourInitialized"].toString(), "0") << expectedIds[i];
    }

    // "0" comes back as fully transparent black.
    EXPECT_EQ (
        colourOf (store->writeColours (productSkinClient()), "FlatDesign_Level_Meter_Outline")["colour"]
            .toString(),
        "0");
    store->readColours (store->writeColours (productSkinClient()), false);
    EXPECT_EQ (shownColour (*store, Ids::FlatDesign_Level_Meter_Outline), 0x00000000u);
}

TEST (SkinDocuments, anAbsentFlagMeansSetAndZeroMeansBackToTheCodeDefault)
{
    SkinStore store;
    // Both colours are set first, so that going back to the default is a visible change for
    // Diagram_Lines.
    store->readColours (
        makeSkinDocument ({{"Diagram_Marker", "ff010101", "1", {}}, {"Diagram_Lines", "ff020202", "1", {}}}),
        false);

    // With the flag absent, ff0a0a0a is taken as a set colour. With "0", both the new ff0b0b0b and
    // the earlier ff020202 give way to the default.
    store->readColours (makeSkinDocument ({{"Diagram_Marker", "ff0a0a0a", std::nullopt, {}},
                                           {"Diagram_Lines", "ff0b0b0b", "0", {}}}),
                        false);

    EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), 0xff0a0a0au);
    EXPECT_FALSE (entryOf (*store, Ids::Diagram_Lines).colourInitialized);
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Lines), 0xff000000u) << "the registered default";
}

TEST (SkinDocuments, unknownIdsAreSkippedAndCreateNoEntry)
{
    SkinStore store;
    store->readColours (
        makeSkinDocument ({{"NoSuchColour", "ff010101", "1", {}}, {"Diagram_Marker", "ff020202", "1", {}}}),
        false);
    // Unknown ids are tried as defaults too, where a known group might otherwise seem reason
    // enough to make an entry.
    store->readColours (makeSkinDocument ({{"AnotherUnknown", "ff010101", "1", "DiagramColourGroup"}}), true);

    EXPECT_EQ (store->getColourEntries().size(), std::size (expectedRegistrations));
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), 0xff020202u);
}

TEST (SkinDocuments, aDocumentWithoutColoursChangesNoColourButAnnouncesOnce)
{
    SkinStore store;
    store->readColours (makeSkinDocument ({{"Diagram_Marker", "ff020202", "1", {}}}), false);
    const auto before = store->getColourEntries();
    // Change messages arrive asynchronously. Those from the construction and the first read must
    // be delivered before the counter is attached, or they would be counted as well.
    ASSERT_TRUE (deliverPendingMessages());

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;
    store->addChangeListener (&counter);

    // Both reads come before any message is delivered. A ChangeBroadcaster merges messages still
    // pending, so the two give a single callback.
    store->readColours (juce::ValueTree ("Skin"), false);
    store->readColours (juce::ValueTree ("Skin"), true);
    ASSERT_TRUE (deliverPendingMessages());
    // The counter is destroyed before the store, as it is declared later, so it has to be detached
    // while it still exists.
    store->removeChangeListener (&counter);

    EXPECT_EQ (counter.count, 1);
    const auto after = store->getColourEntries();
    ASSERT_EQ (after.size(), before.size());

    for (size_t i = 0; i < after.size(); ++i)
    {
        // The two reads have different targets, so both the shown colour and the code default are
        // compared.
        EXPECT_EQ (after[i].getEffectiveColour(), before[i].getEffectiveColour());
        EXPECT_EQ (after[i].codeDefault, before[i].codeDefault);
    }
}

TEST (SkinDocuments, readAsDefaultsSetsCodeDefaultAndGroupButLeavesSkinColours)
{
    SkinStore store;
    store->readColours (makeSkinDocument ({{"Diagram_Marker", "ff020202", "1", {}}}), false);

    // The flags are chosen against the state of each entry: "0" for a colour already set and "1"
    // for one not set. Neither may change colourInitialized when read as defaults.
    store->readColours (makeSkinDocument ({{"Diagram_Marker", "ff0c0c0c", "0", "DiagramColourGroup"},
                                           {"Diagram_Lines", "ff0d0d0d", "1", std::nullopt}}),
                        true);

    const auto marker = entryOf (*store, Ids::Diagram_Marker);
    EXPECT_EQ (marker.codeDefault.getARGB(), 0xff0c0c0cu);
    EXPECT_TRUE (marker.colourInitialized);
    EXPECT_EQ (marker.skinColour.getARGB(), 0xff020202u);

    const auto lines = entryOf (*store, Ids::Diagram_Lines);
    EXPECT_EQ (lines.codeDefault.getARGB(), 0xff0d0d0du);
    // An absent group does not keep the earlier DiagramColourGroup but replaces it with this name.
    EXPECT_EQ (lines.group.toString(), "unknownGroup");
    EXPECT_FALSE (lines.colourInitialized) << "the flag is not used as defaults";
}

TEST (SkinDocuments, readingASkinIgnoresGroupsSoAnyRegisteredIdCanBeSet)
{
    SkinStore store;
    store->readColours (makeSkinDocument ({{"Tool_Tip_Colour", "ff0e0e0e", "1", {}}}), false);

    EXPECT_EQ (shownColour (*store, Ids::Tool_Tip_Colour), 0xff0e0e0eu);
    // Reading takes any registered id, but writing is limited to the client's groups, and the tool
    // tip colour belongs to none of them.
    EXPECT_FALSE (colourOf (store->writeColours (productSkinClient()), "Tool_Tip_Colour").isValid());
}
