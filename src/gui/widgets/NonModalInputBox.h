#pragma once

#include "gui/widgets/ComponentContainerTemplateOwned.h"
#include "gui/widgets/NonModalDialogContainer.h"

namespace VantLib
{

/** Asks for a line of text without a modal loop: a framed text editor in a small desktop window
    with a title and the buttons "Cancel" and "Done". The answer arrives later as a command message
    (the done or the cancel value) on the target component, which then reads the text from
    getEditor(). Return in the editor acts as "Done", Escape as "Cancel". Message thread only.
*/
class NonModalInputBox : private juce::TextEditor::Listener, private juce::Timer
{
public:
    static constexpr int reselectMilliseconds = 100;

    NonModalInputBox();
    ~NonModalInputBox() override;

    /** Shows the box over parent with the text selected; a box already open is replaced without
        reporting anything. */
    void show (const juce::String& title, const juce::String& initialText, juce::Component* parent,
               juce::Component* commandTarget, int doneValue, int cancelValue);

    /** The box's own properties; the equaliser editor keeps the parameter a typed value goes to
        under parameterNumberProperty. */
    juce::NamedValueSet& getProperties() noexcept { return inputContainer.getProperties(); }

    static inline const juce::Identifier parameterNumberProperty{"parameterNumber"};

    juce::TextEditor& getEditor() noexcept { return *inputContainer.getOwnedComponent(); }
    ComponentContainerTemplateOwned<juce::TextEditor>& getInputContainer() noexcept { return inputContainer; }
    NonModalDialogContainer<juce::Component>& getDialogContainer() noexcept { return dialogContainer; }

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void timerCallback() override;
    NonModalDialogContainer<juce::Component>::Dialog* getShownDialog (juce::TextEditor& editor);

    ComponentContainerTemplateOwned<juce::TextEditor> inputContainer;
    NonModalDialogContainer<juce::Component> dialogContainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NonModalInputBox)
};

} // namespace VantLib
