/*
 * Draws a toggle button whose look follows its state: a filled dot when on, an outlined square
 * when off.
 */
#include "gui/frame/MinMaxButton.h"

namespace VantLib
{

MinMaxButton::MinMaxButton()
    : juce::Button ({})
{
    // The button flips its own state on a click, and the resulting repaint picks the other symbol.
    setClickingTogglesState (true);
}

MinMaxButton::~MinMaxButton() = default;

void MinMaxButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                bool shouldDrawButtonAsDown)
{
    const auto on = getToggleState();
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown || on);

    auto foreground = findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);

    // Half the colour's own alpha when disabled: 255 becomes 128.
    if (! isEnabled())
        foreground = foreground.withAlpha (
            (juce::uint8) juce::jmin (255, juce::roundToInt (foreground.getAlpha() * 0.5f)));

    g.setColour (foreground);
    const auto w = getWidth();
    const auto h = getHeight();

    if (on)
    {
        const auto diameter = 2.0f * (float) w / 7.0f;
        g.fillEllipse (
            juce::Rectangle<float> (diameter, diameter).withCentre ({(float) (w / 2), (float) (h / 2)}));
    }
    else
    {
        // The inset comes from the width alone, so it is equal on all four sides: 28 by 28 gives a
        // square of 10 at 9, 9.
        const auto d = w / 3;
        g.drawRect (d, d, juce::jmax (0, w - 2 * d), juce::jmax (0, h - 2 * d), 1);
    }
}

} // namespace VantLib
