#pragma once

#include <juce_events/juce_events.h>

namespace VantLib
{

/** Hands out the X events that JUCE's display connection has read but not handed out.

    JUCE 7.0.5 hands out X events from its callback for the connection's socket, which its event
    loop (or a VST3 host's run loop) calls only while the socket has data. Its own synchronous
    calls read events too: the XSync after a window is destroyed (a menu closing), the property
    read after a window takes a size, the check for a finished paint. Events read that way wait in
    Xlib's queue until something else reaches the socket, which for a plug-in's idle editor is the
    pointer's next move: meanwhile an Expose is not handled, and the area it names keeps whatever
    the screen showed there. In Qtractor, a zoom that grows the editor left the new area white
    (the editor's own repaints there come before its window has the size, and are lost), and a
    closed menu left its picture on the editor.

    While one exists (every open editor holds it), JUCE's callback runs whenever Xlib holds such
    events. Message thread only; nothing without X.
*/
class XEventBacklog : private juce::Timer
{
public:
    XEventBacklog();
    ~XEventBacklog() override;

    /** Hands out the events Xlib holds for JUCE's connection through JUCE's own callback for it;
        returns whether there were any. */
    static bool dispatchWaitingEvents();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (XEventBacklog)
};

} // namespace VantLib
