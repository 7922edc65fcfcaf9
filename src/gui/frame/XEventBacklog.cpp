// JUCE declares its X window system only with Xlib's headers, whose macros (None, Bool, Status,
// ...) stay in this file: it is kept out of unity batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// The event loop's call into a registered socket's callback, as a VST3 host's run loop makes it.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "gui/frame/XEventBacklog.h"

namespace VantLib
{
namespace
{
// A stranded Expose is painted within a few frames, and an idle look at Xlib's queue costs nothing.
constexpr int intervalMs = 50;
} // namespace

XEventBacklog::XEventBacklog()
{
    startTimer (intervalMs);
}

XEventBacklog::~XEventBacklog()
{
    stopTimer();
}

bool XEventBacklog::dispatchWaitingEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    int connection = -1;

    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;

        // Only what Xlib has read already: the socket's own data wakes the event loop.
        if (XEventsQueued (display, QueuedAlready) == 0)
            return false;

        connection = ConnectionNumber (display);
    }

    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
}

void XEventBacklog::timerCallback()
{
    dispatchWaitingEvents();
}

} // namespace VantLib
