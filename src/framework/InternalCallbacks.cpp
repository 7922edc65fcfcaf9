#include "framework/InternalCallbacks.h"

namespace VantLib
{

VantAudioProcessor::InternalCallbacks::InternalCallbacks (VantAudioProcessor& owner)
    : processor (&owner)
{
    processor->addListener (this);
}

VantAudioProcessor::InternalCallbacks::~InternalCallbacks()
{
    processor->removeListener (this);
}

void VantAudioProcessor::InternalCallbacks::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    // The announcement of loaded values after a state load is no change by the user.
    if (processor->parameterRefreshThread.load() != juce::Thread::getCurrentThreadId())
        processor->markActivePresetModified (openGestures.load() > 0);
}

void VantAudioProcessor::InternalCallbacks::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*,
                                                                                       int)
{
    ++openGestures;
}

void VantAudioProcessor::InternalCallbacks::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*,
                                                                                     int)
{
    // An end without its begin never leaves the count below zero.
    for (auto open = openGestures.load(); open > 0 && ! openGestures.compare_exchange_weak (open, open - 1);)
    {
    }
}

} // namespace VantLib
