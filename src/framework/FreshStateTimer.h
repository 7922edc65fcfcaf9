#pragma once

#include "framework/VantAudioProcessor.h"

namespace VantLib
{

/** Ends the processor's fresh state: a new instance (or a loaded state saved while fresh)
    counts as fresh until this fires. */
class VantAudioProcessor::FreshStateTimer : public juce::Timer
{
public:
    static constexpr int freshStateMs = 4000;

    explicit FreshStateTimer (VantAudioProcessor& owner);
    ~FreshStateTimer() override;

    void timerCallback() override;

private:
    VantAudioProcessor* processor;
};

} // namespace VantLib
