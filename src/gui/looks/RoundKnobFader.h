#pragma once

#include "gui/widgets/Fader.h"

namespace VantLib
{

/** A fader with a round knob in a thin slot, in skin colours. */
class RoundKnobFader : public Fader
{
public:
    using Fader::Fader;

    void paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb) override;
    void paintTrack (juce::Graphics& g) override;

private:
    SkinColourReference knobColour{SkinColourIds::FlatDesign__Fader_Knob};
    SkinColourReference trackColour{SkinColourIds::FlatDesign__Fader_Marker};
};

} // namespace VantLib
