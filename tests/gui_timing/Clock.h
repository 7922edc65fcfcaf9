#pragma once

#include <juce_core/juce_core.h>

namespace tovi::test
{
/** Milliseconds on the clock JUCE's timers and component animations follow. */
inline double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace tovi::test
