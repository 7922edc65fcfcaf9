#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** The maximise button of a foldable frame's header: toggled on, the panel is maximised (a dot);
    off, it shows a small square. */
class MinMaxButton : public juce::Button
{
public:
    MinMaxButton();
    ~MinMaxButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MinMaxButton)
};

} // namespace VantLib
