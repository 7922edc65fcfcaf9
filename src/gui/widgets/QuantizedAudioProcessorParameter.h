#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VantLib
{

/** A stepped host parameter with named choices that broadcasts its changes; a value label in
    button form offers its choices in a menu. The choices divide 0 ... 1 evenly. */
class QuantizedAudioProcessorParameter : public juce::AudioProcessorParameter, public juce::ChangeBroadcaster
{
public:
    virtual juce::StringArray getChoiceNames() const = 0;
    int getNumChoices() const { return getChoiceNames().size(); }
};

} // namespace VantLib
