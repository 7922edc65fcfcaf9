#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace VantLib::Platform
{

/** Opens folders, files and web addresses with the user's desktop applications (xdg-open).

    The program is started directly with its arguments, never through a shell (as JUCE's own
    revealToUser and launchInDefaultBrowser do), so a folder named "$(...)" or holding quotes and
    ";" stays one plain argument. It runs detached: the call returns at once, the program outlives
    the plug-in, and no finished child is left behind unreaped. Tests give a launcher a runner of
    their own that records the commands.
*/
class DesktopLauncher
{
public:
    /** Starts a command (the program, then its arguments); true when it started. */
    using Runner = std::function<bool (const juce::StringArray& command)>;

    /** A launcher that starts its commands with startDetached. */
    DesktopLauncher();
    explicit DesktopLauncher (Runner runnerToUse);

    /** Opens a folder, a file or a web address with the application the desktop chooses. */
    bool open (const juce::String& target) const;

    /** Starts the program (looked up in PATH unless its name holds a "/") with the arguments,
        detached, in a session of its own, its standard streams on /dev/null and no other
        descriptor open, no signal blocked and every signal at its default action. False when the
        program is not found or cannot be started. */
    static bool startDetached (const juce::StringArray& command);

private:
    Runner runner;
};

} // namespace VantLib::Platform
