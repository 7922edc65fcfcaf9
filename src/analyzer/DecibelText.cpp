/*
 * Formats a level with two decimals; a value such as -0.004, which rounds to "-0.00", loses its
 * sign.
 */
#include "analyzer/DecibelText.h"

#include <cmath>

namespace VantLib
{

juce::String decibelsToText (bool minusInfinity, double decibels)
{
    if (minusInfinity || (std::isinf (decibels) && decibels < 0.0))
        return "-oo dB";

    auto text = juce::String (decibels, 2);

    if (text == "-0.00")
        text = "0.00";

    return text + "dB";
}

} // namespace VantLib
