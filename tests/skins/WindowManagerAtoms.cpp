#include "support/AllocatedDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
/* Without a window manager (Xvfb) the X server does not know the window-manager protocol atoms.
   JUCE only looks them up, once, when it opens the display, and then sets a property named by
   atom 0 on every window it creates, which the server refuses. They are interned here, on the
   test's own server, before main() and so before JUCE starts, on a connection kept open until
   exit: the server forgets its atoms when its last client leaves. */
struct WindowManagerAtoms
{
    WindowManagerAtoms()
        : display ((tovi::test::useAllocatedDisplay(), XOpenDisplay (nullptr)))
    {
        if (display != nullptr)
            for (const auto* name :
                 {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                  "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
                XInternAtom (display, name, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    Display* display;
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace
