#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/widgets/ParameterPanel.h"
#include "parameters/RandomModulationPluginDropIn.h"
#include "shared/ScopedChangeListener.h"

/** The rows of the random modulation's parameters. "Time" or, with "Sync" on, "Note" shows; the
    "Note" row says "max. reached" while the audio side reports the delay asked for as too long
    (polled once a second). "Stages" goes up to 4 here. The drop-in and the processor that owns
    its parameters must outlive the panel. */
class RandomModulationDropInPanel : public VantLib::ParameterPanel, public juce::Timer
{
public:
    RandomModulationDropInPanel (VantLib::RandomModulationPluginDropIn& dropInToShow,
                                 VantLib::VantAudioProcessor& processorToUse);
    ~RandomModulationDropInPanel() override;

    /** The delay-limit poll. */
    void timerCallback() override;

    static constexpr int maximumStages = 4;
    static constexpr double fmSkew = 0.4;
    static constexpr int pollIntervalMs = 1000;
    static constexpr const char* delayLimitText = "max. reached";

private:
    void applySync();

    VantLib::ScopedChangeListener listener{"RandomModulationDropInPanel"};
    VantLib::RandomModulationPluginDropIn& dropIn;
    bool delayLimitShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomModulationDropInPanel)
};
