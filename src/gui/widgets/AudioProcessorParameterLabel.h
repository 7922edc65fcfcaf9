#pragma once

#include "framework/VantAudioProcessor.h"
#include "gui/widgets/AudioProcessorParameterLink.h"
#include "gui/widgets/HeldParameterEdit.h"
#include "gui/widgets/PluginParameterAssociated.h"
#include "gui/widgets/QuantizedAudioProcessorParameter.h"
#include "shared/ScopedChangeListener.h"
#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace VantLib
{

/** Shows the current text of one host parameter.

    In label form a click opens a text editor: the typed text (a decimal comma is accepted when
    the text has no dot) sets the parameter inside a held change gesture, and the label then
    shows the parameter's own text for what it took. Alt-click resets the parameter to its
    default in one gesture. In button form a click switches a two-step parameter or offers the
    choices of a stepped one in a menu.

    Without a parameter (an index out of range) it shows nothing and ignores clicks and text.
    Message thread only; the processor must outlive it.
*/
class AudioProcessorParameterLabel : public juce::Component,
                                     public juce::ChangeListener,
                                     public PluginParameterAssociated,
                                     public juce::Button::Listener
{
public:
    AudioProcessorParameterLabel (VantAudioProcessor& processor, int parameterIndex, bool buttonForm);
    ~AudioProcessorParameterLabel() override;

    /** Takes the text colour from another skin colour id and applies it. */
    void setTextColourId (const juce::Identifier& colourId);

    /** Couples the parameter to a partner; the link must outlive this label (null for none). */
    void setLink (AudioProcessorParameterLink* linkToUse) noexcept { link = linkToUse; }

    juce::Label* getLabel() const noexcept { return label.get(); }
    juce::TextButton* getButton() const noexcept { return button.get(); }
    juce::String getText() const;

    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    static constexpr int maximumTextLength = 5;

private:
    void refresh();
    void applyColours();
    void textEntered();
    void resetToDefault();
    void showChoiceMenu();
    void choose (int menuResult);
    void setHeld (float value);

    ScopedChangeListener skinListener;
    juce::AudioProcessorParameter* parameter = nullptr;
    QuantizedAudioProcessorParameter* quantizedParameter = nullptr;
    std::optional<SkinColourReference> textColour;
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::TextButton> button;
    bool isButtonForm;
    VantAudioProcessor* processor;
    juce::SharedResourcePointer<SkinDb::SkinStoreInternal> skinStore;
    AudioProcessorParameterLink* link = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorParameterLabel)
};

} // namespace VantLib
