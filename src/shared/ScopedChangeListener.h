#pragma once

#include "shared/ScopedListenerList.h"

#include <juce_events/juce_events.h>

namespace VantLib
{

/** One change listener that maps each broadcaster it listens to onto callbacks, and detaches from
    all of them when it is destroyed.

    Registration may happen on any thread; callbacks run on the message thread, in registration
    order, while the listener's lock is held. Owners should still call removeAllBroadcasters()
    first thing in their destructor, before the broadcasters or anything the callbacks use go.
*/
class ScopedChangeListener : public juce::ChangeListener
{
public:
    /** Owners pass their own class name; it only helps when debugging. */
    explicit ScopedChangeListener (const juce::String& name = {});
    ~ScopedChangeListener() override;

    /** Runs callback on every change message of source. A null source or an empty callback is
        ignored. */
    void listenTo (juce::ChangeBroadcaster* source, std::function<void()> callback);
    void listenTo (juce::ChangeBroadcaster& source, std::function<void()> callback);

    /** As listenTo, and when the caller may touch components (on the message thread, or holding
        the message manager's lock) also runs the callback once at once. */
    void addAndInvoke (juce::ChangeBroadcaster* source, std::function<void()> callback);
    void addAndInvoke (juce::ChangeBroadcaster& source, std::function<void()> callback);

    /** Detaches from every broadcaster and drops every callback; safe inside a callback. */
    void removeAllBroadcasters();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::String name;
    ScopedListenerList<juce::ChangeBroadcaster> entries;

    JUCE_DECLARE_NON_COPYABLE (ScopedChangeListener)
};

} // namespace VantLib
