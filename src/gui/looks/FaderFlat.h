#pragma once

#include "gui/widgets/Fader.h"

namespace VantLib
{

/** A flat fader in skin colours: a gradient cap with a centre line and grip lines, a thin
    rounded slot for the track and the scale in the track colour; no border. */
class FaderFlat : public Fader
{
public:
    using Fader::Fader;

    void paintThumb (juce::Graphics& g, juce::Rectangle<int> thumb) override;
    void paintTrack (juce::Graphics& g) override;
    void paintScale (juce::Graphics& g) override;
    void paintBorder (juce::Graphics&) override {}

private:
    SkinColourReference capTop{SkinColourIds::FlatDesign__Fader_Gradient_1};
    SkinColourReference capMiddle{SkinColourIds::FlatDesign__Fader_Gradient_2};
    SkinColourReference capBottom{SkinColourIds::FlatDesign__Fader_Gradient_3};
    SkinColourReference centreLine{SkinColourIds::FlatDesign__Fader_Spike};
    SkinColourReference trackColour{SkinColourIds::FlatDesign__Fader_Marker};
    SkinColourReference gripLines{SkinColourIds::FlatDesign__Fader_Ripple};
};

} // namespace VantLib
