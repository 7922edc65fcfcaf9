/*
 * Checks the preset list as the user sees and clicks it: rows and headings, tag chips and the
 * filter they set, the tick and mark of the active preset, and loading, deleting and adding
 * presets. A test usually writes its preset files first and then builds a ListedBox, which reads
 * the folder and lets the posted update run. Clicks go through a DesktopHost in the box's
 * coordinates, which centreOf() works out. Most actions take effect through messages or a load, so
 * the tests drain the messages or wait for the load before they look at the rows again.
 */
#include "PresetBoxTestSupport.h"

#include "gui/WidgetTestSupport.h"
#include "gui/frame/PresetBoxHashTagTable.h"
#include "gui/frame/PresetBoxRows.h"
#include "support/CheckedAccess.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using VantLib::PresetBox;

namespace
{
/** The box as the preset overlay holds it at 1020 x 768. */
constexpr int boxWidth = 490, boxHeight = 688;

/** A box with its list rebuilt from the files the product holds now. */
struct ListedBox : public BoxOnProduct
{
    // The base class gives the box a smaller size, so it is resized here before the rows are laid
    // out. A test that changes files itself later has to call rebuild() again.
    explicit ListedBox (PresetProduct& productToUse)
        : BoxOnProduct (productToUse)
    {
        box.setSize (boxWidth, boxHeight);
        rebuild();
    }

    // The update is only posted, so the rows match the files once the messages have been drained,
    // not before.
    void rebuild()
    {
        box.refreshPresetList();
        box.triggerAsyncUpdate();
        EXPECT_TRUE (drainPendingMessages());
    }

    /** The listed rows' display names, with a heading written "[group]". */
    juce::StringArray shownRows()
    {
        juce::StringArray shown;

        // Goes by child order and ignores visibility, so a row that the filter removes must no
        // longer be a child of the content. Children of other types are skipped.
        for (auto* child : box.getPortContent().getChildren())
        {
            if (auto* heading = dynamic_cast<PresetBox::GroupItem*> (child))
                shown.add ("[" + heading->getGroupName() + "]");
            else if (auto* row = dynamic_cast<PresetBox::Item*> (child))
                shown.add (box.getDisplayName (box.getPresetName (row->getIndex())));
        }

        return shown;
    }

    PresetBox::HashTagTable::Tag* tagNamed (const juce::String& key)
    {
        for (auto* tag : box.getHashTagTable().getTags())
            if (tag->getName() == key)
                return tag;

        return nullptr;
    }

    // Compares the whole relative path, with group folder and extension, as in "Factory
    // Presets/Room.Tovi3Preset". The answer is null when the preset has no row.
    PresetBox::Item* rowOf (const juce::String& relativePath)
    {
        for (auto* row : box.getRows())
            if (box.getPresetRelativePath (row->getIndex()) == relativePath)
                return row;

        return nullptr;
    }

    /** A point of a component inside the box, in the box's coordinates. */
    juce::Point<float> centreOf (juce::Component& inside)
    {
        // A component's bounds are relative to its parent, and rows lie inside scrolled content,
        // so they are converted from the parent's space to the box's.
        return box.getLocalArea (inside.getParentComponent(), inside.getBounds()).getCentre().toFloat();
    }
};

/** Records the tick boxes a row draws. */
struct TickRecorder : public juce::LookAndFeel_V4
{
    // Draws nothing and notes unticked boxes too. The two arrays grow together, so equal indexes
    // belong to the same box, in drawing order.
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool, bool, bool) override
    {
        boxes.add ({x, y, w, h});
        tickedStates.add (ticked);
    }

    juce::Array<juce::Rectangle<float>> boxes;
    juce::Array<bool> tickedStates;
};

// Takes paths without the extension. Each file holds the product's state at the time of the call,
// so parameters a preset should carry must be set before it.
void writePresets (PresetProduct& product, std::initializer_list<const char*> relativePaths)
{
    for (const auto* path : relativePaths)
        product.writePreset (juce::String (path) + ".Tovi3Preset");
}
} // namespace

TEST (PresetBoxView, listsARowPerPresetUnderAHeadingPerGroupEvery32Pixels)
{
    PresetProduct product;
    writePresets (product, {"A", "B", "Mine/C", "Factory Presets/F"});
    ListedBox listed (product);
    auto& box = listed.box;

    // Presets outside any group come first. The factory group comes after the user's group,
    // although "Factory Presets" would sort before "Mine".
    EXPECT_EQ (listed.shownRows(), juce::StringArray ("A", "B", "[Mine]", "C", "[Factory Presets]", "F"));
    EXPECT_FALSE (box.getHashTagTable().isVisible()) << "no tags";
    EXPECT_EQ (box.getViewport().getBounds(), juce::Rectangle<int> (0, 25, boxWidth, boxHeight - 25));
    // Four presets and two headings make six rows of 32 pixels, 192 in all. Each row is 25 high,
    // which leaves a gap of 7.
    EXPECT_EQ (box.getPortContent().getBounds(), juce::Rectangle<int> (0, 0, boxWidth, 6 * 32));

    for (int i = 0; i < box.getPortContent().getNumChildComponents(); ++i)
        EXPECT_EQ (box.getPortContent().getChildComponent (i)->getBounds(),
                   juce::Rectangle<int> (5, 5 + 32 * i, boxWidth - 10, 25))
            << i;

    // This leaves the viewport 100 pixels for 192 of content, so a scroll bar appears. The content
    // shrinks to 490 - 20 = 470 and the rows, 5 pixels in on each side, to 460.
    box.setSize (boxWidth, 25 + 100);
    EXPECT_EQ (box.getPortContent().getWidth(), boxWidth - 20) << "room for the scroll bar";
    EXPECT_EQ (box.getRows()[0]->getWidth(), boxWidth - 30);
}

TEST (PresetBoxView, theTagTableListsEveryTagOnceSortedAsChipsOfEightPixelsPerCharacter)
{
    PresetProduct product;
    writePresets (product, {"Big Hall #vocal #long", "Choir #Vocal", "Pad #dark", "C#m Keys"});
    ListedBox listed (product);
    auto& table = listed.box.getHashTagTable();

    ASSERT_TRUE (table.isVisible());
    juce::StringArray keys;

    for (auto* tag : table.getTags())
    {
        keys.add (tag->getName());
        EXPECT_EQ (tag->getWidth(), 8 * tag->getName().length() + 6) << tag->getName();
        EXPECT_EQ (tag->getHeight(), 25);
        EXPECT_TRUE (tag->isEnabled());
        EXPECT_FALSE (tag->isSelected());
    }

    // "#vocal" and "#Vocal" share one lower-case key, and the "#m" of "C#m" is no tag because the
    // sign stands inside a word.
    EXPECT_EQ (keys, juce::StringArray ("dark", "long", "vocal"));
    EXPECT_EQ (tovi::test::objectAt (table.getTags(), 0).getPosition(), juce::Point<int> (3, 3));
    // The first chip is 8 * 4 + 6 = 38 wide for "dark", so the second starts at 3 + 38 + 3 + 3 =
    // 47.
    EXPECT_EQ (tovi::test::objectAt (table.getTags(), 1).getPosition(), juce::Point<int> (3 + 38 + 3 + 3, 3));

    // One row of chips: 3 + 25 + 5 high, the table 2 pixels lower and 2 shorter.
    EXPECT_EQ (table.getBounds(), juce::Rectangle<int> (0, 27, boxWidth, 31));
    EXPECT_EQ (listed.box.getViewport().getY(), 25 + 33);
}

TEST (PresetBoxView, chosenTagsNarrowTheListToPresetsCarryingAllOfThemAndHeadingsStay)
{
    PresetProduct product;
    writePresets (product, {"Choir #Vocal", "Choir #vocals", "Choir #vocal #dark", "Room\t#vocal",
                            "C#vocal Pad", "Other/Solo #dark"});
    ListedBox listed (product);
    auto& box = listed.box;

    struct Case
    {
        juce::StringArray chosen;
        juce::StringArray shown;
        juce::StringArray unavailable;
    };

    // Tags match as whole keys, so "vocal" does not find "#vocals"; case is ignored, a tab may
    // stand before the sign, and "C#vocal" carries no tag. A tag is unavailable when no preset
    // still listed carries it: with "vocal" chosen, "Choir #vocal #dark" keeps "dark" available,
    // but nothing left has "vocals". "[Other]" stays even when its only preset is filtered out.
    const Case cases[] = {
        {{},
         {"C#vocal Pad", "Choir #Vocal", "Choir #vocal #dark", "Choir #vocals", "Room\t#vocal", "[Other]",
          "Solo #dark"},
         {}},
        {{"vocal"}, {"Choir #Vocal", "Choir #vocal #dark", "Room\t#vocal", "[Other]"}, {"vocals"}},
        {{"vocal", "dark"}, {"Choir #vocal #dark", "[Other]"}, {"vocals"}},
        {{"vocals"}, {"Choir #vocals", "[Other]"}, {"dark", "vocal"}},
    };

    for (const auto& c : cases)
    {
        // A copy, because toggling changes the selection while the loop runs. Toggling each chosen
        // tag once clears what the previous case left.
        const auto chosenBefore = box.getSelectedTags();

        for (const auto& key : chosenBefore)
            box.toggleTag (key);

        for (const auto& key : c.chosen)
            box.toggleTag (key);

        ASSERT_TRUE (drainPendingMessages());
        const auto label = c.chosen.joinIntoString (" + ");

        EXPECT_EQ (box.getSelectedTags(), c.chosen) << label;
        EXPECT_EQ (listed.shownRows(), c.shown) << label;

        for (const auto& hashTag : box.getHashTags())
        {
            auto* tag = listed.tagNamed (hashTag.key);
            ASSERT_NE (tag, nullptr);
            EXPECT_EQ (tag->isEnabled(), ! c.unavailable.contains (hashTag.key))
                << label << ": " << hashTag.key;
            EXPECT_EQ (tag->isSelected(), c.chosen.contains (hashTag.key)) << label << ": " << hashTag.key;
        }
    }
}

TEST (PresetBoxView, aClickChoosesOrDropsATagButAnUnavailableTagTakesNoClick)
{
    PresetProduct product;
    writePresets (product, {"Choir #vocal", "Choir #vocals"});
    ListedBox listed (product);
    DesktopHost host (listed.box);

    host.click (listed.centreOf (*listed.tagNamed ("vocal")));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (listed.box.getSelectedTags(), juce::StringArray ("vocal"));

    auto* vocals = listed.tagNamed ("vocals");
    ASSERT_FALSE (vocals->isEnabled());
    const auto picture = takeSnapshot (listed.box.getHashTagTable(), "vocal chosen");
    const auto textColour = listed.box.getTextColour();
    EXPECT_GT (countPixels (picture, listed.tagNamed ("vocal")->getBounds(), isColour (textColour, 8)), 100)
        << "a chosen chip is filled";
    EXPECT_EQ (countPixels (picture, vocals->getBounds(), isColour (textColour, 8)), 0)
        << "an unavailable chip is drawn at half alpha";
    // The cast picks the overload of withAlpha() that takes 0 to 255; a plain int would be
    // ambiguous with the float one.
    EXPECT_GT (
        countPixels (picture, vocals->getBounds(), isColour (textColour.withAlpha ((juce::uint8) 0x80), 8)),
        0);

    host.click (listed.centreOf (*vocals));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (listed.box.getSelectedTags(), juce::StringArray ("vocal"));

    host.click (listed.centreOf (*listed.tagNamed ("vocal")));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (listed.box.getSelectedTags().isEmpty());
}

TEST (PresetBoxView, aChosenTagThatNoPresetCarriesAnyMoreIsDropped)
{
    PresetProduct product;
    writePresets (product, {"Choir #vocal", "Pad #dark"});
    ListedBox listed (product);
    listed.box.toggleTag ("dark");
    ASSERT_TRUE (drainPendingMessages());

    // With its only preset gone, "dark" would filter out every row if it stayed chosen, and there
    // would be no preset left to carry its chip.
    ASSERT_TRUE (product.getPresetFolder().getChildFile ("Pad #dark.Tovi3Preset").deleteFile());
    listed.rebuild();

    EXPECT_TRUE (listed.box.getSelectedTags().isEmpty());
    EXPECT_EQ (listed.shownRows(), juce::StringArray ("Choir #vocal"));
}

TEST (PresetBoxView, theActiveRowIsTickedAndMarkedOnlyWhenModifiedAndSettled)
{
    PresetProduct product;
    writePresets (product, {"A", "Hall #big"});
    ListedBox listed (product);
    auto& box = listed.box;
    TickRecorder look;

    struct Case
    {
        const char* active;
        bool modified;
        const char* textOfHall;
    };

    // The mark goes after the name and before the tags, giving "Hall* #big", and only the active
    // preset gets it: in the last case "A" is modified, so the hall's text stays plain.
    const Case cases[] = {
        {"Hall #big.Tovi3Preset", false, "Hall #big"},
        {"Hall #big.Tovi3Preset", true, "Hall* #big"},
        {"A.Tovi3Preset", true, "Hall #big"},
    };

    for (const auto& c : cases)
    {
        product.setActivePreset (c.active);
        product.setActivePresetModified (c.modified);
        auto* hall = listed.rowOf ("Hall #big.Tovi3Preset");
        auto* a = listed.rowOf ("A.Tovi3Preset");
        ASSERT_NE (hall, nullptr);

        EXPECT_EQ (hall->getText().getText(), c.textOfHall) << c.active;
        EXPECT_EQ (a->getText().getText(), juce::String (c.active) == "A.Tovi3Preset" ? "A*" : "A")
            << c.active;

        look.tickedStates.clearQuick();
        look.boxes.clearQuick();

        for (auto* row : {hall, a})
        {
            row->setLookAndFeel (&look);
            takeSnapshot (*row, "row");
            // The recorder is declared after the box and so is destroyed first; a row must not
            // keep pointing to it.
            row->setLookAndFeel (nullptr);
        }

        EXPECT_EQ (look.tickedStates, juce::Array<bool> (juce::String (c.active) == "Hall #big.Tovi3Preset",
                                                         juce::String (c.active) == "A.Tovi3Preset"));
        EXPECT_EQ (look.boxes[0], juce::Rectangle<float> (0.0f, 0.0f, 25.0f, 25.0f));
    }

    // The tags are dimmed after the name.
    product.setActivePresetModified (false);
    const auto text = listed.rowOf ("Hall #big.Tovi3Preset")->getText();
    ASSERT_EQ (text.getNumAttributes(), 2);
    EXPECT_EQ (text.getAttribute (0).colour, box.getTextColour());
    EXPECT_EQ (text.getAttribute (1).colour, box.getTextColour().withAlpha ((juce::uint8) 0x80));

    // Selected from the list, the preset shows no mark until it has settled.
    box.selectPreset (box.getRows()[0]->getIndex());
    ASSERT_TRUE (listed.waitForLoad());
    product.setActivePresetModified (true);
    EXPECT_EQ (box.getRows()[0]->getText().getText(), "A");
    // Ends the settling time by hand. The preset is then reported as modified once more, and this
    // time the mark must appear.
    box.settleTimer.timerCallback();
    product.setActivePresetModified (true);
    EXPECT_EQ (box.getRows()[0]->getText().getText(), "A*");
}

TEST (PresetBoxView, factoryRowsHaveNoGearAndAUserRowsGearDeletesItsPreset)
{
    PresetProduct product;
    writePresets (product, {"Mine", "Factory Presets/Room"});
    ListedBox listed (product);
    DesktopHost host (listed.box);

    auto* room = listed.rowOf ("Factory Presets/Room.Tovi3Preset");
    auto* mine = listed.rowOf ("Mine.Tovi3Preset");
    ASSERT_TRUE (room != nullptr && mine != nullptr);
    EXPECT_FALSE (room->getOptionsButton().isVisible());
    EXPECT_TRUE (mine->getOptionsButton().isVisible());
    // In the row's own coordinates: the row is 480 wide, so the gear starts at 455 and ends flush
    // with the right edge.
    EXPECT_EQ (mine->getOptionsButton().getBounds(), juce::Rectangle<int> (boxWidth - 10 - 25, 0, 25, 25));

    host.click (listed.centreOf (mine->getOptionsButton()));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (openMenuItems(), juce::StringArray ("delete"));
    ASSERT_TRUE (chooseMenuItem ("delete"));
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_FALSE (product.getPresetFolder().getChildFile ("Mine.Tovi3Preset").exists());
    EXPECT_EQ (listed.shownRows(), juce::StringArray ("[Factory Presets]", "Room"));
}

TEST (PresetBoxView, aClickOnARowLoadsItsPreset)
{
    PresetProduct product;
    product.gain->setValueNotifyingHost (0.3f);
    writePresets (product, {"Soft"});
    // Moves the gain away from the saved 0.3, so that finding 0.3 again at the end can only come
    // from the load.
    product.gain->setValueNotifyingHost (0.9f);
    ListedBox listed (product);
    DesktopHost host (listed.box);

    host.click (listed.centreOf (*listed.rowOf ("Soft.Tovi3Preset")));
    ASSERT_TRUE (listed.waitForLoad());
    EXPECT_EQ (product.getActivePreset(), "Soft.Tovi3Preset");
    EXPECT_NEAR (product.gain->get(), 0.3f, 1.0e-6f);
}

TEST (PresetBoxView, addPresetAsksForANameAndDoneAddsItsRow)
{
    PresetProduct product;
    ListedBox listed (product);
    DesktopHost host (listed.box);

    host.click (listed.centreOf (listed.box.getAddButton()));
    auto* dialog = listed.box.getNameDialog().getDialogContainer().getDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (listed.box.getNameDialog().getEditor().getText(), "new Preset");

    listed.box.getNameDialog().getEditor().setText ("Dark Room #dark");
    // Presses the dialog's second button directly, without a mouse click. The typed name then
    // serves as file name, row text and source of the tag.
    dialog->buttonClicked (&dialog->getSecondButton());
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (listed.shownRows(), juce::StringArray ("Dark Room #dark"));
    EXPECT_EQ (listed.box.getHashTags().size(), 1);
    EXPECT_EQ (product.getActivePreset(), "Dark Room #dark.Tovi3Preset");
}
