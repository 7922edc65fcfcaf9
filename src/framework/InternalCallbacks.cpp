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
    processor->activePresetModified = true;
}

} // namespace VantLib
