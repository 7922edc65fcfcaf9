#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The top bar's A/B switch: shows which of the two compare states is active, as "A" and "B"
    with the active one bold, or (showsSlash) as "A/B" with the inactive letter dimmed. The owner
    sets the flags and repaints. */
class ABSwitchButton : public juce::TextButton
{
public:
    ABSwitchButton() = default;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    bool showsSlash = false;
    bool aIsActive = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABSwitchButton)
};

} // namespace VantLib
