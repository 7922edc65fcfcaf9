/*
 * Opens its own connection to the display that DISPLAY names, asks for XTEST and, if present,
 * sends a motion, a press and a release.
 */
#include "tools/PointerClick.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tovi::test
{

bool clickOnScreen (int x, int y)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    int event = 0, error = 0, major = 0, minor = 0;
    const bool available = XTestQueryExtension (display, &event, &error, &major, &minor);

    if (available)
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        // Returns only once the server has handled the three requests.
        XSync (display, False);
    }

    XCloseDisplay (display);
    return available;
}

} // namespace tovi::test
