#pragma once

#include "parameters/PluginDropIn.h"

namespace VantLib
{

/** The gate's parameter block: threshold, reduction, attack, hold, release and RMS window. */
class GateBasicPluginDropIn : public PluginDropIn
{
public:
    using PluginDropIn::PluginDropIn;

    AudioParameterFloatWithChangeBroadcoaster* threshold = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* reduction = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* attackTime = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* holdTime = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* releaseTime = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* rmsWindow = nullptr;

protected:
    void createParameters() override;
};

} // namespace VantLib
