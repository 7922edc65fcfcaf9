/*
 * Checks the embedded factory skin documents against the expected tables, then the set-up that
 * turns them into presets of a store. The document tests need no store; the others run
 * setUpSkinClient on a SkinStore and look at its presets, colour entries and shown colours. The
 * order of FactorySkin::getAll() ties the parts together, since a skin's index also picks its
 * column in the tables. Standard does not become a preset: its colours become the code defaults,
 * which show wherever a selected skin leaves a colour unset.
 */
#include "skins/ExpectedSkinTables.h"
#include "skins/FactorySkin.h"
#include "skins/SkinClientSetUp.h"
#include "skins/SkinTestSupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace tovi::test;
using VantLib::SkinDb::FactorySkin;
namespace Ids = VantLib::SkinColourIds;

namespace
{
/** Which column of the expected table a factory skin is. */
const ExpectedFactoryColour& expectedColumn (const ExpectedFactoryRow& row, int skinIndex)
{
    // The order here must follow FactorySkin::getAll(), because callers pass their loop index over
    // the skins, from 0 to 3. The array is local but holds pointers into row, so the returned
    // reference lives as long as the row does.
    const ExpectedFactoryColour* columns[] = {&row.earthYellow, &row.lightBlue, &row.shadesOfGray,
                                              &row.standard};
    return *columns[skinIndex];
}

juce::String registeredGroupOf (const juce::String& id)
{
    for (const auto& row : expectedRegistrations)
        if (id == row.id)
            return row.group;

    // An id that is not registered gives an empty group, so a document colour with such an id
    // fails the group comparison unless its own group is empty too.
    return {};
}

// Finds the row of an id that the factory documents list. Null means that they leave the id out,
// and the set-up test then expects the registered colour to stay the default.
const ExpectedFactoryRow* standardRowOf (const juce::String& id)
{
    for (const auto& row : expectedFactoryRows)
        if (id == row.id)
            return &row;

    return nullptr;
}

/** A saved state with one user preset, as the properties file would hold it. */
juce::String savedStateWithUserPreset (const juce::String& presetName, const juce::String& markerColour)
{
    // This holder ends with the function, so the caller gets only the saved text and must make its
    // own store afterwards.
    SkinStore store;
    const auto client = productSkinClient();
    // Without properties there is no saved state to restore, so the store holds just the factory
    // presets before the user preset is added.
    VantLib::SkinDb::setUpSkinClient (*store, client, nullptr);
    store->addPreset (store->getClient (client.clientId),
                      makeSkinDocument ({{"Diagram_Marker", markerColour, "1", {}}}), presetName);
    // The selection has to come before saving, as the restoring test expects the preset's marker
    // colour to show straight after set-up, without selecting anything itself.
    store->selectPreset (client, presetName, false);

    juce::PropertySet properties;
    VantLib::SkinDb::saveSkinClientState (*store, client, &properties);
    // The state travels under the key "Appearance", the same one the restoring test fills before
    // it calls setUpSkinClient.
    return properties.getValue ("Appearance");
}
} // namespace

TEST (FactorySkins, theEmbeddedDocumentsAreTheFourSkinsWithTheirNamesInSetUpOrder)
{
    const auto& skins = FactorySkin::getAll();
    const char* const displayNames[] = {"Earth Yellow", "Light Blue", "Shades Of Gray", "Standard"};
    // The name inside a document may differ from the display name, as "Shades 2" does from "Shades
    // Of Gray". Presets go by the display name.
    const char* const documentNames[] = {"Earth Yellow 2", "Light Blue 2", "Shades 2", "Standard"};

    for (size_t i = 0; i < skins.size(); ++i)
    {
        const auto text = skins[i].getText();
        SCOPED_TRACE (displayNames[i]);

        EXPECT_STREQ (skins[i].displayName, displayNames[i]);
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (skins[i].data, skins[i].size));

        const auto xml = juce::XmlDocument::parse (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Skin");
        EXPECT_EQ (xml->getStringAttribute ("name"), documentNames[i]);
    }

    // Standard has to stay last, since index 3 is its column in expectedColumn.
    EXPECT_TRUE (skins.back().isStandard());
}

TEST (FactorySkins, everyDocumentListsTheEightySevenColoursInRegistrationOrderWithGroupsColoursAndFlags)
{
    const auto& skins = FactorySkin::getAll();

    for (int skin = 0; skin < (int) skins.size(); ++skin)
    {
        SCOPED_TRACE (skins[(size_t) skin].displayName);
        const auto xml = juce::XmlDocument::parse (skins[(size_t) skin].getText());
        ASSERT_NE (xml, nullptr);
        const auto* colours = xml->getChildByName ("Colours");
        ASSERT_NE (colours, nullptr);
        // A wrong count ends the test here, because the loop below uses the same index for the
        // document's colours and for the table's rows.
        ASSERT_EQ (colours->getNumChildElements(), (int) std::size (expectedFactoryRows));

        for (int i = 0; i < colours->getNumChildElements(); ++i)
        {
            const auto* c = colours->getChildElement (i);
            const auto& row = expectedFactoryRows[i];
            const auto& expected = expectedColumn (row, skin);
            SCOPED_TRACE (row.id);

            EXPECT_EQ (c->getStringAttribute ("id"), row.id);
            // getHexValue32 returns a signed int, so an opaque colour such as ffeae0c5 comes back
            // negative and needs the cast to compare with the unsigned table value.
            EXPECT_EQ ((juce::uint32) c->getStringAttribute ("colour").getHexValue32(), expected.colour);
            // An unset colour still carries a value, which the line above compares as well. Only
            // this flag tells whether the skin sets it.
            EXPECT_EQ (c->getStringAttribute ("colourInitialized"), expected.isSet ? "1" : "0");
            EXPECT_EQ (c->getStringAttribute ("group"), registeredGroupOf (row.id));
        }
    }
}

TEST (FactorySkins, theDocumentsLeaveOutTheTwentyNineIdsAndKeepTheRestOfTheThreeGroupsInOrder)
{
    const juce::StringArray leftOut{"FlatDesign__Text_Section_Header",
                                    "FlatDesign__Surface_Panel",
                                    "FlatDesign__Parameter_Group_Panel",
                                    "FlatDesign__Slider_Background",
                                    "FlatDesign__Slider_Thumb",
                                    "FlatDesign__Slider_Text",
                                    "FlatDesign__Slider_Text_Highlight",
                                    "FlatDesign__Slider_Track",
                                    "FlatDesign__Fader_Knob",
                                    "FlatDesign_Level_Meter_Max",
                                    "FlatDesign_Level_Meter_Panel_1",
                                    "FlatDesign_Level_Meter_Panel_2",
                                    "FlatDesign_Level_Meter_Saturation",
                                    "FlatDesign_Parameter_1",
                                    "FlatDesign_Parameter_2",
                                    "FlatDesign_Parameter_3",
                                    "FlatDesign_Channel_Common",
                                    "FlatDesign_Channel_1",
                                    "FlatDesign_Channel_2",
                                    "FlatDesign_Channel_3",
                                    "FlatDesign_Channel_4",
                                    "FlatDesign_Channel_5",
                                    "FlatDesign_Channel_6",
                                    "FlatDesign_Channel_7",
                                    "FlatDesign_Channel_8",
                                    "FlatDesign_Channel_9",
                                    "FlatDesign_Channel_10",
                                    "Diagram_Content",
                                    "Diagram_Button_Text"};
    ASSERT_EQ (leftOut.size(), 29);

    juce::StringArray expected;

    // The outer loop fixes the order of the groups and the inner one keeps the registration order
    // within each. The expected list therefore does not depend on how the groups follow each other
    // in the registrations table.
    for (const auto* group : {"FlatDesignColourGroup", "SpectrumDisplayColourGroup", "DiagramColourGroup"})
        for (const auto& row : expectedRegistrations)
            if (juce::String (row.group) == group && ! leftOut.contains (row.id))
                expected.add (row.id);

    juce::StringArray listed;

    for (const auto& row : expectedFactoryRows)
        listed.add (row.id);

    // This compares the two tables with each other. The embedded documents come in through the
    // test above, which matches them to expectedFactoryRows row by row.
    EXPECT_EQ (listed, expected);
}

TEST (FactorySkins, theTellingRowsReadBackFromTheEmbeddedTexts)
{
    // These literals check a few rows without the shared tables. Both arrays are indexed by skin
    // in the order of getAll(), with Standard last; FlatDesign__Top_Gradient_1 is the one row here
    // that Standard sets as well.
    const struct
    {
        const char* id;
        juce::uint32 colours[4];
        bool set[4];
    } rows[] = {
        {"FlatDesign__Text", {0xff000000, 0xff000000, 0xff000000, 0xffffffff}, {true, true, true, false}},
        {"FlatDesign__Default_Background",
         {0xffeae0c5, 0xffc5cfea, 0xffe0e3ea, 0xff000000},
         {true, true, true, false}},
        {"FlatDesign__Top_Gradient_1",
         {0xffe2ba94, 0xff94bce2, 0xff8e96a2, 0xff4088d1},
         {true, true, true, true}},
        {"Spectrum_Display_Spectrum",
         {0xffb15600, 0xff005bb1, 0xff839bb1, 0xffc3e3ff},
         {true, true, true, false}},
        {"Diagram_Background", {0xfff6fae1, 0xffe5e1fa, 0xfff5f4fa, 0xff17395d}, {true, true, true, false}},
    };

    const auto& skins = FactorySkin::getAll();

    for (size_t skin = 0; skin < skins.size(); ++skin)
    {
        // Read as a ValueTree, the attributes become string properties, so the flag "1" or "0"
        // turns into true or false through the conversion of juce::var.
        const auto tree = juce::ValueTree::fromXml (skins[skin].getText());

        for (const auto& row : rows)
        {
            const auto c = tree.getChildWithName ("Colours").getChildWithProperty ("id", row.id);
            SCOPED_TRACE (juce::String (skins[skin].displayName) + " " + row.id);
            ASSERT_TRUE (c.isValid());
            EXPECT_EQ ((juce::uint32) c["colour"].toString().getHexValue32(), row.colours[skin]);
            EXPECT_EQ ((bool) c["colourInitialized"], row.set[skin]);
        }
    }
}

TEST (FactorySkins, setUpLeavesTheThreeFactoryPresetsAndStandardAsTheCodeDefaults)
{
    SkinStore store;
    const auto client = productSkinClient();

    VantLib::SkinDb::setUpSkinClient (*store, client, nullptr);

    auto& record = store->getClient (client.clientId);
    EXPECT_EQ (presetNamesOf (*store, client),
               (juce::StringArray{"Earth Yellow", "Light Blue", "Shades Of Gray"}));

    for (const auto& name : presetNamesOf (*store, client))
        EXPECT_TRUE (store->isFactoryPreset (record, name)) << name;

    EXPECT_FALSE (store->presetExists (record, "_Standard_"));
    // Set-up adds presets but selects none, so no last selection may be recorded.
    EXPECT_FALSE (store->getState (client).getChildWithName ("Presets").hasProperty ("lastPresetSelected"));
    EXPECT_TRUE (store->getRestoredClients().isEmpty()) << "nothing to restore from";

    const auto entries = store->getColourEntries();
    ASSERT_EQ (entries.size(), std::size (expectedRegistrations));

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& registered = expectedRegistrations[i];
        const auto* standardRow = standardRowOf (registered.id);
        SCOPED_TRACE (registered.id);

        // An id listed by the factory documents takes Standard's colour as its default, and one
        // they leave out keeps its registered colour. FlatDesign__Text thus shows ffffffff below,
        // while FlatDesign_Channel_1, which is among the ids left out, shows ffff0000.
        EXPECT_EQ (entries[i].codeDefault.getARGB(),
                   standardRow != nullptr ? standardRow->standard.colour : registered.colour);
        EXPECT_EQ (entries[i].group.toString(), registered.group);
        // Taking over Standard's colours must not mark them as set, not even
        // FlatDesign__Top_Gradient_1, which Standard's own document flags as set.
        EXPECT_FALSE (entries[i].colourInitialized);
    }

    EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Text), 0xffffffffu);
    EXPECT_EQ (shownColour (*store, Ids::FlatDesign_Channel_1), 0xffff0000u);
}

TEST (FactorySkins, selectingEachFactoryPresetShowsItsSetColoursAndTheStandardDefaultsForUnsetOnes)
{
    const char* const names[] = {"Earth Yellow", "Light Blue", "Shades Of Gray"};

    for (int skin = 0; skin < 3; ++skin)
    {
        // A new store for each skin keeps the colours of the previous selection out of the
        // comparison.
        SkinStore store;
        const auto client = productSkinClient();
        VantLib::SkinDb::setUpSkinClient (*store, client, nullptr);

        store->selectPreset (client, names[skin], false);

        SCOPED_TRACE (names[skin]);

        for (const auto& row : expectedFactoryRows)
        {
            const auto& expected = expectedColumn (row, skin);
            // Earth Yellow sets FlatDesign__Text, so ff000000 shows there instead of Standard's
            // ffffffff. For an unset colour the value in the skin's own column is ignored.
            EXPECT_EQ (shownColour (*store, row.id), expected.isSet ? expected.colour : row.standard.colour)
                << row.id;
        }
    }
}

TEST (FactorySkins, aStandardPresetHeldBeforeSetUpIsRemoved)
{
    SkinStore store;
    const auto client = productSkinClient();
    // The preset is added before set-up, so its absence afterwards shows that set-up takes it out
    // and does not merely refrain from adding it.
    store->addPreset (store->getClient (client.clientId), makeSkinDocument ({}), "_Standard_");

    VantLib::SkinDb::setUpSkinClient (*store, client, nullptr);

    EXPECT_FALSE (presetNamesOf (*store, client).contains ("_Standard_"));
}

TEST (FactorySkins, aSecondInstanceDoesNotRestoreAgainAndMovesTheFactoryPresetsBehindTheUserPresets)
{
    // Saved states made by other stores, before this one exists.
    const auto firstSaved = savedStateWithUserPreset ("Mine", "ff0a0b0c");
    const auto laterSaved = savedStateWithUserPreset ("Theirs", "ff0d0e0f");

    SkinStore store;
    const auto client = productSkinClient();
    juce::PropertySet properties;
    properties.setValue ("Appearance", firstSaved);

    // The first set-up restores the saved state: the user preset follows the factory ones and its
    // marker colour shows at once.
    VantLib::SkinDb::setUpSkinClient (*store, client, &properties);

    EXPECT_EQ (presetNamesOf (*store, client),
               (juce::StringArray{"Earth Yellow", "Light Blue", "Shades Of Gray", "Mine"}));
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), 0xff0a0b0cu);
    // The client is now listed as restored, and the next set-up on this store leaves the saved
    // state alone.
    EXPECT_EQ (store->getRestoredClients(), juce::StringArray{"Tovi3SKIN"});

    // The second state differs in preset name and colour, so another restore would show up as
    // "Theirs" or as ff0d0e0f.
    properties.setValue ("Appearance", laterSaved);
    VantLib::SkinDb::setUpSkinClient (*store, client, &properties);

    // The second set-up puts the factory presets at the end of the list again, which leaves "Mine"
    // in front. Its colour and its place as the last selection stay.
    EXPECT_EQ (presetNamesOf (*store, client),
               (juce::StringArray{"Mine", "Earth Yellow", "Light Blue", "Shades Of Gray"}));
    EXPECT_EQ (shownColour (*store, Ids::Diagram_Marker), 0xff0a0b0cu);
    EXPECT_EQ (store->getLastPresetSelected (store->getClient (client.clientId)), "Mine");
}

TEST (FactorySkins, aFactoryPresetThatDoesNotParseIsNotAdded)
{
    SkinStore store;
    const auto client = productSkinClient();

    // The texts fail in different ways: nothing at all, no markup, elements left open, and a
    // declaration without a root element. They share one name, so a single "Broken" in the list
    // would give any of them away.
    for (const auto* text : {"", "not xml", "<Skin name=\"x\"><Colours>", "<?xml version=\"1.0\"?>"})
        store->addFactoryPreset (client, "Broken", text);

    EXPECT_TRUE (presetNamesOf (*store, client).isEmpty());
}
