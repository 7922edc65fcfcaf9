/*
 * Tests the popup menu that picks a skin for a client of the skin store. Each test builds the menu
 * from the store, a client description and an opener component, then reads its items or runs their
 * actions. The results are read back from the store, as selected preset, changed flag and colours,
 * and from the editor window that the Custom item opens. The tests also change the surroundings
 * between building the menu and choosing from it, because an item's action runs later than the
 * menu is made.
 */
#include "SkinnerTestSupport.h"

#include "gui/skins/AppearanceMenu.h"

using namespace tovi::test;
using namespace tovi::test::skinner;
using VantLib::SkinDb::createPopup;

TEST_F (SkinnerTest, theMenuListsDefaultThePresetsAndCustomWithTheSelectionTickedAndStarredWhenChanged)
{
    using Mode = VantLib::SkinDb::SkinStoreInternal::TransformMode;
    // This name has no record in the store, so its menu has no presets to list and shows just
    // Default and Custom.
    const VantLib::SkinDbClientDescription newClient{"NewcomerSKIN", {}, client.groups};

    struct Item
    {
        const char* text;
        bool ticked;
    };

    struct Case
    {
        const char* what;
        // A reference, so the description has to outlive the case list. Both the local newClient
        // and the fixture's client do.
        const VantLib::SkinDbClientDescription& description;
        std::function<void()> before;
        std::vector<Item> items;
    };

    const auto factory = [] (const char* selected)
    {
        std::vector<Item> items{{"Default", false},
                                {"Earth Yellow", false},
                                {"Light Blue", false},
                                {"Shades Of Gray", false},
                                {"Custom", false}};

        for (auto& item : items)
            item.ticked = juce::String (item.text).upToFirstOccurrenceOf ("*", false, false) == selected;

        return items;
    };

    auto edited = factory ("Default");
    // The star is added after the ticks are set, so the item stays ticked under its changed text.
    edited[0].text = "Default*";
    auto lightBlueEdited = factory ("Light Blue");
    lightBlueEdited[2].text = "Light Blue*";

    for (const auto& c :
         std::vector<Case>{
             {"a client new to the store", newClient, [] {}, {{"Default", true}, {"Custom", false}}},
             {"untouched colours", client, [] {}, factory ("Default")},
             {"colours edited with no preset selected", client,
              [&] { store->transformColours (Mode::darker, client); }, edited},
             {"a preset selected", client, [&] { store.select ("Light Blue"); }, factory ("Light Blue")},
             {"colours edited with a preset selected", client,
              [&]
              {
                  store.select ("Light Blue");
                  store->transformColours (Mode::invert, client);
              },
              lightBlueEdited},
         })
    {
        SCOPED_TRACE (c.what);
        // The store is shared by all cases, so each starts from reset colours. Otherwise the edits
        // of one case would put a star into the menu of the next.
        store->resetColours (client);
        c.before();
        juce::Component opener;

        const auto items = readMenu (createPopup (*store, c.description, &opener));

        // Stops on a different length, since the loop indexes both lists by the same position.
        ASSERT_EQ (items.size(), c.items.size());

        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE (c.items[i].text);
            EXPECT_EQ (items[i].text, c.items[i].text);
            EXPECT_EQ (items[i].ticked, c.items[i].ticked);
            EXPECT_TRUE (items[i].enabled);
            EXPECT_TRUE (items[i].plain) << "no separators, headers or sub-menus";
            EXPECT_TRUE (items[i].action != nullptr) << "each item carries its action";
        }
    }
}

TEST_F (SkinnerTest, choosingDefaultOrAPresetClosesTheEditorWindowAndAppliesItOverTheDefaults)
{
    // This preset lists the text colour alone. It shows that a preset is laid over the defaults
    // and not over the colours in use: the panel colour must fall back to its default.
    store->addPreset (record(), makeSkinDocument ({{"FlatDesign__Text", "ff204080", "1", {}}}), "Partial");

    struct Case
    {
        const char* item;
        const char* selected;
        juce::uint32 text;
    };

    for (const auto& c : std::vector<Case>{{"Default", "", 0xffffffff},
                                           {"Partial", "Partial", 0xff204080},
                                           {"Light Blue", "Light Blue", 0xff000000}})
    {
        SCOPED_TRACE (c.item);
        // The store is first brought into a state that differs from every expected result, with
        // another preset selected, a panel colour edited and the changed flag set. A choice that
        // did nothing would then fail the checks below.
        store.select ("Shades Of Gray");
        store.setColour ("FlatDesign__Surface_Panel", 0xff0000ff);
        store->setWasChanged (record(), true);
        Opener opener;
        const auto menu = createPopup (*store, client, &opener);
        // The window is opened from the same menu that closes it afterwards, so one built menu
        // must serve several choices.
        choose (menu, "Custom");
        ASSERT_NE (SkinnerWindow::getOpenWindow(), nullptr);

        choose (menu, c.item);
        ASSERT_TRUE (deliverPendingMessages());

        EXPECT_EQ (SkinnerWindow::getOpenWindow(), nullptr);
        EXPECT_EQ (countEditorWindows(), 0);
        EXPECT_EQ (store->getLastPresetSelected (record()), c.selected);
        EXPECT_FALSE (store->getWasChanged (record()));
        EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Text), c.text);
        EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Surface_Panel), 0x80000000u)
            << "listed by no preset: back to its default";
    }
}

TEST_F (SkinnerTest, aPresetItemSelectsThePresetByTheNameItWasBuiltWith)
{
    store->addPreset (record(), makeSkinDocument ({{"FlatDesign__Text", "ff204080", "1", {}}}), "Partial");
    Opener opener;
    const auto menu = createPopup (*store, client, &opener);

    // Reordered after the menu was built: the item still means its own preset.
    record().presets.moveChild (1, 3, nullptr);
    choose (menu, "Light Blue");
    EXPECT_EQ (store->getLastPresetSelected (record()), "Light Blue");

    // Gone after the menu was built: the reset stands.
    store->removePreset (client, "Partial");
    choose (menu, "Partial");
    // Choosing a preset resets the colours before it looks the name up. With the name gone, the
    // earlier Light Blue selection is cleared and the text returns from black to its default
    // white.
    EXPECT_EQ (store->getLastPresetSelected (record()), "");
    EXPECT_EQ (shownColour (*store, Ids::FlatDesign__Text), 0xffffffffu);
}

TEST_F (SkinnerTest, customTwiceLeavesOneWindowAndCloseThenCustomOpensAFreshOne)
{
    Opener opener;
    const auto menu = createPopup (*store, client, &opener);

    choose (menu, "Custom");
    // A SafePointer turns null when its component is deleted, which lets the test tell a destroyed
    // window from one that is merely hidden or no longer the open one.
    const juce::Component::SafePointer<SkinnerWindow> first (SkinnerWindow::getOpenWindow());
    ASSERT_NE (first.getComponent(), nullptr);

    choose (menu, "Custom");
    EXPECT_EQ (first.getComponent(), nullptr) << "replaced";
    EXPECT_NE (SkinnerWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (countEditorWindows(), 1);

    // Closed as the windowing system closes it.
    const juce::Component::SafePointer<SkinnerWindow> second (SkinnerWindow::getOpenWindow());
    // The peer's close call deletes the window before it returns, so from here on it may be
    // reached only through the SafePointer.
    second->getPeer()->handleUserClosingWindow();
    EXPECT_EQ (second.getComponent(), nullptr);
    EXPECT_EQ (SkinnerWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (countEditorWindows(), 0);

    choose (menu, "Custom");
    EXPECT_NE (SkinnerWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (countEditorWindows(), 1);
}

TEST_F (SkinnerTest, withItsOpenerGoneTheMenuDoesNothing)
{
    Opener otherOpener;
    // This window belongs to an opener that stays alive. It gives the orphaned menus below
    // something they could wrongly close or replace.
    choose (createPopup (*store, client, &otherOpener), "Custom");
    const juce::Component::SafePointer<SkinnerWindow> window (SkinnerWindow::getOpenWindow());
    ASSERT_NE (window.getComponent(), nullptr);

    struct Case
    {
        const char* what;
        bool withOpener;
    };

    for (const auto& c :
         std::vector<Case>{{"an opener destroyed before the choice", true}, {"no opener", false}})
    {
        SCOPED_TRACE (c.what);
        store.select ("Light Blue");
        // Editing after the selection sets the changed flag, so the state to be preserved has a
        // preset, a flag and colours of its own. A reset by any item would alter all three.
        store->transformColours (VantLib::SkinDb::SkinStoreInternal::invert, client);
        const auto colours = store->writeColours (client);

        auto opener = std::make_unique<Opener>();
        const auto menu = createPopup (*store, client, c.withOpener ? opener.get() : nullptr);
        // The opener goes after the menu is built and before any action runs, so the actions must
        // notice its end by themselves. In the second case the menu was given null from the start.
        opener.reset();

        for (const auto& item : readMenu (menu))
            item.action();

        // Delivered before the checks, so that work an action had merely queued would also come to
        // light.
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_EQ (SkinnerWindow::getOpenWindow(), window.getComponent()) << "neither closed nor replaced";
        EXPECT_EQ (countEditorWindows(), 1);
        EXPECT_EQ (store->getLastPresetSelected (record()), "Light Blue");
        EXPECT_TRUE (store->getWasChanged (record()));
        EXPECT_TRUE (store->writeColours (client).isEquivalentTo (colours));
    }
}
