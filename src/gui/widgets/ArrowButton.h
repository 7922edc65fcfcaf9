#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** A button showing a filled triangle pointing left or right, inset from every edge by 35 % of
    the button's width; narrow makes the triangle half as wide as it is high. A button too flat
    for the insets shows only its background. */
class ArrowButton : public juce::Button
{
public:
    ArrowButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    /** The box the triangle fills, for a button of the given size. */
    static juce::Rectangle<int> getTriangleBox (int width, int height, bool narrow);

    bool narrow = false;
    bool pointsLeft = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrowButton)
};

} // namespace VantLib
