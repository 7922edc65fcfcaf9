/*
 * Checks the editor's file browser panel against the processor's model: the folders and
 * arrangement it is given, and an options menu whose ticks mirror two stored browser settings.
 * Ticks are read by building the menu and walking its items, so that needs no window; one test
 * opens the real menu and drives it with keys. A choice made in one editor has to show in a second
 * editor of the same processor, because both read the settings the model holds.
 */
#include "editor/PanelTestSupport.h"

#include "support/ComponentSnapshot.h"

#include <optional>

using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;

namespace
{
struct BrowserMenuEntry
{
    int id;
    bool ticked;
};

// Reads a newly built menu on each call, so the ticks reflect the settings at that moment. Entries
// with id 0, such as separators, are dropped, so positions in the result count only items that can
// be chosen.
std::vector<BrowserMenuEntry> browserMenuTicks (VantLib::IRFileBrowser& browser)
{
    std::vector<BrowserMenuEntry> entries;

    const auto menu = browser.createOptionsMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
            entries.push_back ({it.getItem().itemID, it.getItem().isTicked});

    return entries;
}
} // namespace

TEST (BrowserPanel, theFrameHoldsTheBrowserOfTheLibrariesAndTheModel)
{
    EditorHarness harness;
    auto& frame = harness.editor().getBrowserFrame();
    auto* browser = frame.getContent();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (frame.title, "File Browser");

    auto& processor = *harness.processor;
    EXPECT_EQ (&browser->getArrangement(), &processor.getMainData().getArrangement());
    EXPECT_EQ (browser->getUserDirectory(), processor.getProperties().getImpulseLibraryPath());
    EXPECT_EQ (browser->getFactoryDirectory(), juce::File (processor.getContentLibraryFolder()));
    EXPECT_TRUE (processor.getContentLibraryFolder().endsWith ("Library.Tovi3"));

    // Its menu reads the model's browser settings.
    auto& settings = processor.getMainData().getBrowserSettings();

    // The two settings take opposite values and then swap, so a tick that is stuck or reads the
    // other setting fails in one of the rounds.
    for (const auto& [autoSelect, pairs] : {std::pair (false, true), std::pair (true, false)})
    {
        settings.setBoolProperty ("IRFileAutoSelect", autoSelect);
        settings.setBoolProperty ("LRTrueStereoSelect", pairs);
        const auto ticks = browserMenuTicks (*browser);
        ASSERT_EQ (ticks.size(), 5u);
        EXPECT_EQ (ticks[0].id, 1);
        EXPECT_EQ (ticks[0].ticked, autoSelect);
        EXPECT_EQ (ticks[3].id, 10);
        EXPECT_EQ (ticks[3].ticked, pairs);
    }
}

TEST (BrowserPanel, theHeaderOptionsButtonOpensTheMenuAndAChoiceShowsInASecondEditor)
{
    EditorHarness harness;
    auto& settings = harness.processor->getMainData().getBrowserSettings();
    settings.setBoolProperty ("IRFileAutoSelect", true);

    std::optional<DesktopHost> host;
    host.emplace (*harness.wrapper);
    clickForMenu (*host, harness, *harness.editor().getBrowserFrame().getOptionsButton());
    auto* window = openMenuWindow();
    ASSERT_NE (window, nullptr);
    tovi::test::takeSnapshot (*window, "File Browser Options");

    // The first item, "Click to Load", chosen with the keys.
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    tovi::test::drainPendingMessages();
    // The fallback is true, so a missing property fails too; only a stored false passes.
    EXPECT_FALSE (settings.getBoolProperty ("IRFileAutoSelect", true));

    // A second editor of the instance shows the option unticked, and its choice shows in the first.
    auto second = std::unique_ptr<juce::AudioProcessorEditor> (harness.processor->createEditor());
    auto* secondBrowser = dynamic_cast<Tovi3AudioProcessorEditorScaleWrapper&> (*second)
                              .getContent()
                              ->getBrowserFrame()
                              .getContent();
    ASSERT_NE (secondBrowser, nullptr);
    EXPECT_FALSE (browserMenuTicks (*secondBrowser)[0].ticked);

    secondBrowser->optionsMenuItemChosen (VantLib::IRFileBrowser::autoSelectItem);
    // The item names cross over: autoSelectItem is expected to change the fourth entry, which
    // shows LRTrueStereoSelect, while clickToLoadItem changes the first, which shows
    // IRFileAutoSelect.
    EXPECT_FALSE (browserMenuTicks (*harness.editor().getBrowserFrame().getContent())[3].ticked);
    secondBrowser->optionsMenuItemChosen (VantLib::IRFileBrowser::clickToLoadItem);
    EXPECT_TRUE (browserMenuTicks (*harness.editor().getBrowserFrame().getContent())[0].ticked);

    // The second editor must be gone before the harness destroys the processor that created it.
    second.reset();
    host.reset();
}
