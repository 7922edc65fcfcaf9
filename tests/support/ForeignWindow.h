#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tovi::test
{

/** A top-level window of another X client, as a host's window is to a plug-in: made, shown, moved
    and destroyed over a connection of its own, so that JUCE knows nothing of it but what the X
    server tells. Without a display it is no window (getWindowHandle gives nullptr). */
class ForeignWindow
{
public:
    explicit ForeignWindow (juce::Rectangle<int> screenBounds);
    ~ForeignWindow();

    bool isOpen() const noexcept { return display != nullptr; }

    /** The window's handle, for JUCE's addToDesktop. */
    void* getWindowHandle() const noexcept;

    /** The X server's number of the window. */
    unsigned long getWindowId() const noexcept { return window; }

    /** Moves the window on the screen and waits until the server has done it. */
    void moveTo (juce::Point<int> topLeft);

    /** Resizes the window and waits until the server has done it. */
    void setSize (int width, int height);

    juce::Point<int> getTopLeft() const noexcept { return topLeft; }

private:
    void* display = nullptr;
    unsigned long window = 0;
    juce::Point<int> topLeft;

    JUCE_DECLARE_NON_COPYABLE (ForeignWindow)
};

} // namespace tovi::test
