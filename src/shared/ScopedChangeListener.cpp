/*
 * Routes change messages from juce::ChangeBroadcaster objects to stored callbacks. The entry list
 * holds the pairs and does the locking, while this class attaches to each accepted source and
 * detaches from them all at the end.
 */
#include "shared/ScopedChangeListener.h"

#include "shared/MessageThread.h"

namespace VantLib
{

ScopedChangeListener::ScopedChangeListener (const juce::String& nameToUse)
    : name (nameToUse)
{
}

ScopedChangeListener::~ScopedChangeListener()
{
    removeAllBroadcasters();
}

void ScopedChangeListener::listenTo (juce::ChangeBroadcaster* source, std::function<void()> callback)
{
    if (entries.add (source, std::move (callback)))
        source->addChangeListener (this);
}

void ScopedChangeListener::listenTo (juce::ChangeBroadcaster& source, std::function<void()> callback)
{
    listenTo (&source, std::move (callback));
}

void ScopedChangeListener::addAndInvoke (juce::ChangeBroadcaster* source, std::function<void()> callback)
{
    // Checked here as well as in the list, because the direct call below would otherwise run an
    // empty callback.
    if (source == nullptr || callback == nullptr)
        return;

    // Passed as a copy, not moved, since the callback is still needed for the immediate call.
    listenTo (source, callback);

    if (mayTouchComponents())
        callback();
}

void ScopedChangeListener::addAndInvoke (juce::ChangeBroadcaster& source, std::function<void()> callback)
{
    addAndInvoke (&source, std::move (callback));
}

void ScopedChangeListener::removeAllBroadcasters()
{
    entries.removeAll ([this] (juce::ChangeBroadcaster& source) { source.removeChangeListener (this); });
}

void ScopedChangeListener::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    entries.dispatch ([source] (juce::ChangeBroadcaster& candidate) { return &candidate == source; });
}

} // namespace VantLib
