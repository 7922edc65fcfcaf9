/*
 * Paints the compare switch in one pass: the look-and-feel's background first, then one of two
 * faces over it. The slash face tells the letters apart by opacity and returns early; the other
 * face tells them apart by font weight.
 */
#include "gui/widgets/ABSwitchButton.h"

#include "gui/widgets/ButtonFaceColours.h"
#include "gui/widgets/TopBarButtonFaces.h"

namespace VantLib
{

void ABSwitchButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                  bool shouldDrawButtonAsDown)
{
    const auto toggledOn = getToggleState();
    const auto full = getButtonForegroundColour (*this, toggledOn);
    const auto down = shouldDrawButtonAsDown ? 1 : 0;
    // The held state goes in as 1 or 0, the same number that moves the slash down by a pixel
    // below.
    const auto halves = TopBarButtonFaces::letterHalves (getWidth(), getHeight(), down);

    getLookAndFeel().drawButtonBackground (g, *this, getButtonBackgroundColour (*this, toggledOn),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    if (showsSlash)
    {
        // Derived from the foreground colour, so the inactive letter follows the toggle state as
        // well.
        const auto dim = full.withMultipliedAlpha (0.5f);

        g.setFont (getLookAndFeel().getTextButtonFont (*this, getHeight()));
        g.setColour (aIsActive ? full : dim);
        g.drawText ("A", halves.first, juce::Justification::centred, true);
        g.setColour (aIsActive ? dim : full);
        g.drawText ("B", halves.second, juce::Justification::centred, true);
        // The slash belongs to neither state, so it stays dimmed whichever letter is active.
        g.setColour (dim);
        g.drawText ("/", juce::Rectangle<int> (3, down, getWidth() - 6, getHeight()),
                    juce::Justification::centred, true);
        return;
    }

    const auto letterHeight = TopBarButtonFaces::letterHeight (getHeight());

    g.setColour (full);
    g.setFont (juce::Font (letterHeight, aIsActive ? juce::Font::bold : juce::Font::plain));
    g.drawText ("A", halves.first, juce::Justification::centredLeft, true);
    g.setFont (juce::Font (letterHeight, aIsActive ? juce::Font::plain : juce::Font::bold));
    g.drawText ("B", halves.second, juce::Justification::centredRight, true);
}

} // namespace VantLib
