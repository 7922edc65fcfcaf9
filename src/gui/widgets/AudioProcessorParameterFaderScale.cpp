/*
 * Translates between a fader's travel and a host parameter. Positions pass through the skew, while
 * texts, unit, default and tick values are asked of the parameter, so the scale keeps no value of
 * its own. The tick texts are stored at construction and read only when createTicks runs.
 */
#include "gui/widgets/AudioProcessorParameterFaderScale.h"

namespace VantLib
{

AudioProcessorParameterFaderScale::AudioProcessorParameterFaderScale (
    juce::AudioProcessorParameter& parameterToUse, const juce::String& majorTicks,
    const juce::String& minorTicks, std::unique_ptr<SkewFunction> skewToUse)
    : parameter (parameterToUse)
    , snapper (dynamic_cast<const AudioProcessorParameterValueSnapper*> (&parameterToUse))
    , majorTickText (majorTicks)
    , minorTickText (minorTicks)
    , skew (skewToUse != nullptr ? std::move (skewToUse) : std::make_unique<SkewFunction>())
{
}

double AudioProcessorParameterFaderScale::toPosition (FaderValue value) const
{
    return skew->toFaderPosition (value.value);
}

// AudioProcessorParameterFader calls this for each user change, so the skew decides which value a
// position sends to the host.
FaderValue AudioProcessorParameterFaderScale::fromPosition (double position) const
{
    return {skew->toParameterValue (position), false};
}

// Splits at blanks and line breaks outside double quotes: "-20 0 20" gives three tokens, and an
// empty text gives none.
juce::StringArray AudioProcessorParameterFaderScale::tokensOf (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " \n\r\t", "\"");
    return tokens;
}

void AudioProcessorParameterFaderScale::createTicks (juce::Array<FaderValue>& labelValuesToFill,
                                                     juce::StringArray& labelTexts,
                                                     juce::Array<FaderValue>& minorValuesToFill)
{
    // Value and text are added in pairs, so the same index in both arrays means the same tick.
    for (const auto& token : tokensOf (majorTickText))
    {
        labelValuesToFill.add ({(double) parameter.getValueForText (token), false});
        labelTexts.add (token);
    }

    for (const auto& token : tokensOf (minorTickText))
        minorValuesToFill.add ({(double) parameter.getValueForText (token), false});
}

juce::String AudioProcessorParameterFaderScale::getText (FaderValue value, bool) const
{
    return parameter.getText ((float) value.value, 20);
}

juce::String AudioProcessorParameterFaderScale::getUnit() const
{
    return parameter.getLabel();
}

FaderValue AudioProcessorParameterFaderScale::getDefaultValue() const
{
    return {(double) parameter.getDefaultValue(), false};
}

FaderValue AudioProcessorParameterFaderScale::snapToInterval (FaderValue value) const
{
    // The interval is read at each call, so a later change to it takes effect without rebuilding
    // the scale.
    if (snapper != nullptr)
        value.value = snapper->snapValue ((float) value.value, interval);

    return value;
}

} // namespace VantLib
