#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The top bar's panel switch: a small frame in the button's text colour with a bar along one or
    more of its inner edges, showing which panel of the editor it shows or hides. While pressed or
    on, the drawing sits one pixel lower. */
class PanelButton : public juce::Button
{
public:
    PanelButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    bool drawLeft = false;
    bool drawRight = false;
    bool drawTop = false;
    bool drawBottom = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelButton)
};

} // namespace VantLib
