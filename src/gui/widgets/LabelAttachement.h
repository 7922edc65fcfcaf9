#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace VantLib
{

/** Binds a label to a host parameter: the label shows the parameter's value text, and text
    typed into it sets the parameter as one complete change gesture. Text the parameter cannot
    read sets whatever the parameter makes of it; either way the label then shows the
    parameter's own text again. Message thread only; the label and the parameter must outlive
    the attachment.
*/
class LabelAttachement : private juce::Label::Listener
{
public:
    LabelAttachement (juce::RangedAudioParameter& parameter, juce::Label& label,
                      juce::UndoManager* undoManager = nullptr);
    ~LabelAttachement() override;

private:
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override {}

    void showParameterText();

    juce::Label& label;
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (LabelAttachement)
};

} // namespace VantLib
