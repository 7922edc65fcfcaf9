#pragma once

#include "parameters/PluginDropIn.h"

#include <atomic>

namespace VantLib
{

/** The random modulation's parameter block: stages, amplitude and frequency modulation rates and
    depths, the feedback delay (free or synchronised to a note value) with its feedback and
    cross-feedback, and the high cut. */
class RandomModulationPluginDropIn : public PluginDropIn
{
public:
    using PluginDropIn::PluginDropIn;

    AudioParameterIntWithChangeBroadcoaster* numStages = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* amRate = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* amDepth = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* fmRate = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* fmDepth = nullptr;
    AudioParameterBoolWithChangeBroadcoaster* feedbackSync = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* feedbackDelayTime = nullptr;
    AudioParameterChoiceWithChangeBroadcoaster* feedbackDelayNote = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* feedbackAmount = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* crossFeedbackAmount = nullptr;
    AudioParameterFloatWithChangeBroadcoaster* highCut = nullptr;

    /** Set by the audio side while the feedback delay asked for is longer than the modulation
        can delay; the editor polls it without a lock. */
    std::atomic<bool> delayLimitReached{false};

protected:
    void createParameters() override;
};

} // namespace VantLib
