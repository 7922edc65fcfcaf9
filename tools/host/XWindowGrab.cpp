/*
 * Talks to the X server through Xlib to test the display, copy a window's pixels and move the
 * pointer out of the way. Functions that need the server open a connection of their own and close
 * it before returning. What they share is Xlib's error handler, which belongs to the whole
 * process: code that touches a foreign window swaps it, waits for outstanding errors with XSync
 * and then puts the previous one back.
 */
#include "host/XWindowGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace ToviHost
{
namespace
{
// The position of the mask's lowest set bit: 0x00ff0000 gives 16. An empty mask gives 0; without
// that test the loop would never end.
int lowestBitOf (unsigned long mask)
{
    int shift = 0;

    while (mask != 0 && (mask & 1ul) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    return shift;
}

// Scales a colour channel of any width to 0 to 255. With the 5-bit mask 0xf800, a value of 16
// becomes 16 * 255 / 31 = 131, and 31 becomes 255. An empty mask returns early, as it would divide
// by zero.
std::uint32_t channelOf (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;

    const auto value = (pixel & mask) >> lowestBitOf (mask);
    const auto maximum = mask >> lowestBitOf (mask);
    return (std::uint32_t) ((value * 255ul) / maximum);
}

/** Ignores X errors: a window gone meanwhile (the grab then reports its own failure), or an atom
    that a bare X server lacks. */
int ignoreGrabErrors (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void allowWindowsWithoutWindowManager()
{
    // Stays installed for the whole process; the functions below that swap handlers put this one
    // back.
    XSetErrorHandler (ignoreGrabErrors);
}

bool canOpenXDisplay (std::string& reason)
{
    const char* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == 0)
    {
        reason = "no X display (DISPLAY is not set)";
        return false;
    }

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        reason = std::string ("the X display ") + name + " cannot be opened";
        return false;
    }

    // The connection was only a test; later calls open their own.
    XCloseDisplay (display);
    return true;
}

bool grabXWindow (unsigned long window, int width, int height, std::vector<std::uint32_t>& pixels,
                  std::string& reason)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        reason = "the X display cannot be opened";
        return false;
    }

    XSync (display, False);
    const auto previousHandler = XSetErrorHandler (ignoreGrabErrors);
    // Gives null when the request fails, for example when the window is gone or the rectangle
    // reaches outside it.
    auto* image = XGetImage (display, (Window) window, 0, 0, (unsigned int) width, (unsigned int) height,
                             AllPlanes, ZPixmap);
    // X errors arrive asynchronously, so they are collected while the ignoring handler is still in
    // place.
    XSync (display, False);
    XSetErrorHandler (previousHandler);

    if (image == nullptr)
    {
        XCloseDisplay (display);
        reason = "the X server gave no picture of the editor's window";
        return false;
    }

    pixels.resize ((size_t) width * (size_t) height);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            // The alpha byte is always full. With 8-bit masks in the usual order, pixel 0x00336699
            // becomes 0xff336699.
            pixels[(size_t) y * (size_t) width + (size_t) x] =
                0xff000000u | (channelOf (pixel, image->red_mask) << 16) |
                (channelOf (pixel, image->green_mask) << 8) | channelOf (pixel, image->blue_mask);
        }
    }

    XDestroyImage (image);
    XCloseDisplay (display);
    return true;
}

namespace
{
void movePointerOutsideRectangle (Display* display, int x, int y, int width, int height)
{
    const auto screen = DefaultScreen (display);
    const auto screenWidth = DisplayWidth (display, screen), screenHeight = DisplayHeight (display, screen);
    const int corners[4][2] = {
        {screenWidth - 1, screenHeight - 1}, {0, screenHeight - 1}, {screenWidth - 1, 0}, {0, 0}};

    for (const auto& corner : corners)
    {
        // The right and bottom edges are exclusive: a window at 0 with a width of 800 covers
        // columns 0 to 799.
        const auto inside =
            corner[0] >= x && corner[0] < x + width && corner[1] >= y && corner[1] < y + height;

        if (! inside)
        {
            // The first free corner wins, starting at the bottom right: on a 1920 by 1080 screen,
            // an 800 by 600 window at the origin sends the pointer to 1919, 1079.
            XWarpPointer (display, None, RootWindow (display, screen), 0, 0, 0, 0, corner[0], corner[1]);
            XSync (display, False);
            return;
        }
    }
}
} // namespace

void movePointerOutside (int x, int y, int width, int height)
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        movePointerOutsideRectangle (display, x, y, width, height);
        XCloseDisplay (display);
    }
}

void movePointerOutsideWindow (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    const auto previousHandler = XSetErrorHandler (ignoreGrabErrors);
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;

    // The attributes give a position relative to the parent window, so the window's origin is
    // translated to root coordinates. If either call fails, the pointer stays where it is.
    if (XGetWindowAttributes (display, (Window) window, &attributes) != 0 &&
        XTranslateCoordinates (display, (Window) window, attributes.root, 0, 0, &x, &y, &child) != 0)
        movePointerOutsideRectangle (display, x, y, attributes.width, attributes.height);

    XSync (display, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
}

} // namespace ToviHost
