#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** A level as parameter displays and meter read-outs show it: two decimals followed by "dB"
    without a blank ("-3.50dB", "0.00dB"), or "-oo dB" for minus infinity (the flag, or a value of
    minus infinity itself). */
juce::String decibelsToText (bool minusInfinity, double decibels);

} // namespace VantLib
