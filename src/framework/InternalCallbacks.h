#pragma once

#include "framework/VantAudioProcessor.h"

#include <atomic>

namespace VantLib
{

/** Listens to the processor itself: any parameter change marks the active preset modified,
    except the announcements of the parameter refresh after a state load. A change while a change
    gesture is open is the user's (the editor's controls and the held gestures open one around
    every edit); a load's own announcements come without one. */
class VantAudioProcessor::InternalCallbacks : public juce::AudioProcessorListener
{
public:
    explicit InternalCallbacks (VantAudioProcessor& owner);
    ~InternalCallbacks() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override;

private:
    VantAudioProcessor* processor;

    /** Gestures begun and not yet ended, over all parameters. */
    std::atomic<int> openGestures{0};
};

} // namespace VantLib
