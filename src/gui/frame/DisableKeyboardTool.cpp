/*
 * Switches focus off recursively for the children present at the time of the call; one added later
 * keeps its own setting, so call it when the editor is complete.
 */
#include "gui/frame/DisableKeyboardTool.h"

namespace VantLib
{
namespace
{
void disableKeyboardFocusBelow (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        child->setWantsKeyboardFocus (false);
        child->setMouseClickGrabsKeyboardFocus (false);
        disableKeyboardFocusBelow (*child);
    }
}
} // namespace

void DisableKeyboardTool::disableKeyboardFocusOfChildren (juce::Component& component)
{
    disableKeyboardFocusBelow (component);
    keyboardFocusDisabled = true;
}

} // namespace VantLib
