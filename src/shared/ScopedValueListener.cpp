/*
 * Keeps the callbacks in entries and attaches this listener to a value only when entries.add
 * returns true; a change is then dispatched to the entries that share the changed value's source.
 */
#include "shared/ScopedValueListener.h"

#include "shared/MessageThread.h"

namespace VantLib
{

ScopedValueListener::~ScopedValueListener()
{
    removeAll();
}

void ScopedValueListener::addListenerLocked (juce::Value* value, std::function<void()> callback)
{
    if (entries.add (value, std::move (callback)))
        value->addListener (this);
}

void ScopedValueListener::addListener (juce::Value* value, std::function<void()> callback)
{
    if (value == nullptr || callback == nullptr)
        return;

    // Passes the callback on as a copy, because it may still be run below.
    addListenerLocked (value, callback);

    if (mayTouchComponents())
        callback();
}

void ScopedValueListener::removeAll()
{
    entries.removeAll ([this] (juce::Value& value) { value.removeListener (this); });
}

void ScopedValueListener::valueChanged (juce::Value& changed)
{
    entries.dispatch ([&changed] (juce::Value& candidate)
                      { return candidate.refersToSameSourceAs (changed); });
}

} // namespace VantLib
