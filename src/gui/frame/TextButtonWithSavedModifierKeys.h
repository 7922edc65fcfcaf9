#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** A text button that keeps the modifier keys of its last click, for click handlers that read
    them (they are stored before the listeners and onClick run). The preset box's edit menu offers
    more items when it was opened with Shift held.
*/
class TextButtonWithSavedModifierKeys : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    juce::ModifierKeys getSavedModifierKeys() const noexcept
    {
        return juce::ModifierKeys (savedModifierFlags);
    }

protected:
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override;

private:
    int savedModifierFlags = 0;
};

} // namespace VantLib
