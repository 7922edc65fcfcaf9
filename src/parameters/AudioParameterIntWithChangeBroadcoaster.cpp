/*
 * Holds a whole number as an atomic float in the units of its range and rounds it to an int on
 * reading. Host positions are checked, snapped to a whole number and stored before the int is
 * compared with the last one broadcast. Text goes the other way: read as an int, clipped, then
 * normalised.
 */
#include "parameters/AudioParameterIntWithChangeBroadcoaster.h"

#include "parameters/HostValue.h"

namespace VantLib
{

AudioParameterIntWithChangeBroadcoaster::AudioParameterIntWithChangeBroadcoaster (
    const juce::ParameterID& parameterID, const juce::String& parameterName, int minimum, int maximum,
    int defaultValue, const juce::AudioParameterIntAttributes& attributes)
    : RangedAudioParameter (parameterID, parameterName,
                            attributes.getAudioProcessorParameterWithIDAttributes())
    , range ((float) minimum, (float) maximum, 1.0f)
    , valueToText (attributes.getStringFromValueFunction() != nullptr
                       ? attributes.getStringFromValueFunction()
                       : [] (int number, int) { return juce::String (number); })
    , textToValue (attributes.getValueFromStringFunction() != nullptr
                       ? attributes.getValueFromStringFunction()
                       : [] (const juce::String& text) { return text.getIntValue(); })
    , value ((float) defaultValue)
    , lastBroadcastValue (defaultValue)
    , defaultInt (defaultValue)
{
    // Equal limits would leave a range of zero length, by which convertTo0to1 would divide.
    jassert (minimum < maximum);
}

AudioParameterIntWithChangeBroadcoaster::~AudioParameterIntWithChangeBroadcoaster() = default;

float AudioParameterIntWithChangeBroadcoaster::getValue() const
{
    return convertTo0to1 (value.load (std::memory_order_relaxed));
}

void AudioParameterIntWithChangeBroadcoaster::setValue (float newValue)
{
    if (const auto normalised = acceptNormalisedValue (newValue))
    {
        // From 1 to 5, a position of 0.2 becomes 1.8 and 0.3 becomes 2.2. Both are stored as 2, so
        // the second posts nothing and getValue() gives 0.25.
        value = convertFrom0to1 (*normalised);
        changeBroadcast.postIfChanged (lastBroadcastValue, get());
    }
}

float AudioParameterIntWithChangeBroadcoaster::getDefaultValue() const
{
    return convertTo0to1 ((float) defaultInt);
}

int AudioParameterIntWithChangeBroadcoaster::getNumSteps() const
{
    // Both ends count: 1 to 5 has length 4 but five values.
    return getRange().getLength() + 1;
}

juce::String AudioParameterIntWithChangeBroadcoaster::getText (float normalisedValue, int maximumLength) const
{
    const auto normalised = acceptNormalisedValue (normalisedValue).value_or (getValue());
    // The default text function ignores maximumLength and gives the full number.
    return valueToText (juce::roundToInt (convertFrom0to1 (normalised)), maximumLength);
}

float AudioParameterIntWithChangeBroadcoaster::getValueForText (const juce::String& text) const
{
    // The clip includes the maximum, so in a range of 1 to 5 the text "9" gives 5 and a normalised
    // value of 1.
    return convertTo0to1 ((float) getRange().clipValue (textToValue (text)));
}

} // namespace VantLib
