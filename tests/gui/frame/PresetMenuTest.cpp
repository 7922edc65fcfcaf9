/*
 * Drives the preset box's edit menu through a host window: click the button, read the popup's
 * items, then choose one by its text. Each test sets up a product first, then the box on that
 * product, then the host around the box, because each takes the one before it. Results are read
 * from the product's state, the clipboard or a recorded command. JUCE keeps open popup menus
 * globally rather than per window, so the tests end by closing them.
 */
#include "PresetBoxTestSupport.h"

#include "gui/WidgetTestSupport.h"

#include <vector>

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;

namespace
{
/** Opens the edit menu with a click on "...", as the user does; returns its items. */
juce::StringArray openEditMenu (DesktopHost& host, VantLib::PluginPresetBox& box,
                                juce::ModifierKeys modifiers)
{
    // A menu left open by an earlier call could take the click or mix its items into the result,
    // so it is dismissed and the messages are worked off before the click.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (drainPendingMessages());
    host.click (box.getEditButton().getBounds().getCentre().toFloat(), modifiers);
    EXPECT_TRUE (drainPendingMessages());
    return openMenuItems();
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (drainPendingMessages());
}
} // namespace

TEST (PresetMenu, aClickOnTheEditButtonOffersTheJsonItemsOnlyWithShift)
{
    PresetProduct product;
    BoxOnProduct fixture (product);
    DesktopHost host (fixture.box);

    struct Case
    {
        const char* active;
        bool shift;
        juce::StringArray items;
    };

    const juce::StringArray basic ("Show Presets Folder", "Edit Preset Description");
    const juce::StringArray withJson ("Show Presets Folder", "Edit Preset Description",
                                      "Export JSON to Clipboard", "Import JSON from Clipboard");

    // The edit item depends on the active preset and the JSON items depend on Shift alone. With no
    // active preset only the folder item is left. "Factory Presets/Default" loses the edit item
    // but "Factory Presets/Hall" keeps it, so the folder alone does not decide.
    const Case cases[] = {
        {"Hall.Tovi3Preset", false, basic},
        {"Hall.Tovi3Preset", true, withJson},
        {"", false, juce::StringArray ("Show Presets Folder")},
        {"Factory Presets/Default.Tovi3Preset", true,
         juce::StringArray ("Show Presets Folder", "Export JSON to Clipboard", "Import JSON from Clipboard")},
        {"Factory Presets/Hall.Tovi3Preset", false, basic},
    };

    for (const auto& c : cases)
    {
        product.setActivePreset (c.active);
        const auto modifiers =
            c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        // The comparison covers the order of the items as well as their texts.
        EXPECT_EQ (openEditMenu (host, fixture.box, modifiers), c.items)
            << c.active << (c.shift ? " with Shift" : "");
    }

    closeMenus();
}

TEST (PresetMenu, showPresetsFolderHandsTheFolderToTheLauncherAsOneArgument)
{
    // The folder name holds spaces, quotes, a semicolon and a command substitution. Pasted into a
    // shell line it would split or run; as one element of the argument array it must arrive
    // unchanged.
    PresetProduct product (makeTemporaryFolder ("presets").getChildFile ("Tovi3 Presets $(touch x); 'y'"));
    BoxOnProduct fixture (product);
    std::vector<juce::StringArray> commands;
    // Records the command instead of starting a file manager, so the test can compare it element
    // by element.
    fixture.box.setDesktopLauncher (VantLib::Platform::DesktopLauncher (
        [&] (const juce::StringArray& command)
        {
            commands.push_back (command);
            return true;
        }));
    DesktopHost host (fixture.box);

    openEditMenu (host, fixture.box, {});
    ASSERT_TRUE (chooseMenuItem ("Show Presets Folder"));

    ASSERT_EQ (commands.size(), 1u);
    EXPECT_EQ (commands[0], juce::StringArray ("xdg-open", product.getPresetFolder().getFullPathName()));
    closeMenus();
}

TEST (PresetMenu, editPresetDescriptionStartsAnEmptyDescriptionAndHandsOver)
{
    PresetProduct product;
    BoxOnProduct fixture (product);
    int editsAsked = 0;
    fixture.box.onEditDescription = [&] { ++editsAsked; };
    DesktopHost host (fixture.box);
    product.setActivePreset ("Hall.Tovi3Preset");

    // The first pass puts the placeholder text into the state, and the second must leave it as it
    // is. With the later pass on a custom text, that makes the three requests counted below.
    for (const auto* expected : {"New Preset Description", "New Preset Description"})
    {
        openEditMenu (host, fixture.box, {});
        ASSERT_TRUE (chooseMenuItem ("Edit Preset Description"));
        EXPECT_EQ (VantLib::PluginPresetBox::getPresetDescription (product.state), expected);
    }

    VantLib::PluginPresetBox::setPresetDescription (product.state, "Dark and long");
    openEditMenu (host, fixture.box, {});
    ASSERT_TRUE (chooseMenuItem ("Edit Preset Description"));

    EXPECT_EQ (VantLib::PluginPresetBox::getPresetDescription (product.state), "Dark and long") << "kept";
    EXPECT_EQ (editsAsked, 3);
    closeMenus();
}

TEST (PresetMenu, theStateGoesToTheClipboardAsJsonAndComesBack)
{
    PresetProduct product;
    product.gain->setValueNotifyingHost (0.3f);
    const auto saved = product.getState();

    BoxOnProduct fixture (product);
    DesktopHost host (fixture.box);
    // Overwrites the clipboard so that JSON left there earlier cannot pass for the export.
    juce::SystemClipboard::copyTextToClipboard ("something else");

    openEditMenu (host, fixture.box, juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (chooseMenuItem ("Export JSON to Clipboard"));

    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (text.startsWith ("{\r\n      \"StateIsFresh\": false,\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n      \"TestKey\": \"saved\",\r\n")) << text;
    EXPECT_TRUE (text.contains ("\r\n        \"id_MIX\": 1.0,\r\n        \"p2\": 0.25\r\n      }\r\n    }"))
        << text;

    // Moves the gain away from the saved 0.3, so the state can equal the saved one again only if
    // the import restores it. The counter starts after this change and therefore sees the import
    // alone.
    product.gain->setValueNotifyingHost (0.9f);
    ChangeCounter loaded (product.getStateLoadedBroadcaster());

    openEditMenu (host, fixture.box, juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (chooseMenuItem ("Import JSON from Clipboard"));

    EXPECT_EQ (product.getState(), saved);
    EXPECT_EQ (loaded.dispatch(), 1);
    EXPECT_TRUE (product.takeErrors().isEmpty());
    closeMenus();
}
