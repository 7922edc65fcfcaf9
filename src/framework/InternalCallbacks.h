#pragma once

#include "framework/VantAudioProcessor.h"

#include <atomic>
#include <memory>

namespace VantLib
{

/** Listens to the processor itself: any parameter change marks the active preset modified,
    except the announcements of the parameter refresh after a state load. A change while a change
    gesture is open is the user's (the editor's controls and the held gestures open one around
    every edit); a load's own announcements come without one.

    A host's change comes without a gesture too (a VST 2 host never sends one). While a preset
    settles it is the user's when it moves a value away from the loaded one: a host sending the
    loaded values back, or the plug-in announcing them again, changes nothing. The loaded values
    are remembered when a load ends, when a settling begins, when the preset-modified flag is set
    outright and when the refresh announces them; the listener compares without a lock or an
    allocation, since a host may set a parameter from its audio thread.
*/
class VantAudioProcessor::InternalCallbacks : public juce::AudioProcessorListener
{
public:
    explicit InternalCallbacks (VantAudioProcessor& owner);
    ~InternalCallbacks() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override;

    /** Takes every parameter's current value as the loaded one. Not on the audio thread; its
        lock is taken last and holds nothing but the parameters' getValue. */
    void rememberLoadedValues();

private:
    /** Whether the parameter's value is further from the loaded one than a host's round trip
        of it can take it, or no loaded value is known. */
    bool movesAwayFromLoadedValue (int parameterIndex) const noexcept;

    VantAudioProcessor* processor;

    /** Gestures begun and not yet ended, over all parameters. */
    std::atomic<int> openGestures{0};

    juce::CriticalSection loadedValuesLock;

    /** Made at the first call of rememberLoadedValues with a value per parameter, never replaced
        afterwards: the listener reads it once hasLoadedValues is set. */
    std::unique_ptr<std::atomic<float>[]> loadedValues;
    int numLoadedValues = 0;
    std::atomic<bool> hasLoadedValues{false};
};

} // namespace VantLib
