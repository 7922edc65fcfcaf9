#include "shared/NestedTimerAutoStop.h"

namespace VantLib
{

NestedTimerAutoStop::~NestedTimerAutoStop()
{
    // Stop before the callback goes, so no tick can meet a half-destroyed timer.
    stopTimer();
}

void NestedTimerAutoStop::timerCallback()
{
    if (callback != nullptr)
        callback();

    stopTimer();
}

} // namespace VantLib
