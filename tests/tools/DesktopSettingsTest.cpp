#include "support/DesktopSettings.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

namespace
{
/** This program's children named so, running or waiting to be reaped. */
int desktopSettingsChildrenNamed (const juce::String& name)
{
    int count = 0;

    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto comm =
            stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), false);

        if (fields.size() > 2 && fields[2].getIntValue() == (int) ::getpid() && comm == name)
            ++count;
    }

    return count;
}
} // namespace

TEST (DesktopSettings, juceTakesTheThemeAndScaleFromTheDisplaysSettingsManagerNotFromGsettings)
{
    auto& desktop = juce::Desktop::getInstance();
    ASSERT_FALSE (desktop.isDarkModeActive());

    // JUCE follows the manager's theme: it reads the manager, so it never asks gsettings.
    ASSERT_TRUE (tovi::test::announceDesktopThemeName ("Tovi-Test-Dark"));
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return desktop.isDarkModeActive(); }, 10000));
    ASSERT_TRUE (tovi::test::announceDesktopThemeName ("Adwaita"));
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return ! desktop.isDarkModeActive(); }, 10000));

    // Where it asks gsettings (for the theme or a display's scale), it never reaps a child that
    // outlasts 200 ms: none is left from the windows and plug-ins this program opened so far.
    EXPECT_EQ (desktopSettingsChildrenNamed ("gsettings"), 0);
}
