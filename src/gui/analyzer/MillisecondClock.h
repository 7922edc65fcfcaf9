#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace VantLib
{

/** A source of milliseconds for measuring intervals. The spectrum display's frame clock, paint
    clock and range adjuster read one; tests hand in a clock they step. */
using MillisecondClock = std::function<double()>;

/** The system's high-resolution millisecond counter. */
inline MillisecondClock systemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounterHiRes(); };
}

} // namespace VantLib
