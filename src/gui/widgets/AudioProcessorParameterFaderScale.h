#pragma once

#include "gui/widgets/FaderScale.h"
#include "gui/widgets/SkewFunction.h"
#include "parameters/AudioProcessorParameterValueSnapper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace VantLib
{

/** A fader scale over a host parameter: values are the parameter's normalised values, texts and
    the unit are the parameter's, and a skew bends the travel.

    The ticks come from two texts of blank-separated tokens (a quoted token may hold blanks; two
    breaks in a row give an empty token), which the parameter reads as values; the major tokens
    are also the label texts, exactly as written. A parameter that can snap its values
    (AudioProcessorParameterValueSnapper) rounds to the interval in its own unit. The parameter
    must outlive the scale.
*/
class AudioProcessorParameterFaderScale : public FaderScale
{
public:
    /** A null skew is the identity. */
    AudioProcessorParameterFaderScale (juce::AudioProcessorParameter& parameter,
                                       const juce::String& majorTicks, const juce::String& minorTicks,
                                       std::unique_ptr<SkewFunction> skew);

    double toPosition (FaderValue value) const override;
    void createTicks (juce::Array<FaderValue>& labelValuesToFill, juce::StringArray& labelTexts,
                      juce::Array<FaderValue>& minorValuesToFill) override;
    FaderValue fromPosition (double position) const override;

    /** The parameter's own text (the unit flag is not used: the parameter's text has it). */
    juce::String getText (FaderValue value, bool withUnit) const override;
    juce::String getUnit() const override;
    FaderValue getDefaultValue() const override;
    FaderValue snapToInterval (FaderValue value) const override;

private:
    static juce::StringArray tokensOf (const juce::String& text);

    juce::AudioProcessorParameter& parameter;
    const AudioProcessorParameterValueSnapper* snapper;
    const juce::String majorTickText, minorTickText;
    std::unique_ptr<SkewFunction> skew;
};

} // namespace VantLib
