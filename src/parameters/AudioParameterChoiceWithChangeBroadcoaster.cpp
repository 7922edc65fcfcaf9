/*
 * Maps a host's 0 to 1 position onto an index in a fixed list of texts and back. The index lives
 * as a whole number in an atomic float, in the units of range, so each conversion goes through the
 * base class's range functions. setValue stores the index before offering it for broadcast, and
 * the text functions work on indices, never on normalised values.
 */
#include "parameters/AudioParameterChoiceWithChangeBroadcoaster.h"

#include "parameters/HostValue.h"

namespace VantLib
{

// The default text functions capture this and look into choices when called, so they rely on the
// object staying where it was built; the class cannot be copied.
AudioParameterChoiceWithChangeBroadcoaster::AudioParameterChoiceWithChangeBroadcoaster (
    const juce::ParameterID& parameterID, const juce::String& parameterName,
    const juce::StringArray& choiceTexts, int defaultChoice,
    const juce::AudioParameterChoiceAttributes& attributes)
    : RangedAudioParameter (parameterID, parameterName,
                            attributes.getAudioProcessorParameterWithIDAttributes())
    , choices (choiceTexts)
    , range (0.0f, (float) (choiceTexts.size() - 1), 1.0f)
    , valueToText (attributes.getStringFromValueFunction() != nullptr
                       ? attributes.getStringFromValueFunction()
                       : [this] (int index, int) { return choices[index]; })
    , textToValue (attributes.getValueFromStringFunction() != nullptr
                       ? attributes.getValueFromStringFunction()
                       : [this] (const juce::String& text) { return choices.indexOf (text); })
    , value ((float) defaultChoice)
    , lastBroadcastIndex (defaultChoice)
    , defaultIndex (defaultChoice)
{
    // A single choice would give a range from 0 to 0, and converting to a normalised value would
    // divide by its zero length.
    jassert (choices.size() > 1);
}

AudioParameterChoiceWithChangeBroadcoaster::~AudioParameterChoiceWithChangeBroadcoaster() = default;

float AudioParameterChoiceWithChangeBroadcoaster::getValue() const
{
    return convertTo0to1 (value.load (std::memory_order_relaxed));
}

void AudioParameterChoiceWithChangeBroadcoaster::setValue (float newValue)
{
    if (const auto normalised = acceptNormalisedValue (newValue))
    {
        // The conversion snaps to a whole index. With four choices 0.3 becomes 0.9 and 0.4 becomes
        // 1.2, both stored as 1, so moving between them posts nothing and getValue() gives 1/3.
        value = convertFrom0to1 (*normalised);
        changeBroadcast.postIfChanged (lastBroadcastIndex, getIndex());
    }
}

float AudioParameterChoiceWithChangeBroadcoaster::getDefaultValue() const
{
    return convertTo0to1 ((float) defaultIndex);
}

int AudioParameterChoiceWithChangeBroadcoaster::getNumSteps() const
{
    return choices.size();
}

bool AudioParameterChoiceWithChangeBroadcoaster::isDiscrete() const
{
    return true;
}

juce::String AudioParameterChoiceWithChangeBroadcoaster::getText (float normalisedValue,
                                                                  int maximumLength) const
{
    const auto normalised = acceptNormalisedValue (normalisedValue).value_or (getValue());
    return valueToText (juce::roundToInt (convertFrom0to1 (normalised)), maximumLength);
}

float AudioParameterChoiceWithChangeBroadcoaster::getValueForText (const juce::String& text) const
{
    // indexOf gives -1 for a text not in the list, which the limit turns into 0; it also holds a
    // custom function's result inside the list.
    return convertTo0to1 ((float) juce::jlimit (0, choices.size() - 1, textToValue (text)));
}

} // namespace VantLib
