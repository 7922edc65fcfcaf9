// JUCE declares its X window system only with Xlib's headers, whose macros (None, Bool, Status,
// ...) stay in this file: it is kept out of unity batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/frame/HostXErrorFilter.h"
#include "platform/LoadedLibrary.h"

#include <array>
#include <atomic>

namespace VantLib
{
namespace
{
// Read by the handler, which runs on whichever thread meets the error.
std::atomic<::Display*> ownDisplay{nullptr};
std::atomic<int> droppedErrors{0};

// The handler below each place the filter holds in the chain, the latest place last. A filter
// removed under another handler keeps its place (that handler may still call it); a filter
// started again over a third handler takes another place above, and an error that comes back
// down to the filter goes on from its next place down, so every handler is called once.
constexpr int maximumPlaces = 8;
std::array<std::atomic<XErrorHandler>, maximumPlaces> handlersBelow{};
std::atomic<int> places{0};

// The handler found over the filter when it was removed: a later filter under that same handler
// still holds its place there, or the two would call each other.
XErrorHandler handlerOverFilter = nullptr;

// How many places of the filter pass an error on, on this thread.
thread_local int placesPassingOn = 0;

int filterError (::Display* display, XErrorEvent* event)
{
    if (display != nullptr && display == ownDisplay.load())
    {
        ++droppedErrors;
        return 0;
    }

    // Past the lowest place the chain leads back here: every handler has had the error once.
    const auto place = places.load() - 1 - placesPassingOn;

    if (place < 0)
        return 0;

    if (auto below = handlersBelow[(size_t) place].load())
    {
        ++placesPassingOn;
        const auto result = below (display, event);
        --placesPassingOn;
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
    const auto current = currentHandler();
    const auto heldPlaces = places.load();

    // A place still held on top, or under the handler found over the filter at its removal, serves
    // again; past the last place, the filter keeps the ones it has.
    const auto placeHolds = heldPlaces > 0 && (current == filterError || current == handlerOverFilter);

    if (! placeHolds && heldPlaces < maximumPlaces)
    {
        handlersBelow[(size_t) heldPlaces] = current;
        places = heldPlaces + 1;
        XSetErrorHandler (filterError);
    }

    handlerOverFilter = nullptr;
    installed = true;
}

HostXErrorFilter::~HostXErrorFilter()
{
    if (installed)
    {
        // JUCE's connection closes next; a later one may get the same address.
        ownDisplay = nullptr;

        // Only the place on top can be given up: the handlers over a lower one may still call it.
        if (const auto top = places.load() - 1; top >= 0 && currentHandler() == filterError)
        {
            XSetErrorHandler (handlersBelow[(size_t) top].load());
            places = top;
        }

        if (places.load() > 0)
        {
            handlerOverFilter = currentHandler();
            Platform::keepThisLibraryLoaded();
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
