/*
 * Extends JUCE's tooltip window so that clearing showHints turns each tip into an empty string,
 * which shows nothing.
 */
#include "gui/frame/VantToolTipWindow.h"

namespace VantLib
{

VantToolTipWindow::VantToolTipWindow (juce::Component* parent, int delayMs)
    : juce::TooltipWindow (parent, delayMs)
{
}

juce::String VantToolTipWindow::getTipFor (juce::Component& component)
{
    return showHints ? juce::TooltipWindow::getTipFor (component) : juce::String();
}

} // namespace VantLib
