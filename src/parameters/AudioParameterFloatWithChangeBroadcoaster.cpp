/*
 * Stores a float parameter in plain units and converts to and from the host's 0 to 1 scale at the
 * edges, through the range's own mapping. Changes are judged on the stored plain value, after the
 * range has snapped it. Unless the attributes bring their own text function, the number of
 * decimals shown is worked out once from the range's interval.
 */
#include "parameters/AudioParameterFloatWithChangeBroadcoaster.h"

#include "parameters/HostValue.h"

#include <cmath>

namespace VantLib
{
namespace
{
/** As many decimals as the interval needs (up to 7; every one for a continuous range). */
int decimalPlacesForInterval (float interval)
{
    constexpr int mostDecimalPlaces = 7;

    // Zero has to be caught here, since it would pass the whole-number test below and get no
    // decimals.
    if (interval == 0.0f)
        return mostDecimalPlaces;

    if (std::abs (interval - std::floor (interval)) == 0.0f)
        return 0;

    // Rounding to an integer clears the float error, then each trailing zero drops one decimal:
    // 0.25 becomes 2500000, loses five zeros and leaves 2 places. The places test also ends the
    // loop for an interval so small that it rounds to 0.
    auto scaled = std::abs (juce::roundToInt (interval * std::pow (10.0, mostDecimalPlaces)));
    int places = mostDecimalPlaces;

    while (scaled % 10 == 0 && places > 0)
    {
        --places;
        scaled /= 10;
    }

    return places;
}

std::function<juce::String (float, int)> createNumberText (float interval)
{
    return [places = decimalPlacesForInterval (interval)] (float v, int maximumLength)
    {
        // A maximumLength of 0 or less means no limit; otherwise the text is cut, not rounded, so
        // "-12.5" at length 3 becomes "-12".
        const juce::String text (v, places);
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    };
}
} // namespace

// createNumberText reads the member range because the argument has already been moved from. That
// needs range to stay declared before valueToText in the class.
AudioParameterFloatWithChangeBroadcoaster::AudioParameterFloatWithChangeBroadcoaster (
    const juce::ParameterID& parameterID, const juce::String& parameterName,
    juce::NormalisableRange<float> normalisableRange, float defaultPlainValue,
    const juce::AudioParameterFloatAttributes& attributes)
    : RangedAudioParameter (parameterID, parameterName,
                            attributes.getAudioProcessorParameterWithIDAttributes())
    , range (std::move (normalisableRange))
    , defaultValue (defaultPlainValue)
    , valueToText (attributes.getStringFromValueFunction() != nullptr
                       ? attributes.getStringFromValueFunction()
                       : createNumberText (range.interval))
    , textToValue (attributes.getValueFromStringFunction() != nullptr
                       ? attributes.getValueFromStringFunction()
                       : [] (const juce::String& text) { return text.getFloatValue(); })
    , value (defaultPlainValue)
    , lastBroadcastValue (defaultPlainValue)
{
}

AudioParameterFloatWithChangeBroadcoaster::~AudioParameterFloatWithChangeBroadcoaster() = default;

float AudioParameterFloatWithChangeBroadcoaster::getValue() const
{
    return convertTo0to1 (get());
}

void AudioParameterFloatWithChangeBroadcoaster::setValue (float newValue)
{
    if (const auto normalised = acceptNormalisedValue (newValue))
    {
        // With a range of 0 to 10 and interval 1, 0.48 and 0.52 both snap to 5, so the second one
        // posts nothing.
        value = convertFrom0to1 (*normalised);
        changeBroadcast.postIfChanged (lastBroadcastValue, get());
    }
}

float AudioParameterFloatWithChangeBroadcoaster::getDefaultValue() const
{
    return convertTo0to1 (defaultValue);
}

int AudioParameterFloatWithChangeBroadcoaster::getNumSteps() const
{
    // Goes past RangedAudioParameter, which would count steps from the interval, so the host gets
    // the general default count even for a stepped range.
    return AudioProcessorParameterWithID::getNumSteps();
}

juce::String AudioParameterFloatWithChangeBroadcoaster::getText (float normalisedValue,
                                                                 int maximumLength) const
{
    const auto normalised = acceptNormalisedValue (normalisedValue).value_or (getValue());
    return valueToText (convertFrom0to1 (normalised), maximumLength);
}

float AudioParameterFloatWithChangeBroadcoaster::getValueForText (const juce::String& text) const
{
    auto plain = textToValue (text);

    // Clipping would let a NaN through, as its comparisons all fail. The 0 is still clipped
    // afterwards, so a range starting at 10 gives 10.
    if (std::isnan (plain))
        plain = 0.0f;

    return convertTo0to1 (range.getRange().clipValue (plain));
}

} // namespace VantLib
