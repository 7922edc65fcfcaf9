#include "installer/InstallFolderChooser.h"

#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
juce::FileChooserDialogBox* findJuceFolderBrowser()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            return box;

    return nullptr;
}

juce::Button* browseButtonOf (juce::Component& chooser)
{
    for (auto* child : chooser.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            return button;

    return nullptr;
}

TEST (InstallFolderChooser, BrowsingOpensJucesOwnFolderBrowserInsideTheProgram)
{
    const auto folder = tovi::test::makeTemporaryFolder ("offered");
    InstallFolderChooser chooser;
    chooser.setSize (300, 30);
    chooser.setCurrentFile (folder, true, juce::dontSendNotification);

    // Also after the look changes, which makes a new browse button.
    juce::LookAndFeel_V4 otherLook;
    chooser.setLookAndFeel (&otherLook);

    auto* button = browseButtonOf (chooser);
    ASSERT_NE (button, nullptr);
    button->triggerClick();

    ASSERT_TRUE (tovi::test::pumpMessagesUntil ([] { return findJuceFolderBrowser() != nullptr; }, 10000));
    auto* browser = findJuceFolderBrowser();
    EXPECT_TRUE (browser->isCurrentlyModal (false));

    browser->exitModalState (0);
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([] { return findJuceFolderBrowser() == nullptr; }, 10000));
    EXPECT_EQ (chooser.getCurrentFile(), folder) << "closing without a choice changes nothing";

    chooser.setLookAndFeel (nullptr);
}

} // namespace
