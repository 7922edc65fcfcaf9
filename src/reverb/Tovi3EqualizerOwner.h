#pragma once

#include "equalizer/EqualizerCore.h"
#include "framework/VantAudioProcessor.h"

/** What the reverb's equaliser needs of the processor: its callback lock, its parameter list and
    whether it is prepared. */
class Tovi3EqualizerOwner final : public VantLib::Equalizer::Core::Owner
{
public:
    explicit Tovi3EqualizerOwner (VantLib::VantAudioProcessor& processorToServe) noexcept
        : processor (processorToServe)
    {
    }

    const juce::CriticalSection& getCallbackLock() const override { return processor.getCallbackLock(); }

    // The wet signal reaches the equaliser at the host's rate, whatever the oversampling.
    int getOversamplingFactor() const override { return 1; }

    juce::AudioProcessor* getAudioProcessor() override { return &processor; }
    bool isPrepared() const override { return processor.isPrepared(); }

private:
    VantLib::VantAudioProcessor& processor;
};
