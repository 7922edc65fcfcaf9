#pragma once

#include "parameters/PluginDropIn.h"

namespace VantLib
{

/** The compressor's parameter block: threshold, ratio (written "1:" followed by the ratio),
    attack, release and RMS window. */
class CompressorPluginDropIn : public PluginDropIn
{
public:
    using PluginDropIn::PluginDropIn;

    AudioParameterFloatWithChangeBroadcoaster* threshold = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* ratio = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* attackTime = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* releaseTime = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* rmsWindow = nullptr;

protected:
    void createParameters() override;
};

} // namespace VantLib
