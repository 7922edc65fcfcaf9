/*
 * Checks the impulse browser's options menu at three depths: the menu object it builds, the
 * handler that takes a chosen item's number, and the real popup opened at a button. The browser
 * settings are the shared state: tests write or read them by key, and the menu is built from them.
 * Popup tests run the message queue after showing the menu, since it opens asynchronously.
 */
#include "ImpulseBrowserTestSupport.h"
#include "MenuTestSupport.h"

#include "gui/WidgetTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;

namespace
{
// The "AutoSelect" key holds the tick of "Click to Load", while the LR key holds that of "Auto L/R
// Select". Pairing them by their wording would swap the two options.
const juce::Identifier menuClickToLoadKey ("IRFileAutoSelect");
const juce::Identifier menuAutoSelectKey ("LRTrueStereoSelect");

const juce::String clickToLoadText ("Click to Load");
const juce::String
    clickToLoadNote ("If 'Click to Load' is enabled, the impulse will be automatically replaced.");
const juce::String dragNote ("Otherwise you can drag files into the routing array, to stack multiply files.");
const juce::String autoSelectText ("Auto L/R Select");
const juce::String
    autoSelectNote ("Automatically load 'true stereo' impulse sets like 'Room L.wav' 'Room R.wav'");

/** "id text [enabled] [ticked]" per item, "-" per separator. */
juce::StringArray describeOptionsMenu (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // A ticked option gives "1 Click to Load [enabled] [ticked]", while a disabled note gives
        // just its number and text.
        lines.add (item.isSeparator
                       ? juce::String ("-")
                       : juce::String (item.itemID) + " " + item.text + (item.isEnabled ? " [enabled]" : "") +
                             (item.isTicked ? " [ticked]" : ""));
    }

    return lines;
}

std::pair<bool, bool> storedOptions (VantLib::IRFileBrowserSettings& settings)
{
    // A missing key reads as true, so {true, true} means "on or never written". Only a false
    // proves that something was stored.
    return {settings.getBoolProperty (menuClickToLoadKey, true),
            settings.getBoolProperty (menuAutoSelectKey, true)};
}
} // namespace

TEST (ImpulseBrowserMenu, itemsCarryTheirTextsAndTicksFromTheSettings)
{
    struct Case
    {
        bool clickToLoad, autoSelect;
    };

    for (const auto c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}})
    {
        BrowserOnModel model;
        auto& settings = model.mainData.getBrowserSettings();
        settings.setBoolProperty (menuClickToLoadKey, c.clickToLoad);
        settings.setBoolProperty (menuAutoSelectKey, c.autoSelect);

        const auto tick = [] (bool on) { return juce::String (on ? " [ticked]" : ""); };
        // The notes have no "[enabled]", which pins them as disabled. The separator counts as a
        // line of its own and puts item 10 at index 4.
        const juce::StringArray expected ("1 " + clickToLoadText + " [enabled]" + tick (c.clickToLoad),
                                          "2 " + clickToLoadNote, "3 " + dragNote, "-",
                                          "10 " + autoSelectText + " [enabled]" + tick (c.autoSelect),
                                          "11 " + autoSelectNote);

        EXPECT_EQ (describeOptionsMenu (model.makeBrowser().createOptionsMenu()), expected)
            << c.clickToLoad << " " << c.autoSelect;
    }
}

TEST (ImpulseBrowserMenu, withoutStoredOptionsBothAreTicked)
{
    BrowserOnModel model;
    const auto lines = describeOptionsMenu (model.makeBrowser().createOptionsMenu());

    EXPECT_EQ (lines[0], "1 " + clickToLoadText + " [enabled] [ticked]");
    EXPECT_EQ (lines[4], "10 " + autoSelectText + " [enabled] [ticked]");
}

TEST (ImpulseBrowserMenu, theTwoOptionsToggleAndOtherResultsDoNothing)
{
    BrowserOnModel model;
    auto& browser = model.makeBrowser();
    auto& settings = model.mainData.getBrowserSettings();

    struct Step
    {
        int result;
        std::pair<bool, bool> after;
    };

    // The steps run on one browser, so each result builds on the one before. From the default
    // {true, true}, 1 flips the first and 10 the second. Then 0 (JUCE's result for a dismissed
    // menu) and the notes 2, 3 and 11 must leave {false, false}, before 1 and 10 turn both on
    // again.
    const Step steps[] = {
        {1, {false, true}},  {10, {false, false}}, {0, {false, false}}, {2, {false, false}},
        {3, {false, false}}, {11, {false, false}}, {1, {true, false}},  {10, {true, true}},
    };

    for (const auto& step : steps)
    {
        browser.optionsMenuItemChosen (step.result);
        EXPECT_EQ (storedOptions (settings), step.after) << step.result;
    }
}

TEST (ImpulseBrowserMenu, theMenuShowsAtTheButtonAndAChoiceTogglesItsOption)
{
    BrowserOnModel model;
    auto& browser = model.makeBrowser();
    auto& settings = model.mainData.getBrowserSettings();
    juce::TextButton button ("options");
    button.setSize (20, 20);
    DesktopHost host (button);

    browser.showOptionsMenu (button);
    ASSERT_TRUE (drainPendingMessages());
    // The disabled notes are not offered to the user as items.
    EXPECT_EQ (openMenuItems().joinIntoString ("|"), clickToLoadText + "|" + autoSelectText);

    ASSERT_TRUE (chooseMenuItem (autoSelectText));
    EXPECT_EQ (storedOptions (settings), std::make_pair (true, false));

    browser.showOptionsMenu (button);
    ASSERT_TRUE (drainPendingMessages());
    juce::PopupMenu::dismissAllActiveMenus();
    // The dismissal reaches its callback through the message queue. Without this drain the check
    // below could pass before the callback had run.
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (storedOptions (settings), std::make_pair (true, false)) << "dismissed";
}

TEST (ImpulseBrowserMenu, aChoiceAfterTheBrowserWasDeletedChangesNothing)
{
    BrowserOnModel model;
    auto& settings = model.mainData.getBrowserSettings();
    juce::TextButton button ("options");
    button.setSize (20, 20);
    DesktopHost host (button);

    model.makeBrowser().showOptionsMenu (button);
    ASSERT_TRUE (drainPendingMessages());
    // The browser goes while its menu is still open. The settings belong to the main data, so the
    // reference taken above stays valid.
    model.browser.reset();

    ASSERT_TRUE (chooseMenuItem (clickToLoadText));
    // Had the choice still been handled, the default would have flipped to {false, true}.
    EXPECT_EQ (storedOptions (settings), std::make_pair (true, true));
}

TEST (ImpulseBrowserMenu, anOptionTickedInOneBrowserShowsTickedInAnotherOfTheSameInstance)
{
    BrowserOnModel model;
    auto& first = model.makeBrowser();
    // The second browser exists before the option changes, so its menu must read the shared
    // settings when it is built, not when the browser is constructed.
    VantLib::IRFileBrowser second (model.mainData.getBrowserSettings(), model.mainData.getArrangement(),
                                   model.user, model.factory, model.mainData);

    first.optionsMenuItemChosen (VantLib::IRFileBrowser::autoSelectItem);

    // The option is on by default, so one choice turns it off and the tick is gone here.
    EXPECT_EQ (describeOptionsMenu (second.createOptionsMenu())[4], "10 " + autoSelectText + " [enabled]");
}
