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
        processor->activePresetModified = true;
}

} // namespace VantLib
