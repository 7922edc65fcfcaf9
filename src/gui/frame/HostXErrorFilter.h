#pragma once

#include <juce_events/juce_events.h>

namespace VantLib
{

/** Keeps X errors on JUCE's own display connection away from the host's error handler.

    JUCE 7.0.5 walks the window tree over windows it does not own (the host's and the window
    manager's frames), answering configure and focus events; a frame the window manager destroys
    during the walk makes the walk's XQueryTree fail with BadWindow. A plug-in's JUCE installs no
    error handler, so the error reaches the host's, and a GTK host ends on any X error: Ardour
    quit that way right after its plug-in window was closed. Such an error is harmless to JUCE,
    which ignores every X error in its own applications, so it is ignored here too.

    While installed, the filter is the process's X error handler: errors on JUCE's connection are
    counted and dropped, every other error goes to the handler that was in place before, as it
    would without the plug-in. It is installed by the first editor and stays for as long as JUCE's
    connection does (the window of the host's embedding outlives the editor); it is removed when
    JUCE shuts down. A host that has since put its own handler over the filter keeps it, and the
    filter stays with the module held in memory, since that handler may still call it. Each module
    has a filter of its own (the VST 2 and VST3 plug-ins in one host): started and removed in any
    order, they pass every error of the host to each handler once.

    Message thread (or under the message manager's lock).
*/
class HostXErrorFilter : public juce::DeletedAtShutdown
{
public:
    ~HostXErrorFilter() override;

    /** Installs the filter once JUCE's display connection is open; nothing without X. */
    static void install();

    /** Removes the filter now, as JUCE's shutdown would. */
    static void remove();

    static bool isInstalled();

    /** How many errors on JUCE's connection have been dropped, by any filter of this process. */
    static int getDroppedErrorCount();

    JUCE_DECLARE_SINGLETON (HostXErrorFilter, false)

private:
    HostXErrorFilter();

    bool installed = false;
};

} // namespace VantLib
