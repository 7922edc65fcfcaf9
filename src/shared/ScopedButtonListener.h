#pragma once

#include "shared/ScopedListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** One button listener that maps each button it listens to onto callbacks, and detaches from all
    of them when it is destroyed. A click runs the clicked button's callbacks in registration
    order.
*/
class ScopedButtonListener : public juce::Button::Listener
{
public:
    ScopedButtonListener() = default;
    ~ScopedButtonListener() override;

    /** Runs callback on every click of button. A null button or an empty callback is ignored. */
    void add (juce::Button* button, std::function<void()> callback);

    /** Detaches from every button and drops every callback; safe inside a callback. */
    void removeAll();

    void buttonClicked (juce::Button* button) override;

private:
    ScopedListenerList<juce::Button> entries;

    JUCE_DECLARE_NON_COPYABLE (ScopedButtonListener)
};

} // namespace VantLib
