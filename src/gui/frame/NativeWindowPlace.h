#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace VantLib
{

/** Where a component's window is on the screen, as the X server has it now.

    JUCE learns the place of a window embedded in a host's only from the pointer's events over it
    (entering, a button's release): before the pointer has been there, and after the host or the
    user moved the window since, its screen position is out of date. Message thread only.
*/
struct NativeWindowPlace
{
    /** Whether the component's window is shown: it and every window it lies in are mapped. False
        without a window or without X. */
    static bool isViewable (const juce::Component& component);

    /** The component's top-left corner on the screen, in JUCE's logical pixels; nothing without a
        window or without X. */
    static std::optional<juce::Point<int>> findScreenPosition (const juce::Component& component);

    /** The X server's place when it has one, else JUCE's own. */
    static juce::Point<int> getScreenPosition (const juce::Component& component);
};

} // namespace VantLib
