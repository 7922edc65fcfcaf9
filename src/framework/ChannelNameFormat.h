#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** The display name of a host channel from its stored abbreviated name ("L", "SC:R", "" ...)
    and its index: short ("L", "SC:L", "3") or long ("Left", "Sidechain L (3)", "Channel 3"). */
juce::String formatChannelName (const juce::String& storedName, int index, bool shortForm);

} // namespace VantLib
