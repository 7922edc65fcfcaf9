/*
 * Paints a button in combo box colours, splitting its bounds into a text area and a square for the
 * arrow.
 */
#include "gui/widgets/TextButtonWithComboBoxArrow.h"

#include "gui/looks/ComboBoxArrow.h"

namespace VantLib
{

void TextButtonWithComboBoxArrow::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                               bool shouldDrawButtonAsDown)
{
    auto& look = getLookAndFeel();
    look.drawButtonBackground (g, *this, findColour (juce::ComboBox::backgroundColourId),
                               shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    auto textArea = getLocalBounds();
    // This also shrinks textArea, which keeps the text clear of the arrow: at 100 by 24 the arrow
    // gets the right 24 pixels and the text 76, less 4 at each side.
    const auto arrowArea = textArea.removeFromRight (juce::jmin (getWidth(), getHeight())).toFloat();

    g.setColour (findColour (juce::ComboBox::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (look.getTextButtonFont (*this, getHeight()));
    g.drawFittedText (getButtonText(), textArea.reduced (4, 0), juce::Justification::centredLeft, 1);

    // A disabled button has no arrow, just its text at half alpha.
    if (isEnabled())
    {
        g.setColour (findColour (juce::ComboBox::arrowColourId));
        g.fillPath (createComboBoxArrow (arrowArea));
    }
}

} // namespace VantLib
