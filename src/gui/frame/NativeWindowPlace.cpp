// JUCE declares its X window system only with Xlib's headers, whose macros (None, Bool, Status,
// ...) stay in this file: it is kept out of unity batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/frame/NativeWindowPlace.h"

namespace VantLib
{
namespace
{
::Window windowOf (const juce::Component& component)
{
    // A component that is not on the desktop, directly or through a parent, has no peer; 0 then
    // stands for no window.
    auto* peer = component.getPeer();
    return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
}
} // namespace

bool NativeWindowPlace::isViewable (const juce::Component& component)
{
    const auto window = windowOf (component);
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (window == 0 || display == nullptr)
        return false;

    // Xlib calls on the shared display need this lock, held here until the attributes have been
    // read.
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    XWindowAttributes attributes{};

    // A result of 0 means the query failed. IsViewable also requires mapped ancestors; a mapped
    // window inside an unmapped one reports IsUnviewable.
    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::optional<juce::Point<int>> NativeWindowPlace::findScreenPosition (const juce::Component& component)
{
    const auto window = windowOf (component);
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (window == 0 || display == nullptr)
        return {};

    int rootX = 0, rootY = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto* x11 = juce::X11Symbols::getInstance();
        ::Window child = 0;

        // Translates the window's own origin into root coordinates, which are physical pixels.
        if (! x11->xTranslateCoordinates (display, window, x11->xDefaultRootWindow (display), 0, 0, &rootX,
                                          &rootY, &child))
            return {};
    }

    // The peer exists here, since windowOf found a window through it.
    auto& peerComponent = component.getPeer()->getComponent();
    const auto windowTopLeft =
        juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Point<int> (rootX, rootY));

    // The component may lie anywhere inside its window, so its offset there is added. A window at
    // logical 200, 150 with the component at 10, 20 gives 210, 170.
    return windowTopLeft + peerComponent.getLocalPoint (&component, juce::Point<int>());
}

juce::Point<int> NativeWindowPlace::getScreenPosition (const juce::Component& component)
{
    return findScreenPosition (component).value_or (component.getScreenPosition());
}

} // namespace VantLib
