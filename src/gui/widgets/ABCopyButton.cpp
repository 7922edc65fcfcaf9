/*
 * Paints a button that shows either the text A=B or the letters A and B with an arrow between them
 * in the direction of the copy. Its toggle state serves as a short-lived light: flash() switches
 * it on and a timer switches it off, both without notifying listeners.
 */
#include "gui/widgets/ABCopyButton.h"

#include "gui/widgets/ButtonFaceColours.h"
#include "gui/widgets/TopBarButtonFaces.h"

namespace VantLib
{

ABCopyButton::ABCopyButton()
{
    copyTimer.callback = [this] { setToggleState (false, juce::dontSendNotification); };
}

ABCopyButton::~ABCopyButton()
{
    // The callback captures this, so it must not fire once the button is being destroyed.
    copyTimer.stopTimer();
}

void ABCopyButton::flash()
{
    setToggleState (true, juce::dontSendNotification);
    copyTimer.startTimer (flashMs);
}

void ABCopyButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                bool shouldDrawButtonAsDown)
{
    const auto toggledOn = getToggleState();
    // A pressed button draws its face one pixel lower.
    const auto down = shouldDrawButtonAsDown ? 1 : 0;
    const auto width = getWidth(), height = getHeight();

    getLookAndFeel().drawButtonBackground (g, *this, getButtonBackgroundColour (*this, toggledOn),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    g.setColour (getButtonForegroundColour (*this, toggledOn));

    if (showsEqualsText)
    {
        g.setFont (getLookAndFeel().getTextButtonFont (*this, height));
        g.drawText ("A=B", juce::Rectangle<int> (0, down, width, height - down), juce::Justification::centred,
                    true);
        return;
    }

    const auto halves = TopBarButtonFaces::letterHalves (width, height, down);
    g.setFont (juce::Font (TopBarButtonFaces::letterHeight (height), juce::Font::plain));
    g.drawText ("A", halves.first, juce::Justification::centredLeft, true);
    g.drawText ("B", halves.second, juce::Justification::centredRight, true);

    const auto y = (float) down + (float) height / 2.0f;
    // At a width of 40 the arrow runs between x 17 and 26, with its head on the right when copying
    // A to B.
    const auto left = (float) width / 2.0f - 3.0f, right = (float) width / 2.0f + 6.0f;
    g.drawArrow (copiesAToB ? juce::Line<float> (left, y, right, y) : juce::Line<float> (right, y, left, y),
                 1.0f, 4.0f, 4.0f);
}

} // namespace VantLib
