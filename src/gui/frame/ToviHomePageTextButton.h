#pragma once

#include "platform/DesktopLauncher.h"
#include "shared/NestedTimerAutoStop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The top bar's home-page button, captioned with the maker's web address. A press only asks
    ("open website" for a second); a second press within that second, or a double click, opens the
    web site in the user's browser. The button reports no clicks to listeners.
*/
class ToviHomePageTextButton : public juce::TextButton
{
public:
    static constexpr int askingMs = 1000;
    static constexpr const char* askingCaption = "open website";

    ToviHomePageTextButton();
    ~ToviHomePageTextButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** What opens the web site; tests give one that records. */
    void setDesktopLauncher (Platform::DesktopLauncher launcherToUse)
    {
        launcher = std::move (launcherToUse);
    }

    /** The end of the asking second: the web address again. */
    NestedTimerAutoStop revertTimer;

private:
    void openHomePage();

    Platform::DesktopLauncher launcher;

    /** The press of a double click has already opened the site; its double click must not open it
        again. */
    bool pressOpenedHomePage = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToviHomePageTextButton)
};

} // namespace VantLib
