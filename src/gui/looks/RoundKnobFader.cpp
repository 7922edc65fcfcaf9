/*
 * Paints a fader's knob as the largest circle centred in the thumb rectangle, and its slot,
 * reading both skin colours at each paint.
 */
#include "gui/looks/RoundKnobFader.h"

namespace VantLib
{

void RoundKnobFader::paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb)
{
    const auto diameter = (float) juce::jmin (thumb.getWidth(), thumb.getHeight());
    g.setColour (knobColour.getColour());
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (thumb.toFloat().getCentre()));
}

void RoundKnobFader::paintTrack (juce::Graphics& g)
{
    paintTrackSlot (g, trackColour.getColour());
}

} // namespace VantLib
