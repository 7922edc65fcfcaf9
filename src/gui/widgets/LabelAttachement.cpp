/*
 * Keeps a label and a parameter in step in both directions: parameter changes reach the label
 * through the attachment's callback, and edited text goes back through the same attachment.
 */
#include "gui/widgets/LabelAttachement.h"

namespace VantLib
{

LabelAttachement::LabelAttachement (juce::RangedAudioParameter& parameterToUse, juce::Label& labelToUse,
                                    juce::UndoManager* undoManager)
    : label (labelToUse)
    , parameter (parameterToUse)
    , attachment (
          parameterToUse, [this] (float) { showParameterText(); }, undoManager)
{
    attachment.sendInitialUpdate();
    label.addListener (this);
}

LabelAttachement::~LabelAttachement()
{
    label.removeListener (this);
}

void LabelAttachement::labelTextChanged (juce::Label*)
{
    // getValueForText() gives a normalised value, but the attachment expects one in the
    // parameter's own range.
    attachment.setValueAsCompleteGesture (
        parameter.convertFrom0to1 (parameter.getValueForText (label.getText())));

    // An unchanged value sends no update, which would leave the typed text standing.
    showParameterText();
}

void LabelAttachement::showParameterText()
{
    // A notification here would re-enter labelTextChanged() and set the parameter again.
    label.setText (parameter.getText (parameter.getValue(), 0), juce::dontSendNotification);
}

} // namespace VantLib
