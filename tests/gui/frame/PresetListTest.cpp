/*
 * Checks how the preset box finds, orders, names and refreshes the presets in a product's folder,
 * and how it lays out its buttons and the product's panel. Most tests write files into the folder
 * first and then build a BoxOnProduct, whose box has scanned them by the time it is constructed.
 * Files written later need refreshPresetList() or, for boxes that share a folder, messages pumped
 * until the change arrives. Presets are addressed by their index in the sorted list and identified
 * by their path relative to the folder.
 */
#include "PresetBoxTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::frame;

TEST (PresetList, listsPresetFilesAtAnyDepthUserFirstThenFactoryWithItsDefaultThenSnapshots)
{
    PresetProduct product;

    // Written in an order unlike the expected one, so the list has to be sorted to pass.
    for (const auto* path : {"Snapshot/S.Tovi3Preset", "Factory Presets/Hall.Tovi3Preset",
                             "Group/B.Tovi3Preset", "Factory Presets/Default.Tovi3Preset", "A.Tovi3Preset"})
        product.writePreset (path);

    // Neither a file with another extension nor a folder that carries the preset extension may
    // appear in the list.
    product.writeFile ("notes.txt", juce::MemoryBlock ("x", 1));
    ASSERT_TRUE (product.getPresetFolder().getChildFile ("Folder.Tovi3Preset").createDirectory());

    BoxOnProduct fixture (product);
    auto& box = fixture.box;

    EXPECT_EQ (
        fixture.paths(),
        juce::StringArray ({"A.Tovi3Preset", "Group/B.Tovi3Preset", "Factory Presets/Default.Tovi3Preset",
                            "Factory Presets/Hall.Tovi3Preset", "Snapshot/S.Tovi3Preset"}));

    struct Row
    {
        const char* name;
        const char* group;
        bool factory;
    };

    // The group is the folder's name, empty for files at the top. Snapshots are not factory
    // presets although they are listed behind them.
    const Row rows[] = {{"A", "", false},
                        {"B", "Group", false},
                        {"Default", "Factory Presets", true},
                        {"Hall", "Factory Presets", true},
                        {"S", "Snapshot", false}};

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (box.getPresetName (i), rows[i].name) << i;
        EXPECT_EQ (box.getPresetGroup (i), rows[i].group) << i;
        EXPECT_EQ (box.isFactoryPreset (i), rows[i].factory) << i;
    }

    // The nearest indices outside the five presets, one on either side, give empty strings.
    for (const auto index : {-1, 5})
    {
        EXPECT_EQ (box.getPresetRelativePath (index), "") << index;
        EXPECT_EQ (box.getPresetName (index), "") << index;
        EXPECT_EQ (box.getPresetGroup (index), "") << index;
    }
}

TEST (PresetList, namesInAGroupFollowNaturalOrderWithAPrefixFirst)
{
    struct Case
    {
        const char* first;
        const char* second;
    };

    // Digits are compared as numbers, so 9 comes before 10 and Group 2 before Group 10, which a
    // comparison by character would reverse. Case is ignored: by character code "hall" would
    // follow "Hall2". A name that begins another comes first, even when only a space follows.
    for (const auto& c : {Case{"Room 9", "Room 10"}, Case{"Hall", "Hall Big"}, Case{"hall", "Hall2"},
                          Case{"Hall", "Hall "}, Case{"B", "c"}, Case{"Group 2/x", "Group 10/x"}})
    {
        PresetProduct product;

        // Written in the reverse order, so that the order found on the disk does not decide.
        product.writePreset (juce::String (c.second) + ".Tovi3Preset");
        product.writePreset (juce::String (c.first) + ".Tovi3Preset");

        BoxOnProduct fixture (product);
        EXPECT_EQ (fixture.paths(), juce::StringArray (juce::String (c.first) + ".Tovi3Preset",
                                                       juce::String (c.second) + ".Tovi3Preset"))
            << c.first << " before " << c.second;
    }
}

TEST (PresetList, aFolderLinkedIntoItselfEndsTheScan)
{
    PresetProduct product;
    product.writePreset ("A.Tovi3Preset");
    product.writePreset ("Sub/B.Tovi3Preset");
    // The link Sub/Loop points back at the preset folder, so a scan that followed it would find A
    // again as Sub/Loop/A, and so on without end. Each preset is expected once, under its direct
    // path.
    ASSERT_TRUE (product.getPresetFolder().createSymbolicLink (
        product.getPresetFolder().getChildFile ("Sub/Loop"), true));

    BoxOnProduct fixture (product);
    EXPECT_EQ (fixture.paths(), juce::StringArray ("A.Tovi3Preset", "Sub/B.Tovi3Preset"));
}

TEST (PresetList, aSaveRefreshesTheBoxOfAnotherInstance)
{
    PresetProduct first;
    // Built on the first product's folder, as two instances of the plug-in share one.
    PresetProduct second (first.getPresetFolder());
    BoxOnProduct saving (first), watching (second);
    ASSERT_EQ (watching.box.getNumPresets(), 0);

    juce::String name ("Hall");
    ASSERT_TRUE (saving.box.savePreset (name, {}));
    // The other box learns of the file only while messages are handled, so the test pumps them
    // until the list has grown or the time is up.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return watching.box.getNumPresets() == 1; }, 10000));
    EXPECT_EQ (watching.paths(), juce::StringArray ("Hall.Tovi3Preset"));

    watching.box.deletePreset (0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return saving.box.getNumPresets() == 0; }, 10000))
        << "a delete in the other box refreshes this one";
    EXPECT_FALSE (first.getPresetFolder().getChildFile ("Hall.Tovi3Preset").exists());
}

TEST (PresetList, theActivePresetIsShownByItsNameWithoutFoldersOrExtension)
{
    struct Case
    {
        const char* id;
        const char* shown;
    };

    // Folders are cut off before __slash__ is turned into a slash; the other way round
    // "Bass__slash__Drums" would be shown as "Drums". The extension is matched in any case and
    // dropped even when doubled, while an ending such as ".v2" belongs to the name.
    const Case cases[] = {
        {"", ""},
        {"Factory Presets/Default.Tovi3Preset", "Default"},
        {"Bass__slash__Drums.Tovi3Preset", "Bass/Drums"},
        {"Group/Sub/Hall #big.TOVI3PRESET", "Hall #big"},
        {"Back__backslash__slash.Tovi3Preset", "Back\\slash"},
        {"Hall.Tovi3Preset.Tovi3Preset", "Hall"},
        {"Bass/Drums", "Drums"}, // an id typed into the dialog before ids named files
        {"Left\\Right", "Right"},
        {"Hall.v2", "Hall.v2"},
    };

    PresetProduct product;

    for (const auto& c : cases)
    {
        product.setActivePreset (c.id);
        EXPECT_EQ (VantLib::getActivePresetDisplayName (product), c.shown) << c.id;
    }
}

TEST (PresetList, aNameIsTakenByAListedPresetOfItsGroupOrWhenReserved)
{
    PresetProduct product;
    BoxOnProduct fixture (product);
    auto& box = fixture.box;

    // Even a reserved name is free as long as no preset is listed, so this has to run before the
    // files are written.
    EXPECT_FALSE (box.isPresetNameTaken ("Snapshot", {})) << "never with an empty list";

    for (const auto* path :
         {"Hall.Tovi3Preset", "Group/Room.Tovi3Preset", "Factory Presets/Plate.Tovi3Preset"})
        product.writePreset (path);

    // The box was built before these files existed and would otherwise still work with its empty
    // list.
    box.refreshPresetList();

    struct Case
    {
        const char* name;
        const char* group;
        bool taken;
    };

    // Names and groups are compared without regard to case, and spaces around the name are
    // ignored, so " HALL " meets "Hall". A preset blocks its name in its own group only: Hall is
    // free in Group, and Plate at the top. Snapshot is taken in both groups tried, though no
    // preset bears that name.
    const Case cases[] = {
        {"Hall", "", true},          {"hall", "", true},
        {" HALL ", "", true},        {"Hall", "Group", false},
        {"room", "group", true},     {"Room", "", false},
        {"Plate", "", false},        {"Snapshot", "", true},
        {"snapshot", "Group", true}, {"Factory presets", "", true},
        {"Hall 2", "", false},       {"", "", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (box.isPresetNameTaken (c.name, c.group), c.taken)
            << "\"" << c.name << "\" in \"" << c.group << "\"";
}

TEST (PresetList, theButtonsSitOnTopAndTheProductsPanelAtTheBottomAsTallAsItPrefers)
{
    struct Panel : public VantLib::PresetBox::OptionalPresetPanel
    {
        explicit Panel (int height)
            : preferredHeight (height)
        {
        }

        int getPreferredHeight() override { return preferredHeight; }
        int preferredHeight;
    };

    struct WithPanel : public PresetProduct
    {
        juce::Component* createOptionalPresetPanel() override { return new Panel (panelHeight); }
        int panelHeight = 50;
    };

    struct Case
    {
        int preferred;
        juce::Rectangle<int> panel;
    };

    // The box is 300 x 400 with a 25 pixel row of buttons. A panel of 50 starts at 400 - 50 = 350,
    // while one of 1000 is cut to the 375 left below the buttons.
    for (const auto& c : {Case{50, {0, 350, 300, 50}}, Case{1000, {0, 25, 300, 375}}})
    {
        WithPanel product;
        // Set before the fixture is built, because the box creates its panel during construction.
        product.panelHeight = c.preferred;
        BoxOnProduct fixture (product);
        auto& box = fixture.box;

        EXPECT_EQ (box.getAddButton().getBounds(), juce::Rectangle<int> (0, 0, 250, 25));
        EXPECT_EQ (box.getAddButton().getButtonText(), "Add  Preset");
        EXPECT_EQ (box.getEditButton().getBounds(), juce::Rectangle<int> (250, 0, 50, 25));
        EXPECT_EQ (box.getEditButton().getButtonText(), "...");

        ASSERT_EQ (box.getNumChildComponents(), 6)
            << "the buttons, the tag table, the list, the panel and the spinner's cover";
        // Children are drawn in index order, so index 5, the cover, lies above the panel and
        // everything else in the box.
        auto* panel = dynamic_cast<Panel*> (box.getChildComponent (4));
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getBounds(), c.panel) << c.preferred;
        EXPECT_EQ (box.getChildComponent (5), &box.getWaitComponent()) << "the cover lies on top";
    }
}
