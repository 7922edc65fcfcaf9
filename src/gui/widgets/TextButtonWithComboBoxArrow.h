#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** A text button that opens a menu of its owner's and looks like a combo box: it is drawn in the
    combo box colour ids (background, text, arrow), with the combo box arrow in a square at its
    right end, so styleComboBoxesFromSkin styles it with the combo boxes beside it. */
class TextButtonWithComboBoxArrow : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextButtonWithComboBoxArrow)
};

} // namespace VantLib
