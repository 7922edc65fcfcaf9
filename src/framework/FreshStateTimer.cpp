/*
 * Clears the processor's stateIsFresh flag at the first timer callback and then stops, so each
 * start acts once.
 */
#include "framework/FreshStateTimer.h"

namespace VantLib
{

VantAudioProcessor::FreshStateTimer::FreshStateTimer (VantAudioProcessor& owner)
    : processor (&owner)
{
}

VantAudioProcessor::FreshStateTimer::~FreshStateTimer()
{
    stopTimer();
}

void VantAudioProcessor::FreshStateTimer::timerCallback()
{
    processor->stateIsFresh = false;
    stopTimer();
}

} // namespace VantLib
