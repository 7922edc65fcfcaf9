/*
 * Pairs the Hamming series with its gain correction, 1 / 0.54 = 1.8518518, the inverse of its
 * constant term.
 */
#pragma once

#include "windows/AbstractWindow.h"

namespace VantLib
{

/** Hamming. */
class HammingWindow : public AbstractWindow
{
public:
    float getAmplitudeCorrection() const override { return 1.8518518f; }
    juce::String getName() const override { return "Hamming"; }
    float windowValue (float x, float position, float step) const override;
};

} // namespace VantLib
