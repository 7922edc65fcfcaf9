/*
 * Runs the optional onShiftClick callback when the icon button is clicked with shift held down.
 */
#include "gui/widgets/OptionsButton.h"

#include "GuiIcons.h"

namespace VantLib
{

OptionsButton::OptionsButton()
    : SVGButton (GuiIcons::Options_svg, (size_t) GuiIcons::Options_svgSize)
{
}

void OptionsButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (modifiers.isShiftDown() && onShiftClick != nullptr)
        onShiftClick();
}

} // namespace VantLib
