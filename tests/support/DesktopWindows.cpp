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
    static const auto previous = XSetErrorHandler (ignoreXError);
    (void) previous;
}

void parkPointer()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    const auto screen = DefaultScreen (display);
    XWarpPointer (display, None, RootWindow (display, screen), 0, 0, 0, 0, DisplayWidth (display, screen) - 1,
                  DisplayHeight (display, screen) - 1);
    XSync (display, False);
    XCloseDisplay (display);
}

} // namespace tovi::test
