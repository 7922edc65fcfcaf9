#include "shared/NestedTimer.h"

namespace VantLib
{

NestedTimer::~NestedTimer()
{
    // Stop before the callback goes, so no tick can meet a half-destroyed timer.
    stopTimer();
}

void NestedTimer::timerCallback()
{
    if (callback != nullptr)
        callback();
}

} // namespace VantLib
