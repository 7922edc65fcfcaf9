#pragma once

#include "parameters/PluginDropIn.h"

namespace VantLib
{

/** The tremolo's (amplitude modulation's) parameter block: rate free or synchronised to a note
    value of the host tempo, depth, phase offset and stereo phase difference, gain law, wave
    shape and smoothing. */
class TremoloPluginDropIn : public PluginDropIn
{
public:
    using PluginDropIn::PluginDropIn;

    AudioParameterBoolWithChangeBroadcoaster* syncToBeat = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* frequency = nullptr;
    AudioParameterChoiceWithChangeBroadcoaster* syncTimeNote = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* depth = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* offset = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* phaseDifference = nullptr;
    AudioParameterBoolWithChangeBroadcoaster* logGain = nullptr;
    AudioParameterChoiceWithChangeBroadcoaster* oscillatorType = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* smoothing = nullptr;

protected:
    void createParameters() override;
};

} // namespace VantLib
