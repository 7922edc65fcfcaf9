#pragma once

#include "shared/ScopedListenerList.h"

#include <juce_data_structures/juce_data_structures.h>

namespace VantLib
{

/** One value listener that maps each juce::Value it listens to onto callbacks, and detaches from
    all of them when it is destroyed. A change of any Value that shares a source with a registered
    one runs that entry's callback, on the message thread, in registration order.
*/
class ScopedValueListener : public juce::Value::Listener
{
public:
    ScopedValueListener() = default;
    ~ScopedValueListener() override;

    /** Runs callback whenever value changes. A null value or an empty callback is ignored.
        The Value object must outlive the registration. */
    void addListenerLocked (juce::Value* value, std::function<void()> callback);

    /** As addListenerLocked, and when the caller may touch components (on the message thread, or
        holding the message manager's lock) also runs the callback once at once. */
    void addListener (juce::Value* value, std::function<void()> callback);

    /** Detaches from every value and drops every callback; safe inside a callback. */
    void removeAll();

    void valueChanged (juce::Value& value) override;

private:
    ScopedListenerList<juce::Value> entries;

    JUCE_DECLARE_NON_COPYABLE (ScopedValueListener)
};

} // namespace VantLib
