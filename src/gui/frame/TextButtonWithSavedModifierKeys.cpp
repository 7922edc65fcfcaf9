/*
 * Stores the modifier flags before passing the click on to clicked().
 */
#include "gui/frame/TextButtonWithSavedModifierKeys.h"

namespace VantLib
{

void TextButtonWithSavedModifierKeys::clicked (const juce::ModifierKeys& modifiers)
{
    savedModifierFlags = modifiers.getRawFlags();
    clicked();
}

} // namespace VantLib
