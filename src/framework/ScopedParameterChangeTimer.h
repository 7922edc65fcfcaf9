#pragma once

#include "framework/VantAudioProcessor.h"

namespace VantLib
{

/** Ends held change gestures: each tick consumes the oldest pending entry, and a parameter's
    gesture ends when its last entry is gone. */
class VantAudioProcessor::ScopedParameterChangeTimer : public juce::Timer
{
public:
    static constexpr int tickMs = 100;

    explicit ScopedParameterChangeTimer (VantAudioProcessor& owner);
    ~ScopedParameterChangeTimer() override;

    void timerCallback() override;

private:
    VantAudioProcessor* processor;
};

} // namespace VantLib
