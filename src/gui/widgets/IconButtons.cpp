/*
 * Hands each button's embedded SVG data and its size to SVGButton; the on/off button also sets a
 * flag and repaints.
 */
#include "gui/widgets/IconButtons.h"

#include "GuiIcons.h"

namespace VantLib
{

OnOffButton::OnOffButton()
    : SVGButton (GuiIcons::OnOff_svg, (size_t) GuiIcons::OnOff_svgSize)
{
    showsToggleStateAsDown = true;
    repaint();
}

BypassButton::BypassButton()
    : SVGButton (GuiIcons::Bypass_svg, (size_t) GuiIcons::Bypass_svgSize)
{
}

AuxSendButton::AuxSendButton()
    : SVGButton (GuiIcons::AuxSend_svg, (size_t) GuiIcons::AuxSend_svgSize)
{
}

} // namespace VantLib
