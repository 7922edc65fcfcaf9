/*
 * Draws the thumb as two nested rounded boxes, the inner one leaving a 2 pixel frame, with the
 * value text on top.
 */
#include "gui/looks/FaderWithDisplay.h"

namespace VantLib
{

void FaderWithDisplay::paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb)
{
    g.setColour (juce::Colours::red);
    g.fillRoundedRectangle (thumb.toFloat(), 2.0f);
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (thumb.reduced (2).toFloat(), 2.0f);

    const auto textBox = thumb.reduced (4);

    // Thumbs of 8 pixels or less either way get no text.
    if (textBox.isEmpty())
        return;

    g.setColour (juce::Colours::black);
    g.drawText (getValueText(), textBox, juce::Justification::centred, true);
}

} // namespace VantLib
