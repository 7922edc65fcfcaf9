#include "shared/NestedTimerAutoStop.h"

namespace VantLib
{

NestedTimerAutoStop::NestedTimerAutoStop()
    : delay (*this)
{
}

NestedTimerAutoStop::~NestedTimerAutoStop()
{
    // Stop before the callback goes, so no tick can meet a half-destroyed timer.
    stopTimer();
}

void NestedTimerAutoStop::startTimer (int intervalMs)
{
    interval = juce::jmax (1, intervalMs);
    delay.startDelay (interval);
}

void NestedTimerAutoStop::stopTimer()
{
    delay.stopDelay();
}

bool NestedTimerAutoStop::isTimerRunning() const
{
    return delay.isDelayRunning();
}

void NestedTimerAutoStop::timerCallback()
{
    stopTimer();
    runCallback();
}

void NestedTimerAutoStop::runCallback()
{
    if (callback != nullptr)
        callback();
}

} // namespace VantLib
