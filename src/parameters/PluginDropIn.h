#pragma once

#include "parameters/AudioParameterBoolWithChangeBroadcoaster.h"
#include "parameters/AudioParameterChoiceWithChangeBroadcoaster.h"
#include "parameters/AudioParameterFloatWithChangeBroadcoaster.h"
#include "parameters/AudioParameterIntWithChangeBroadcoaster.h"

#include <memory>
#include <vector>

namespace VantLib
{

/** The parameter side of an effect unit that a processor drops in: it declares one block of host
    parameters, keeps them in creation order and reaches each through a named pointer.

    Every identifier is the drop-in's identifier prefix followed by the parameter's suffix, every
    name its name prefix followed by the display name, so two drop-ins with the same suffixes
    (the compressor's and the gate's) stay apart by their prefixes.
*/
class PluginDropIn
{
public:
    PluginDropIn (const juce::String& identifierPrefix, const juce::String& namePrefix);
    virtual ~PluginDropIn();

    /** Creates the block's parameters in their order and adds them to the processor, which owns
        them from then on; they take the next indices. Call once. */
    void init (juce::AudioProcessor& processor);

    /** The block in creation order (the processor owns them). */
    const juce::Array<juce::AudioProcessorParameter*>& getParameters() const noexcept { return parameters; }

    const juce::String& getIdentifierPrefix() const noexcept { return identifierPrefix; }
    const juce::String& getNamePrefix() const noexcept { return namePrefix; }

protected:
    /** Creates the parameters through the add functions below, in the block's order. */
    virtual void createParameters() = 0;

    AudioParameterFloatWithChangeBroadcoaster*
    addFloat (const juce::String& suffix, const juce::String& name, juce::NormalisableRange<float> range,
              float defaultValue, const juce::AudioParameterFloatAttributes& attributes = {});
    AudioParameterBoolWithChangeBroadcoaster* addBool (const juce::String& suffix, const juce::String& name,
                                                       bool defaultValue);
    AudioParameterChoiceWithChangeBroadcoaster* addChoice (const juce::String& suffix,
                                                           const juce::String& name,
                                                           const juce::StringArray& choices,
                                                           int defaultIndex);
    AudioParameterIntWithChangeBroadcoaster* addInt (const juce::String& suffix, const juce::String& name,
                                                     int minimum, int maximum, int defaultValue);

    /** A linear range without a skew. */
    static juce::NormalisableRange<float> linear (float start, float end, float interval);

    /** Float attributes with only a label. */
    static juce::AudioParameterFloatAttributes labelled (const juce::String& label);

    /** A time in milliseconds over a logarithmic range, shown by its own text ("ms" included). */
    AudioParameterFloatWithChangeBroadcoaster* addTime (const juce::String& suffix, const juce::String& name,
                                                        float start, float end, float defaultValue);

private:
    juce::ParameterID makeIdentifier (const juce::String& suffix) const;

    template <typename Parameter>
    Parameter* keep (std::unique_ptr<Parameter> parameter);

    const juce::String identifierPrefix, namePrefix;
    juce::Array<juce::AudioProcessorParameter*> parameters;

    /** Owned here from creation until the processor takes them. */
    std::vector<std::unique_ptr<juce::AudioProcessorParameter>> created;

    JUCE_DECLARE_NON_COPYABLE (PluginDropIn)
};

} // namespace VantLib
