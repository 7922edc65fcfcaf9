/*
 * Turns hertz into display text, choosing unit and decimal places from the unrounded value.
 */
#include "core/FrequencyText.h"

namespace VantLib
{

juce::String frequencyToText (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + "kHz";

    if (hz >= 100.0)
        return juce::String (hz, 1) + "Hz";

    return juce::String (hz, 2) + "Hz";
}

} // namespace VantLib
