/*
 * Replaces Xlib's error handler for the whole process and warps the pointer over short-lived
 * connections of its own.
 */
#include "support/DesktopWindows.h"

#include <X11/Xlib.h>

namespace tovi::test
{
namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void allowDesktopWindows()
{
    // The static runs this once, so a later call does not displace a handler installed since.
    static const auto previous = XSetErrorHandler (ignoreXError);
    (void) previous;
}

void parkPointer()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    const auto screen = DefaultScreen (display);
    const auto width = DisplayWidth (display, screen), height = DisplayHeight (display, screen);
    XCloseDisplay (display);
    // Coordinates start at 0: a 1280 by 720 screen gives (1279, 719).
    movePointerTo (width - 1, height - 1);
}

void movePointerTo (int x, int y)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, x, y);
    XSync (display, False);
    XCloseDisplay (display);
}

} // namespace tovi::test
