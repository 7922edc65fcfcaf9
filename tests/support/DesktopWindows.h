#pragma once

namespace tovi::test
{

/** Lets a test program put windows on the desktop of a bare X server (Xvfb without a window
    manager). Some window-manager atoms do not exist there, and JUCE's queries for them raise X
    errors, which Xlib's default handler answers by ending the process; JUCE's own applications
    install a handler that ignores them, and this does the same for a test program. Call before
    the first window; calling again does nothing. */
void allowDesktopWindows();

} // namespace tovi::test
