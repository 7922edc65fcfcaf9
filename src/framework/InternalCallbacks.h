#pragma once

#include "framework/VantAudioProcessor.h"

namespace VantLib
{

/** Listens to the processor itself: any parameter change marks the active preset modified,
    except the announcements of the parameter refresh after a state load. */
class VantAudioProcessor::InternalCallbacks : public juce::AudioProcessorListener
{
public:
    explicit InternalCallbacks (VantAudioProcessor& owner);
    ~InternalCallbacks() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    VantAudioProcessor* processor;
};

} // namespace VantLib
