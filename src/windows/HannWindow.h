/*
 * Pairs the Hann series with its gain correction, 1 / 0.5 = 2, the inverse of its constant term.
 */
#pragma once

#include "windows/AbstractWindow.h"

namespace VantLib
{

/** Hann. */
class HannWindow : public AbstractWindow
{
public:
    float getAmplitudeCorrection() const override { return 2.0f; }
    juce::String getName() const override { return "Hann"; }
    float windowValue (float x, float position, float step) const override;
};

} // namespace VantLib
