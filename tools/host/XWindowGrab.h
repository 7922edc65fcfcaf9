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

} // namespace ToviHost
