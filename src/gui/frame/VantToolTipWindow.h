#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The editor's tooltip window; it shows nothing while the user has switched hints off. */
class VantToolTipWindow : public juce::TooltipWindow
{
public:
    VantToolTipWindow (juce::Component* parent, int delayMs);

    juce::String getTipFor (juce::Component& component) override;

    bool showHints = true;

private:
    JUCE_DECLARE_NON_COPYABLE (VantToolTipWindow)
};

} // namespace VantLib
