#include "shared/NestedTimer.h"

namespace VantLib
{

NestedTimer::NestedTimer()
    : tick (*this)
{
}

NestedTimer::~NestedTimer()
{
    // Stop before the callback goes, so no tick can meet a half-destroyed timer.
    stopTimer();
}

void NestedTimer::startTimer (int intervalMs)
{
    interval = juce::jmax (1, intervalMs);
    tick.startDelay (interval);
}

void NestedTimer::stopTimer()
{
    tick.stopDelay();
}

bool NestedTimer::isTimerRunning() const
{
    return tick.isDelayRunning();
}

void NestedTimer::timerCallback()
{
    if (callback != nullptr)
        callback();
}

} // namespace VantLib
