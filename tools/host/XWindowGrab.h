#pragma once

// Pictures of windows taken from the X server itself, which shows what every client drew into a
// window, embedded plug-in windows included. Kept apart from JUCE: Xlib's macros clash with it.

#include <cstdint>
#include <string>
#include <vector>

namespace ToviHost
{

/** Whether the X display of the environment can be opened; otherwise why not. */
bool canOpenXDisplay (std::string& reason);

/** Lets the program open windows on an X server without a window manager (a bare Xvfb): JUCE asks
    for window-manager atoms that do not exist there, and Xlib's default answer to the errors is to
    end the process; these errors are ignored instead. */
void allowWindowsWithoutWindowManager();

/** The window's pixels as the X server shows them (with the windows inside it), as opaque ARGB
    rows from the top; false with the reason when the display or the window cannot be read. */
bool grabXWindow (unsigned long window, int width, int height, std::vector<std::uint32_t>& pixels,
                  std::string& reason);

/** Moves the pointer to a corner of the screen outside the given rectangle of the screen (or, with
    a window, outside that window wherever it lies), so that nothing in it shows a hover state.
    Nothing happens when the rectangle covers the whole screen or the display cannot be opened. */
void movePointerOutside (int x, int y, int width, int height);
void movePointerOutsideWindow (unsigned long window);

} // namespace ToviHost
