// JUCE declares its X window system only with Xlib's headers, whose macros (None, Bool, Status,
// ...) stay in this file: it is kept out of unity batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/frame/HostXErrorFilter.h"
#include "platform/LoadedLibrary.h"

#include <atomic>

namespace VantLib
{
namespace
{
// Read by the handler, which runs on whichever thread meets the error.
std::atomic<::Display*> ownDisplay{nullptr};
std::atomic<XErrorHandler> previousHandler{nullptr};
std::atomic<int> droppedErrors{0};

// The handler found over the filter when it was removed, which may still call it: a later filter
// under that same handler only takes the connection again, or the two would call each other.
XErrorHandler handlerOverFilter = nullptr;

// Whether the filter is already passing an error on, on this thread.
thread_local bool passingOn = false;

int filterError (::Display* display, XErrorEvent* event)
{
    if (display != nullptr && display == ownDisplay.load())
    {
        ++droppedErrors;
        return 0;
    }

    // A chain that leads back here has passed the error to every handler once.
    if (passingOn)
        return 0;

    if (auto previous = previousHandler.load())
    {
        passingOn = true;
        const auto result = previous (display, event);
        passingOn = false;
        return result;
    }

    return 0;
}

XErrorHandler currentHandler()
{
    const auto current = XSetErrorHandler (filterError);
    XSetErrorHandler (current);
    return current;
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (HostXErrorFilter)

HostXErrorFilter::HostXErrorFilter()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return;

    ownDisplay = display;

    if (handlerOverFilter == nullptr || currentHandler() != handlerOverFilter)
    {
        handlerOverFilter = nullptr;
        previousHandler = XSetErrorHandler (filterError);
    }

    installed = true;
}

HostXErrorFilter::~HostXErrorFilter()
{
    if (installed)
    {
        // JUCE's connection closes next; a later one may get the same address.
        ownDisplay = nullptr;

        if (handlerOverFilter == nullptr)
        {
            if (auto current = XSetErrorHandler (previousHandler.load()); current != filterError)
            {
                XSetErrorHandler (current);
                handlerOverFilter = current;
                Platform::keepThisLibraryLoaded();
            }
        }
    }

    clearSingletonInstance();
}

void HostXErrorFilter::install()
{
    // The window system first: shut down after the filter, the connection outlives it.
    if (juce::XWindowSystem::getInstance()->getDisplay() != nullptr)
        getInstance();
}

void HostXErrorFilter::remove()
{
    deleteInstance();
}

bool HostXErrorFilter::isInstalled()
{
    auto* filter = getInstanceWithoutCreating();
    return filter != nullptr && filter->installed;
}

int HostXErrorFilter::getDroppedErrorCount()
{
    return droppedErrors.load();
}

} // namespace VantLib
