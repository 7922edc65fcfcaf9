/*
 * Exercises the preset rows of the skin editor: their menus, selection by click, reordering,
 * deletion and export. A test prepares presets in the store, builds a HostedEditor on them, acts
 * on a row and then compares the store's state with the rows shown. The editor rebuilds its rows
 * through a posted message, so deliverPendingMessages has to run before the new rows can be read,
 * and a plain row pointer taken earlier must not be used after that. The Default row goes by the
 * empty preset name and outlives the rebuilds.
 */
#include "SkinnerTestSupport.h"

#include "gui/skins/AppearanceMenu.h"

using namespace tovi::test;
using namespace tovi::test::skinner;
using namespace tovi::test::widgets;

namespace
{
/** A user preset that lists one colour. */
juce::ValueTree oneColourPresetSkin()
{
    // The four strings are the colour's id, value, initialized flag and group, in the order in
    // which the exported XML below shows them. Colours left out here keep their defaults when the
    // preset is selected.
    return makeSkinDocument ({{"FlatDesign__Text", "ff123456", "1", "FlatDesignColourGroup"}});
}

/** Puts the client's presets into the given order. */
void arrangePresets (VantLib::SkinDb::SkinStoreInternal& store,
                     VantLib::SkinDb::SkinStoreInternal::ClientRecord& record, const juce::StringArray& names)
{
    // Fills the places from the front: the preset wanted at a place is searched for and moved
    // there, which leaves the places already filled alone. A name the client does not have is
    // skipped. The record's tree is changed directly, without an undo manager.
    for (int target = 0; target < names.size(); ++target)
        for (int index = 0; index < store.getNumPresets (record); ++index)
            if (store.getPresetName (record, index) == names[target])
                record.presets.moveChild (index, target, nullptr);
}
} // namespace

TEST_F (SkinnerTest, rowMenusOfferDeleteAndExportOnlyOnUserPresets)
{
    store->addPreset (record(), oneColourPresetSkin(), "Mine");
    HostedEditor hosted (client);

    struct Case
    {
        const char* row;
        // Plain numbers instead of the PresetRow constants, so a change of the item ids shows up
        // here.
        std::vector<int> ids;
        juce::StringArray texts;
    };

    for (const auto& c : std::vector<Case>{
             {"", {2, 3}, {"move up", "move down"}},
             {"Light Blue", {2, 3}, {"move up", "move down"}},
             {"Mine", {1, 2, 3, 4}, {"delete", "move up", "move down", "export to clipboard"}},
         })
    {
        SCOPED_TRACE (c.row);
        // The empty name finds the Default row, which like a factory preset can be neither deleted
        // nor exported.
        auto* row = findPresetRow (hosted.editor, c.row);
        ASSERT_NE (row, nullptr);
        const auto items = readMenu (row->createMenu());

        std::vector<int> ids;

        for (const auto& item : items)
        {
            ids.push_back (item.id);
            EXPECT_TRUE (item.plain && item.enabled && ! item.ticked);
        }

        EXPECT_EQ (ids, c.ids);
        EXPECT_EQ (textsOf (items), c.texts);

        // The options button shows it.
        hosted.click (row->getOptionsButton());
        // An open popup menu counts as one modal component. Dismissing it takes effect through
        // messages, so the count is back at 0 only after they are delivered.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ (presetNamesOf (*store, client).size(), 4) << "dismissed: nothing happens";
    }
}

TEST_F (SkinnerTest, aClickOnARowResetsSelectsItsPresetAndRebuildsTheRows)
{
    struct Case
    {
        const char* row;
        const char* selected;
        juce::uint32 background; ///< FlatDesign__Default_Background afterwards
    };

    for (const auto& c : std::vector<Case>{{"Light Blue", "Light Blue", 0xffc5cfea},
                                           {"Earth Yellow", "Earth Yellow", 0xffeae0c5},
                                           {"", "", 0xff000000}})
    {
        SCOPED_TRACE (c.row);

        // Edits before the click go: a click on the selected row discards them too.
        store.select ("Light Blue");
        store->transformColours (VantLib::SkinDb::SkinStoreInternal::invert, client);
        HostedEditor hosted (client);
        auto* row = findPresetRow (hosted.editor, c.row);
        ASSERT_NE (row, nullptr);
        // Turns null when the row is deleted, which makes the moment of the rebuild visible; the
        // plain pointer would be left dangling.
        const juce::Component::SafePointer<PresetRow> clicked (row);

        // The point lies on the row's name, clear of the tick box at the left end and the options
        // button at the right end, which have jobs of their own.
        hosted.host.click (pointOf (hosted.editor, *row, {100, 15}));
        EXPECT_NE (clicked.getComponent(), nullptr) << "rebuilt later, not inside its own click";
        ASSERT_TRUE (deliverPendingMessages());

        EXPECT_EQ (store->getLastPresetSelected (record()), c.selected);
        EXPECT_FALSE (store->getWasChanged (record()));
        EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Default_Background), c.background);
        EXPECT_EQ (shownColour (*store, Ids::FlatDesign_Channel_1), 0xffff0000u) << "not in the presets";

        // *c.row is 0 for the empty name, so this expects deletion for the two named presets and
        // survival for the Default row.
        EXPECT_EQ (clicked.getComponent() == nullptr, *c.row != 0)
            << "preset rows made anew, the Default row kept";

        EXPECT_EQ (rowTexts (hosted.editor),
                   juce::StringArray ("Default", "Earth Yellow (factory preset)",
                                      "Light Blue (factory preset)", "Shades Of Gray (factory preset)"))
            << "no \"*\" anywhere";
    }
}

TEST_F (SkinnerTest, aClickOnTheRowOfAPresetGoneMeanwhileLeavesTheDefaults)
{
    store->addPreset (record(), oneColourPresetSkin(), "Mine");
    store.select ("Light Blue");
    HostedEditor hosted (client);
    // Found while the preset still exists. No messages are delivered between the removal and the
    // click, so the row is still there although its preset is gone.
    auto* row = findPresetRow (hosted.editor, "Mine");
    ASSERT_NE (row, nullptr);

    store->removePreset (client, "Mine");
    hosted.host.click (pointOf (hosted.editor, *row, {100, 15}));
    ASSERT_TRUE (deliverPendingMessages());

    EXPECT_EQ (store->getLastPresetSelected (record()), "");
    EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Text), 0xffffffffu) << "Standard's white";
    // The Default row and the three factory presets; the row of "Mine" has gone with the rebuild.
    EXPECT_EQ (rowTexts (hosted.editor).size(), 4);
}

TEST_F (SkinnerTest, movingAPresetUpOrDownReordersTheClientsPresetsAndTheRows)
{
    store->addPreset (record(), oneColourPresetSkin(), "Mine");
    const juce::StringArray initial ("Earth Yellow", "Light Blue", "Shades Of Gray", "Mine");

    struct Case
    {
        const char* row;
        int result;
        juce::StringArray order;
    };

    // Moving up from the first place wraps round to the end, while moving down from the last place
    // changes nothing. The Default row is not part of the order, so its moves have no effect.
    for (const auto& c : std::vector<Case>{
             {"Light Blue", PresetRow::moveUpItem, {"Light Blue", "Earth Yellow", "Shades Of Gray", "Mine"}},
             {"Light Blue",
              PresetRow::moveDownItem,
              {"Earth Yellow", "Shades Of Gray", "Light Blue", "Mine"}},
             {"Earth Yellow",
              PresetRow::moveUpItem,
              {"Light Blue", "Shades Of Gray", "Mine", "Earth Yellow"}},
             {"Mine", PresetRow::moveDownItem, initial},
             {"", PresetRow::moveUpItem, initial},
             {"", PresetRow::moveDownItem, initial},
         })
    {
        SCOPED_TRACE (juce::String (c.row) + " " + juce::String (c.result));
        // Earlier rounds have reordered the same store, so the starting order is restored before
        // the editor builds its rows from it.
        arrangePresets (*store, record(), initial);
        HostedEditor hosted (client);
        const juce::Component::SafePointer<PresetRow> row (findPresetRow (hosted.editor, c.row));
        ASSERT_NE (row.getComponent(), nullptr);

        // Hands over the chosen id as the menu would, without opening one.
        row->handleMenuResult (c.result);
        ASSERT_TRUE (deliverPendingMessages());

        EXPECT_EQ (presetNamesOf (*store, client), c.order);
        EXPECT_EQ (row.getComponent() == nullptr, *c.row != 0) << "the preset rows are made anew";

        juce::StringArray rowNames;

        // getPresetRows leaves out the Default row, so the names can be compared with the presets
        // one to one.
        for (auto* presetRow : hosted.editor.getPresetRows())
            rowNames.add (presetRow->getPresetName());

        EXPECT_EQ (rowNames, c.order);
    }
}

TEST_F (SkinnerTest, deleteRemovesTheUserPresetItsRowAndItsMenuItemButLeavesFactoryPresets)
{
    store->addPreset (record(), oneColourPresetSkin(), "Mine");
    HostedEditor hosted (client);

    struct Case
    {
        const char* row;
        juce::StringArray remaining;
    };

    // The factory preset comes first: its menu offers no delete, and the row must ignore the id
    // even when it is passed in directly.
    for (const auto& c :
         std::vector<Case>{{"Light Blue", {"Earth Yellow", "Light Blue", "Shades Of Gray", "Mine"}},
                           {"Mine", {"Earth Yellow", "Light Blue", "Shades Of Gray"}}})
    {
        SCOPED_TRACE (c.row);
        // Looked up afresh in each round, as the rows found before a deletion are destroyed by the
        // rebuild.
        findPresetRow (hosted.editor, c.row)->handleMenuResult (PresetRow::deleteItem);
        ASSERT_TRUE (deliverPendingMessages());

        EXPECT_EQ (presetNamesOf (*store, client), c.remaining);
        // One more than the presets, for the Default row.
        EXPECT_EQ (rowTexts (hosted.editor).size(), c.remaining.size() + 1);

        // Without its two fixed items the popup lists just the presets, in the store's order.
        auto menu = textsOf (readMenu (VantLib::SkinDb::createPopup (*store, client, &hosted.editor)));
        menu.removeString ("Default");
        menu.removeString ("Custom");
        EXPECT_EQ (menu, c.remaining);
    }
}

TEST_F (SkinnerTest, exportToClipboardPutsThePresetsXmlDocumentOnTheClipboard)
{
    store->addPreset (record(), oneColourPresetSkin(), "Mine");
    store->addPreset (record(), oneColourPresetSkin(), "Gone");
    HostedEditor hosted (client);
    // This row stays valid for the whole test because no messages are delivered after the removal,
    // so no rebuild takes place.
    auto* gone = findPresetRow (hosted.editor, "Gone");
    store->removePreset (client, "Gone");

    struct Case
    {
        PresetRow* row;
        const char* expected;
    };

    // JUCE's default XML text: a declaration, lines ending in CR LF, attributes wrapped after 60
    // characters under the element's name.
    const char* const mine = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "\r\n"
                             "<Skin name=\"Mine\">\r\n"
                             "  <Colours>\r\n"
                             "    <c id=\"FlatDesign__Text\" colour=\"ff123456\" colourInitialized=\"1\"\r\n"
                             "       group=\"FlatDesignColourGroup\"/>\r\n"
                             "  </Colours>\r\n"
                             "</Skin>\r\n";

    // A user preset exports its XML and a preset that has vanished exports an empty text. Factory
    // presets and the Default row must not touch the clipboard at all, which the marker text set
    // before each call reveals.
    for (const auto& c : std::vector<Case>{{findPresetRow (hosted.editor, "Mine"), mine},
                                           {gone, ""},
                                           {findPresetRow (hosted.editor, "Light Blue"), "unchanged"},
                                           {&hosted.editor.getDefaultRow(), "unchanged"}})
    {
        SCOPED_TRACE (c.row->getPresetName());
        juce::SystemClipboard::copyTextToClipboard ("unchanged");

        c.row->handleMenuResult (PresetRow::exportItem);

        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), c.expected);
    }
}
