#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** A frequency as sliders, the equaliser and display texts show it: "1.50kHz" from 1000 Hz,
    "250.0Hz" from 100 Hz, "20.00Hz" below (and for a value that is not a number). */
juce::String frequencyToText (double hz);

} // namespace VantLib
