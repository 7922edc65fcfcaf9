#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** A button that keeps the modifier keys of its last click, for click handlers that read them
    (lastModifierKeys is set before the listeners and onClick run). It draws nothing itself.
*/
class ButtonWithSavedModifierKeys : public juce::Button
{
public:
    explicit ButtonWithSavedModifierKeys (const juce::String& name);

    juce::ModifierKeys lastModifierKeys;

protected:
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override;
};

} // namespace VantLib
