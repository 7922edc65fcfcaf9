/*
 * Ties a blink timer to the button's visibility: each tick flips a phase and repaints, and
 * painting picks the background and foreground colours from that phase.
 */
#include "gui/widgets/WarningButton.h"

#include "gui/widgets/ButtonFaceColours.h"
#include "gui/widgets/TopBarButtonFaces.h"

namespace VantLib
{

WarningButton::WarningButton()
    : juce::Button ("WarningButton")
{
}

WarningButton::~WarningButton()
{
    stopTimer();
}

void WarningButton::visibilityChanged()
{
    // The phase is left alone in both cases, so a button shown again resumes with the colours it
    // had when hidden.
    if (isVisible())
        startTimer (blinkIntervalMs);
    else
        stopTimer();
}

void WarningButton::timerCallback()
{
    blinkPhase = ! blinkPhase;
    repaint();
}

void WarningButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                 bool shouldDrawButtonAsDown)
{
    getLookAndFeel().drawButtonBackground (g, *this, getButtonBackgroundColour (*this, blinkPhase),
                                           shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // Set after the background is drawn, so that only the "!" shifts by a pixel while pressed.
    if (shouldDrawButtonAsDown)
        g.addTransform (juce::AffineTransform::translation (1.0f, 1.0f));

    g.setColour (getButtonForegroundColour (*this, blinkPhase));
    g.setFont (juce::Font (TopBarButtonFaces::letterHeight (getHeight()), juce::Font::plain));
    g.drawText ("!", getLocalBounds(), juce::Justification::centred, true);
}

} // namespace VantLib
