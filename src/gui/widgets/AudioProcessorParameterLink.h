#pragma once

#include "framework/VantAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace VantLib
{

/** Couples two host parameters of one processor: after a control has moved one of them, the
    other follows by the same normalised amount (same direction) or by the same amount the other
    way (opposite direction), as a host-visible edit inside a held change gesture.

    The link remembers both values at its last update; only a parameter that changed since then
    counts as moved, so a change of both (or of neither) couples nothing. It broadcasts a change
    when its mode changes and after every preparation of the processor. Message thread only.
*/
class AudioProcessorParameterLink : public juce::ChangeBroadcaster,
                                    private juce::Value::Listener,
                                    private juce::ChangeListener
{
public:
    enum Mode
    {
        independent = 1,
        sameDirection = 2,
        oppositeDirection = 3
    };

    /** Both parameters must belong to the processor and outlive the link. */
    AudioProcessorParameterLink (VantAudioProcessor& processor, juce::AudioProcessorParameter* first,
                                 juce::AudioProcessorParameter* second);
    ~AudioProcessorParameterLink() override;

    /** Sets the mode (1 to 3); other values are ignored, and the current mode changes nothing. */
    void setLinkedValue (int newMode);
    int getLinkedValue() const;

    /** The mode as a value, for a control that chooses it. */
    juce::Value& getModeValue() noexcept { return mode; }

    /** Lets the other parameter follow the one a control has just set. */
    void applyValueToParameter();

    /** Takes both current values as the starting point, so that changes made meanwhile by
        automation are not taken for a move (a drag calls this when it starts). */
    void rememberCurrentValues();

private:
    void valueChanged (juce::Value&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Moves the follower to target (clamped to 0 ... 1) as a host-visible edit; when snapping,
        a target within a double's epsilon of the leader's value becomes exactly that value. */
    void moveFollower (juce::AudioProcessorParameter& follower, float target, float leaderValue, bool snaps);

    juce::Value mode{juce::var ((int) independent)};
    VantAudioProcessor& processor;
    float rememberedFirst = 0.0f;
    juce::AudioProcessorParameter* first;
    float rememberedSecond = 0.0f;
    juce::AudioProcessorParameter* second;

    JUCE_DECLARE_NON_COPYABLE (AudioProcessorParameterLink)
};

} // namespace VantLib
