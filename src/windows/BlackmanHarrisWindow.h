#pragma once

#include "windows/AbstractWindow.h"

namespace VantLib
{

/** Blackman-Harris, evaluated half a step late: its peak lies at sample (n - 2) / 2 and its last
    sample repeats its first. */
class BlackmanHarrisWindow : public AbstractWindow
{
public:
    float getAmplitudeCorrection() const override { return 2.7874565f; }
    juce::String getName() const override { return "Blackman Harris"; }
    float windowValue (float x, float position, float step) const override;
};

} // namespace VantLib
