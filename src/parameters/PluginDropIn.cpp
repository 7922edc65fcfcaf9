/*
 * Builds a parameter block in two steps. init first lets the subclass's createParameters call the
 * add functions, which pass each new parameter through keep; it then hands the collected
 * parameters to the processor. keep records a parameter twice, as an owner in created and as a
 * plain pointer in parameters, so the plain pointers remain usable once ownership has moved.
 */
#include "parameters/PluginDropIn.h"

#include "parameters/LogarithmicRange.h"
#include "parameters/MilliSeconds.h"

namespace VantLib
{

PluginDropIn::PluginDropIn (const juce::String& idPrefix, const juce::String& displayNamePrefix)
    : identifierPrefix (idPrefix)
    , namePrefix (displayNamePrefix)
{
}

PluginDropIn::~PluginDropIn() = default;

void PluginDropIn::init (juce::AudioProcessor& processor)
{
    // The list stays filled after init, so a second call trips this assertion in a debug build.
    jassert (parameters.isEmpty());
    createParameters();

    // release gives up ownership as the processor takes it, so no parameter is deleted twice. The
    // order of this loop sets the parameter indices.
    for (auto& parameter : created)
        processor.addParameter (parameter.release());

    // Only empty pointers are left to drop here.
    created.clear();
}

juce::ParameterID PluginDropIn::makeIdentifier (const juce::String& suffix) const
{
    // The 1 is JUCE's version hint, the same for each parameter of a block.
    return {identifierPrefix + suffix, 1};
}

template <typename Parameter>
Parameter* PluginDropIn::keep (std::unique_ptr<Parameter> parameter)
{
    // The address is taken before the move, which leaves the unique_ptr empty.
    auto* kept = parameter.get();
    created.push_back (std::move (parameter));
    parameters.add (kept);
    return kept;
}

AudioParameterFloatWithChangeBroadcoaster*
PluginDropIn::addFloat (const juce::String& suffix, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue,
                        const juce::AudioParameterFloatAttributes& attributes)
{
    return keep (std::make_unique<AudioParameterFloatWithChangeBroadcoaster> (
        makeIdentifier (suffix), namePrefix + name, std::move (range), defaultValue, attributes));
}

AudioParameterBoolWithChangeBroadcoaster* PluginDropIn::addBool (const juce::String& suffix,
                                                                 const juce::String& name, bool defaultValue)
{
    return keep (std::make_unique<AudioParameterBoolWithChangeBroadcoaster> (
        makeIdentifier (suffix), namePrefix + name, defaultValue));
}

AudioParameterChoiceWithChangeBroadcoaster* PluginDropIn::addChoice (const juce::String& suffix,
                                                                     const juce::String& name,
                                                                     const juce::StringArray& choices,
                                                                     int defaultIndex)
{
    return keep (std::make_unique<AudioParameterChoiceWithChangeBroadcoaster> (
        makeIdentifier (suffix), namePrefix + name, choices, defaultIndex));
}

AudioParameterIntWithChangeBroadcoaster* PluginDropIn::addInt (const juce::String& suffix,
                                                               const juce::String& name, int minimum,
                                                               int maximum, int defaultValue)
{
    return keep (std::make_unique<AudioParameterIntWithChangeBroadcoaster> (
        makeIdentifier (suffix), namePrefix + name, minimum, maximum, defaultValue));
}

juce::NormalisableRange<float> PluginDropIn::linear (float start, float end, float interval)
{
    return {start, end, interval};
}

juce::AudioParameterFloatAttributes PluginDropIn::labelled (const juce::String& label)
{
    return juce::AudioParameterFloatAttributes().withLabel (label);
}

AudioParameterFloatWithChangeBroadcoaster* PluginDropIn::addTime (const juce::String& suffix,
                                                                  const juce::String& name, float start,
                                                                  float end, float defaultValue)
{
    // No label is set because the text already ends in the unit. The text is rounded, so reading
    // it back can lose digits: 12.34 shows as "12.3ms", which reads back as 12.3.
    return addFloat (suffix, name, LogarithmicRange::createRange (start, end), defaultValue,
                     juce::AudioParameterFloatAttributes()
                         .withStringFromValueFunction (MilliSeconds<float>::createToTextLambda())
                         .withValueFromStringFunction (MilliSeconds<float>::createFromTextLambda()));
}

} // namespace VantLib
