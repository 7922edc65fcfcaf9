#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** Mixed into an editor whose children never take keyboard focus, so that the host keeps the
    keys. The flag is false while the editor is built and set once focus is off everywhere.
*/
class DisableKeyboardTool
{
public:
    virtual ~DisableKeyboardTool() = default;

    bool isKeyboardFocusDisabled() const noexcept { return keyboardFocusDisabled; }

    /** Turns keyboard focus off for every descendant of the component (not the component
        itself) and sets the flag. */
    void disableKeyboardFocusOfChildren (juce::Component& component);

private:
    bool keyboardFocusDisabled = false;
};

} // namespace VantLib
