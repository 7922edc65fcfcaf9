/*
 * Draws a button as a small outlined frame with a two-pixel bar inside each edge whose flag is
 * set, over the look and feel's usual background.
 */
#include "gui/frame/PanelButton.h"

#include "gui/looks/LookHelpers.h"

namespace VantLib
{

PanelButton::PanelButton()
    : juce::Button ("PanelButton")
{
}

void PanelButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown)
{
    const int w = getWidth();
    const int h = getHeight();
    // A press counts as on for the background and the shift, while the colour follows the toggle
    // state alone.
    const bool on = shouldDrawButtonAsDown || getToggleState();

    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           shouldDrawButtonAsHighlighted, on);

    const auto colour = dimmedWhenDisabled (
        findColour (getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId),
        *this);

    const juce::Graphics::ScopedSaveState saved (g);

    // Applied after the background is drawn, so only the frame and bars move.
    if (on)
        g.addTransform (juce::AffineTransform::translation (0.0f, 1.0f));

    g.setColour (colour);
    // With a width of 40 the frame covers x 5 to 33; the side bars at 7 and 30 each leave one
    // pixel free.
    g.drawRect (5, 5, w - 11, h - 10, 1);

    if (drawLeft)
        g.fillRect (7, 7, 2, h - 14);

    if (drawRight)
        g.fillRect (w - 10, 7, 2, h - 14);

    if (drawTop)
        g.fillRect (7, 7, w - 15, 2);

    if (drawBottom)
        g.fillRect (7, h - 14, w - 14, 2);
}

} // namespace VantLib
