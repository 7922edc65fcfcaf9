#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/widgets/AudioProcessorParameterLink.h"
#include "gui/widgets/Fader.h"
#include "gui/widgets/HeldParameterEdit.h"
#include "gui/widgets/PluginParameterAssociated.h"
#include "gui/widgets/SkewFunction.h"

#include <memory>

namespace VantLib
{

/** A fader bound to one host parameter of the processor, in the look its options name, with the
    parameter's name beside it on request.

    The user's changes reach the host inside change gestures (a drag from mouse-down to mouse-up,
    other changes grouped as the fader groups them, or held through the processor). Changes from
    elsewhere arrive through the parameter's change broadcast; while the fader refuses them (the
    user handles it), a 100 ms timer retries until it takes the latest value.

    An index outside the processor's parameters gives an empty component that paints nothing.
    Destroying it ends a gesture it holds open. Message thread only; the processor must outlive
    it.
*/
class AudioProcessorParameterFader : public juce::Component,
                                     public Fader::Listener,
                                     public juce::ChangeListener,
                                     public PluginParameterAssociated,
                                     public juce::Timer
{
public:
    /** The tick texts are tokens the parameter reads (see AudioProcessorParameterFaderScale); a
        null skew is the identity. */
    AudioProcessorParameterFader (VantAudioProcessor& processor, int parameterIndex,
                                  const juce::String& majorTicks, const juce::String& minorTicks,
                                  Fader::Options options, std::unique_ptr<SkewFunction> skew);
    ~AudioProcessorParameterFader() override;

    Fader* getFader() const noexcept { return fader.get(); }
    juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }

    /** Couples the parameter to a partner; the link must outlive this fader (null for none). */
    void setLink (AudioProcessorParameterLink* linkToUse) noexcept { link = linkToUse; }

    void faderValueChanged (Fader*) override;
    void faderDragStarted (Fader*) override;
    void faderDragEnded (Fader*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int retryMs = 100;

private:
    static std::unique_ptr<Fader> createFader (Fader::Options options, std::unique_ptr<FaderScale> scale);

    /** Where the name goes (empty without a name) and where the fader goes. */
    juce::Rectangle<int> getNameArea() const;

    bool showParameterValue();

    juce::AudioProcessorParameter* parameter = nullptr;
    std::unique_ptr<Fader> fader;
    VantAudioProcessor* processor;
    bool gestureActive = false;
    AudioProcessorParameterLink* link = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorParameterFader)
};

} // namespace VantLib
