#include "core/DelayTimer.h"

#include <cmath>

namespace VantLib
{

void DelayTimer::startDelay (int milliseconds)
{
    endMs = clock() + milliseconds;
    startTimer (juce::jmax (1, milliseconds));
}

void DelayTimer::stopDelay()
{
    stopTimer();
}

bool DelayTimer::isDelayRunning() const
{
    return isTimerRunning();
}

void DelayTimer::timerCallback()
{
    const auto remainingMs = endMs - clock();

    if (remainingMs > 0.0)
    {
        startTimer (juce::jmax (1, (int) std::ceil (remainingMs)));
        return;
    }

    stopTimer();
    delayEnded();
}

} // namespace VantLib
