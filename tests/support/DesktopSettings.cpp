/*
 * Publishes a theme name and a scale of 1 as an X window property, or has another process do so.
 * manageDesktopSettings claims the settings selection with a window of its own, unless that
 * selection already has an owner. desktopSettings holds the outcome: a null display means this
 * program is not the manager, and announceDesktopThemeName then rewrites the shared service's file
 * and signals it. Releasing resets that state, so managing can start again.
 */
#include "support/DesktopSettings.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tovi::test
{
namespace
{
struct DesktopSettingsManager
{
    Display* display = nullptr;
    Window window = 0;
    Atom settingsAtom = 0;
    // Raised before each publication, so the first one carries 1.
    std::uint32_t serial = 0;
};

DesktopSettingsManager desktopSettings;

void appendDesktopSettingsBytes (std::vector<unsigned char>& data, const void* bytes, size_t size)
{
    const auto* first = static_cast<const unsigned char*> (bytes);
    data.insert (data.end(), first, first + size);
}

// Fills up to a multiple of four: the 13 bytes of "Net/ThemeName" get 3 zeros, a text of 16 gets
// none.
void appendDesktopSettingsPadded (std::vector<unsigned char>& data, const std::string& text)
{
    appendDesktopSettingsBytes (data, text.data(), text.size());
    data.resize (data.size() + (4 - text.size() % 4) % 4, 0);
}

/** The XSETTINGS property (little-endian): one integer, the scale, and one string, the theme. */
std::vector<unsigned char> makeDesktopSettingsProperty (std::uint32_t serial, const std::string& themeName)
{
    std::vector<unsigned char> data;
    // Copies the number as the machine holds it, which matches the LSBFirst mark below on a
    // little-endian machine.
    const auto appendCard32 = [&] (std::uint32_t value) { appendDesktopSettingsBytes (data, &value, 4); };
    const auto appendHeader = [&] (unsigned char type, const std::string& name)
    {
        const auto length = (std::uint16_t) name.size();
        data.push_back (type);
        data.push_back (0);
        appendDesktopSettingsBytes (data, &length, 2);
        appendDesktopSettingsPadded (data, name);
        appendCard32 (serial);
    };

    data = {LSBFirst, 0, 0, 0};
    appendCard32 (serial);
    // The number of settings that follow; it has to change with them.
    appendCard32 (2);

    appendHeader (0, "Gdk/WindowScalingFactor");
    appendCard32 (1);

    appendHeader (1, "Net/ThemeName");
    // The length is given without padding: "Adwaita" is announced as 7 and takes 8 bytes, which
    // makes the whole property 84 bytes long.
    appendCard32 ((std::uint32_t) themeName.size());
    appendDesktopSettingsPadded (data, themeName);
    return data;
}

void publishDesktopSettings (const std::string& themeName)
{
    const auto data = makeDesktopSettingsProperty (++desktopSettings.serial, themeName);
    XChangeProperty (desktopSettings.display, desktopSettings.window, desktopSettings.settingsAtom,
                     desktopSettings.settingsAtom, 8, PropModeReplace, data.data(), (int) data.size());
    XSync (desktopSettings.display, False);
}
} // namespace

void manageDesktopSettings()
{
    if (desktopSettings.display != nullptr)
        return;

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    const auto selection = XInternAtom (display, "_XSETTINGS_S0", False);

    // Another manager is left in place; display stays null, so later announcements go to the
    // shared service.
    if (XGetSelectionOwner (display, selection) != None)
    {
        XCloseDisplay (display);
        return;
    }

    desktopSettings.display = display;
    desktopSettings.settingsAtom = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
    desktopSettings.window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);

    // The settings are there before anyone can find the manager.
    publishDesktopSettings ("Adwaita");
    XSetSelectionOwner (display, selection, desktopSettings.window, CurrentTime);
    XSync (display, False);

    // XSetSelectionOwner reports no failure, and another client may have claimed the selection
    // since the first check, so the server is asked who owns it now.
    if (XGetSelectionOwner (display, selection) != desktopSettings.window)
        releaseDesktopSettings();
}

void releaseDesktopSettings()
{
    if (desktopSettings.display == nullptr)
        return;

    // The selection goes with its window: the server leaves it without an owner once the window is
    // destroyed.
    XDestroyWindow (desktopSettings.display, desktopSettings.window);
    XCloseDisplay (desktopSettings.display);
    desktopSettings = {};
}

namespace
{
/** Gives the display's shared settings service (tools/run-with-displays) another theme name: its
    settings file rewritten, then SIGHUP makes it read the file again. */
bool announceThroughSharedService (const char* name)
{
    const auto* folder = std::getenv ("TOVI_DESKTOP_SETTINGS_DIR");
    const auto* displayName = std::getenv ("DISPLAY");

    // Display names with a host before the colon are turned down. ":12.0" passes, and atoi stops
    // at the dot, giving "xsettings-12".
    if (folder == nullptr || displayName == nullptr || displayName[0] != ':')
        return false;

    const auto number = std::to_string (std::atoi (displayName + 1));
    const auto base = std::string (folder) + "/xsettings-" + number;
    std::ifstream pidFile (base + ".pid");
    long pid = 0;

    // Zero or a negative number would make kill address a process group instead of one process.
    if (! (pidFile >> pid) || pid <= 0)
        return false;

    {
        // The block closes the file before the signal goes out, so the service finds it complete.
        std::ofstream settings (base + ".conf", std::ios::trunc);
        settings << "Net/ThemeName \"" << name << "\"\nGdk/WindowScalingFactor 1\n";

        if (! settings.flush())
            return false;
    }

    // True means the signal was sent, not that the service has read the file yet.
    return ::kill ((pid_t) pid, SIGHUP) == 0;
}
} // namespace

bool announceDesktopThemeName (const char* name)
{
    if (desktopSettings.display == nullptr)
        return announceThroughSharedService (name);

    publishDesktopSettings (name);
    return true;
}

} // namespace tovi::test
