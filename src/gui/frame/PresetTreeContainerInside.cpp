/*
 * Paints the panel behind the preset box and keeps the box 10 pixels inside it on every side.
 */
#include "gui/frame/PresetTreeContainerInside.h"

namespace VantLib
{

PresetTreeContainerInside::PresetTreeContainerInside (VantAudioProcessor& processor)
    : presetBox (processor)
{
    addAndMakeVisible (presetBox);
}

void PresetTreeContainerInside::paint (juce::Graphics& g)
{
    const auto background = backgroundColour.getColour();
    g.fillAll (background.withAlpha (backgroundAlpha));
    // Bright backgrounds, above 0.5, get a black frame and others a white one, so the edge stays
    // visible with any skin.
    g.setColour (background.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white);
    g.drawRect (getLocalBounds(), 1);
}

void PresetTreeContainerInside::resized()
{
    presetBox.setBounds (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20));
}

} // namespace VantLib
