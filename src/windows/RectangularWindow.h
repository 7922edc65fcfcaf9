#pragma once

#include "windows/AudioWindow.h"

namespace VantLib
{

/** The flat window: applying it changes nothing, filling gives 1 (inverted: 0). */
class RectangularWindow : public AudioWindow
{
public:
    float getAmplitudeCorrection() const override { return 1.0f; }
    void applyTo (juce::AudioBuffer<float>&) const override {}
    void fillInverted (juce::AudioBuffer<float>& buffer) const override;
    void fillWith (juce::AudioBuffer<float>& buffer) const override;
    juce::String getName() const override { return "Rectangular"; }
};

} // namespace VantLib
