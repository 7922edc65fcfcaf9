/*
 * Draws a lamp from two values, lit and the count of fade steps left. light fills the count, goOut
 * starts the timer that takes it down by one per tick, and getFillColour turns it into a mix of
 * black and the skin colour.
 */
#include "gui/analyzer/LEDComponent.h"

namespace VantLib
{

LEDComponent::LEDComponent (const juce::Identifier& colourId)
    : colour (colourId)
{
}

LEDComponent::~LEDComponent()
{
    stopTimer();
}

void LEDComponent::light()
{
    fadeStepsLeft = numFadeSteps;

    // A caller that polls can repeat this call without causing repaints.
    if (lit)
        return;

    lit = true;
    stopTimer();
    repaint();
}

void LEDComponent::goOut()
{
    if (! lit)
        return;

    lit = false;
    startTimer (fadeStepMs);
    repaint();
}

juce::Colour LEDComponent::getFillColour() const
{
    const juce::Colour black (0xff000000);

    // Ten steps left give the full colour, four give 40 percent of it.
    if (lit || fadeStepsLeft > 0)
        return black.interpolatedWith (colour.getColour(), (float) fadeStepsLeft * 0.1f);

    return black;
}

void LEDComponent::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> lamp (0.5f, 0.5f, juce::jmax ((float) getWidth() - 1.0f, 0.0f),
                                       juce::jmax ((float) getHeight() - 1.0f, 0.0f));
    g.setColour (getFillColour());
    g.fillEllipse (lamp);
    g.setColour (juce::Colour (0xff000000));
    g.drawEllipse (lamp, 1.0f);
}

void LEDComponent::timerCallback()
{
    --fadeStepsLeft;
    repaint();

    if (fadeStepsLeft <= 0)
        stopTimer();
}

} // namespace VantLib
