/*
 * Stores a click's modifier keys before forwarding to the plain clicked(), so an override of that
 * can read them.
 */
#include "gui/widgets/ButtonWithSavedModifierKeys.h"

namespace VantLib
{

ButtonWithSavedModifierKeys::ButtonWithSavedModifierKeys (const juce::String& name)
    : juce::Button (name)
{
}

void ButtonWithSavedModifierKeys::clicked (const juce::ModifierKeys& modifiers)
{
    lastModifierKeys = modifiers;
    clicked();
}

} // namespace VantLib
