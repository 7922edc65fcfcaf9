/*
 * Keeps an on/off host parameter as a raw normalised float and turns it into a switch only where
 * it is read. A host value passes acceptNormalisedValue, goes into the atomic value, and is then
 * compared as a bool with the last broadcast state. The two text functions are chosen once, in the
 * constructor: those from the attributes if present, else the translated defaults here.
 */
#include "parameters/AudioParameterBoolWithChangeBroadcoaster.h"

#include "parameters/HostValue.h"

namespace VantLib
{
namespace
{
juce::String onOffText (bool isOn, int)
{
    return isOn ? TRANS ("On") : TRANS ("Off");
}

bool readOnOff (const juce::String& text)
{
    // Only the typed text is lowered, so a translation of these words has to be in lower case to
    // match.
    const auto lowerCase = text.toLowerCase();

    for (auto* on : {"on", "yes", "true"})
        if (lowerCase == TRANS (on))
            return true;

    for (auto* off : {"off", "no", "false"})
        if (lowerCase == TRANS (off))
            return false;

    // Other text counts by its leading whole number: "2" is on, while "0.7" and text without a
    // number read as 0 and are off.
    return text.getIntValue() != 0;
}
} // namespace

AudioParameterBoolWithChangeBroadcoaster::AudioParameterBoolWithChangeBroadcoaster (
    const juce::ParameterID& parameterID, const juce::String& parameterName, bool defaultOn,
    const juce::AudioParameterBoolAttributes& attributes)
    : RangedAudioParameter (parameterID, parameterName,
                            attributes.getAudioProcessorParameterWithIDAttributes())
    , defaultValue (defaultOn)
    , valueToText (attributes.getStringFromValueFunction() != nullptr
                       ? attributes.getStringFromValueFunction()
                       : onOffText)
    , textToValue (attributes.getValueFromStringFunction() != nullptr
                       ? attributes.getValueFromStringFunction()
                       : readOnOff)
    , value (defaultOn ? 1.0f : 0.0f)
    , lastBroadcastValue (defaultOn)
{
}

AudioParameterBoolWithChangeBroadcoaster::~AudioParameterBoolWithChangeBroadcoaster() = default;

float AudioParameterBoolWithChangeBroadcoaster::getValue() const
{
    return value.load (std::memory_order_relaxed);
}

void AudioParameterBoolWithChangeBroadcoaster::setValue (float newValue)
{
    if (const auto normalised = acceptNormalisedValue (newValue))
    {
        // The store comes first because get() reads it back for the comparison. The raw value is
        // kept, so after 0.6 then 0.9 getValue() gives 0.9, but both are on and the second posts
        // nothing.
        value = *normalised;
        changeBroadcast.postIfChanged (lastBroadcastValue, get());
    }
}

float AudioParameterBoolWithChangeBroadcoaster::getDefaultValue() const
{
    return defaultValue ? 1.0f : 0.0f;
}

int AudioParameterBoolWithChangeBroadcoaster::getNumSteps() const
{
    return 2;
}

bool AudioParameterBoolWithChangeBroadcoaster::isDiscrete() const
{
    return true;
}

bool AudioParameterBoolWithChangeBroadcoaster::isBoolean() const
{
    return true;
}

juce::String AudioParameterBoolWithChangeBroadcoaster::getText (float normalisedValue,
                                                                int maximumLength) const
{
    // A NaN or infinite position shows the text of the current state instead.
    const auto normalised = acceptNormalisedValue (normalisedValue).value_or (getValue());
    return valueToText (normalised >= 0.5f, maximumLength);
}

float AudioParameterBoolWithChangeBroadcoaster::getValueForText (const juce::String& text) const
{
    return textToValue (text) ? 1.0f : 0.0f;
}

} // namespace VantLib
