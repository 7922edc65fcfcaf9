/*
 * Keeps one X window alive on a private connection from constructor to destructor. A failed
 * connection leaves display null, and the other members test that before they call Xlib. Changes
 * end in XSync, so the server has processed them when the call returns.
 */
#include "support/ForeignWindow.h"

#include <X11/Xlib.h>

namespace tovi::test
{

ForeignWindow::ForeignWindow (juce::Rectangle<int> screenBounds)
    : topLeft (screenBounds.getTopLeft())
{
    auto* xDisplay = XOpenDisplay (nullptr);

    if (xDisplay == nullptr)
        return;

    display = xDisplay;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel (xDisplay, DefaultScreen (xDisplay));
    window = XCreateWindow (xDisplay, DefaultRootWindow (xDisplay), screenBounds.getX(), screenBounds.getY(),
                            (unsigned int) screenBounds.getWidth(), (unsigned int) screenBounds.getHeight(),
                            0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapWindow (xDisplay, window);
    XSync (xDisplay, False);
}

ForeignWindow::~ForeignWindow()
{
    if (display == nullptr)
        return;

    // The header holds the connection as void pointer, which keeps Xlib's macros out of it.
    auto* xDisplay = static_cast<Display*> (display);
    XDestroyWindow (xDisplay, window);
    XSync (xDisplay, False);
    XCloseDisplay (xDisplay);
}

void* ForeignWindow::getWindowHandle() const noexcept
{
    // The pointer carries the window's number itself; it is no address to read from.
    return display != nullptr ? reinterpret_cast<void*> (window) : nullptr;
}

void ForeignWindow::moveTo (juce::Point<int> newTopLeft)
{
    // Stored before the display check, so getTopLeft gives the requested position even without a
    // window.
    topLeft = newTopLeft;

    if (display == nullptr)
        return;

    auto* xDisplay = static_cast<Display*> (display);
    XMoveWindow (xDisplay, window, newTopLeft.x, newTopLeft.y);
    XSync (xDisplay, False);
}

void ForeignWindow::setSize (int width, int height)
{
    if (display == nullptr)
        return;

    auto* xDisplay = static_cast<Display*> (display);
    // Both sides must be at least 1, as X refuses a size of zero.
    XResizeWindow (xDisplay, window, (unsigned int) width, (unsigned int) height);
    XSync (xDisplay, False);
}

} // namespace tovi::test
