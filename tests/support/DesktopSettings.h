#pragma once

// An XSETTINGS manager on the test program's X display: the display's shared service
// (tools/run-with-displays starts one per virtual display), or else one of the program's own. JUCE
// then reads the display's scale and the desktop theme from it instead of starting "gsettings"
// to ask. Such a child, forked
// from a threaded, sanitized test program, allocates memory before it executes the program, and
// can wait for ever for an allocator lock that another thread held at the fork, asleep or
// spinning; JUCE gives up on it after 200 ms, and it outlives the test program.
// Xlib stays out of this header: its macros clash with JUCE.

namespace tovi::test
{

/** Becomes the display's settings manager, unless the display has one or none can be opened.
    Before JUCE opens the display. */
void manageDesktopSettings();

/** Gives the display's settings up again. */
void releaseDesktopSettings();

/** Announces another theme name, as a desktop does when the user changes it, through the
    program's own manager or the display's shared service; false when there is neither. */
bool announceDesktopThemeName (const char* name);

} // namespace tovi::test
