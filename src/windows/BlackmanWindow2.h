/*
 * Pairs the Blackman series with its gain correction, 1 / 0.42 = 2.3809524, the inverse of its
 * constant term.
 */
#pragma once

#include "windows/AbstractWindow.h"

namespace VantLib
{

/** Blackman. */
class BlackmanWindow2 : public AbstractWindow
{
public:
    float getAmplitudeCorrection() const override { return 2.3809524f; }
    juce::String getName() const override { return "Blackman"; }
    float windowValue (float x, float position, float step) const override;
};

} // namespace VantLib
