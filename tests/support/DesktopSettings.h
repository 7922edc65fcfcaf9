#pragma once

// An XSETTINGS manager of the test program's own on its X display. JUCE then reads the display's
// scale and the desktop theme from it instead of starting "gsettings" to ask. Such a child, forked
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

/** Announces another theme name, as a desktop does when the user changes it; false when this
    program is not the manager. */
bool announceDesktopThemeName (const char* name);

} // namespace tovi::test
