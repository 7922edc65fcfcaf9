/*
 * Routes juce::Button clicks to stored callbacks, attaching on add and detaching on destruction.
 */
#include "shared/ScopedButtonListener.h"

namespace VantLib
{

ScopedButtonListener::~ScopedButtonListener()
{
    removeAll();
}

void ScopedButtonListener::add (juce::Button* button, std::function<void()> callback)
{
    // Adding one button twice still attaches once, as JUCE ignores repeated listeners; one click
    // runs both callbacks.
    if (entries.add (button, std::move (callback)))
        button->addListener (this);
}

void ScopedButtonListener::removeAll()
{
    entries.removeAll ([this] (juce::Button& button) { button.removeListener (this); });
}

void ScopedButtonListener::buttonClicked (juce::Button* button)
{
    entries.dispatch ([button] (juce::Button& candidate) { return &candidate == button; });
}

} // namespace VantLib
