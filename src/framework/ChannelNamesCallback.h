#pragma once

#include <juce_core/juce_core.h>

namespace VantLib
{

/** Display names of a processor's host channels, for the equaliser and analyser views. */
class ChannelNamesCallback
{
public:
    virtual ~ChannelNamesCallback() = default;

    virtual juce::String getInputChannelDisplayName (int channel, bool shortForm) = 0;
    virtual juce::String getOutputChannelDisplayName (int channel, bool shortForm) = 0;
};

} // namespace VantLib
