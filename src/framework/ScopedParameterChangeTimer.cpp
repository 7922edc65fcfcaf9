/*
 * Works off the list that holdChangeGesture fills, one entry per tick under gestureLock, and stops
 * itself when the list is empty.
 */
#include "framework/ScopedParameterChangeTimer.h"

namespace VantLib
{

VantAudioProcessor::ScopedParameterChangeTimer::ScopedParameterChangeTimer (VantAudioProcessor& owner)
    : processor (&owner)
{
}

VantAudioProcessor::ScopedParameterChangeTimer::~ScopedParameterChangeTimer()
{
    stopTimer();
}

void VantAudioProcessor::ScopedParameterChangeTimer::timerCallback()
{
    const juce::ScopedLock sl (processor->gestureLock);
    auto& pending = processor->pendingGestureTicks;

    if (pending.isEmpty())
    {
        stopTimer();
        return;
    }

    const int index = pending.removeAndReturn (0);

    // With entries 4, 4, 7 the first tick leaves 4, 7 and ends nothing; the second leaves 7 and
    // ends the gesture of parameter 4.
    if (! pending.contains (index))
        if (auto* parameter = processor->getParameters()[index])
            parameter->endChangeGesture();

    if (pending.isEmpty())
        stopTimer();
}

} // namespace VantLib
