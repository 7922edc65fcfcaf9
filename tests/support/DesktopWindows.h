#pragma once

namespace tovi::test
{

/** Lets a test program put windows on the desktop of a bare X server (Xvfb without a window
    manager). Some window-manager atoms do not exist there, and JUCE's queries for them raise X
    errors, which Xlib's default handler answers by ending the process; JUCE's own applications
    install a handler that ignores them, and this does the same for a test program. Call before
    the first window; calling again does nothing. */
void allowDesktopWindows();

/** Puts the X server's pointer in the bottom-right corner of the screen, away from the windows
    the tests show from the top left, so that those get only the pointer events a test sends.
    Successive test programs share a display, and one may leave the pointer anywhere (a click
    through XTEST): a window shown under it would get crossing and move events of its own. Does
    nothing without a display. */
void parkPointer();

/** Moves the X server's pointer to a point of the screen, in physical pixels, as the user's mouse
    would: the windows it leaves and enters get the server's crossing events. Does nothing without
    a display. */
void movePointerTo (int x, int y);

} // namespace tovi::test
