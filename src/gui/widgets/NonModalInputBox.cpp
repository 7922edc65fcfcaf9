/*
 * Puts one reusable text editor into a new dialog on each show() and turns Return and Escape into
 * clicks on that dialog's buttons. The editor and its frame belong to the box and outlive each
 * dialog, so the text can still be read after the answer.
 */
#include "gui/widgets/NonModalInputBox.h"

namespace VantLib
{
namespace
{
ComponentContainer::Settings inputFrame()
{
    ComponentContainer::Settings frame;
    // Inset and margin count on both sides: 300 - 2 x (10 + 20) = 240 wide, and 105 - 60 - 20 for
    // the title = 25 high.
    frame.contentInset = juce::BorderSize<int> (10);
    frame.backgroundMargin = juce::BorderSize<int> (20);
    frame.backgroundStyle = ComponentContainer::tab;
    frame.highlightFadeLength = 20.0f;
    frame.title = "New Value:";
    frame.titleHeight = 20.0f;
    frame.titleJustification = juce::Justification::centred;
    frame.backgroundColourId = "test";
    return frame;
}
} // namespace

NonModalInputBox::NonModalInputBox()
    : inputContainer (std::make_unique<juce::TextEditor>(), inputFrame())
{
    // 240 x 25 for the editor inside the margins, the insets and the title.
    inputContainer.setSize (300, 105);
    getEditor().addListener (this);
}

NonModalInputBox::~NonModalInputBox()
{
    stopTimer();
    getEditor().removeListener (this);
    dialogContainer.close();
}

void NonModalInputBox::show (const juce::String& title, const juce::String& initialText,
                             juce::Component* parent, juce::Component* commandTarget, int doneValue,
                             int cancelValue)
{
    auto& editor = getEditor();
    editor.clear();
    editor.setText (initialText, true);
    editor.selectAll();

    // The false keeps inputContainer out of the dialog's ownership, so replacing a dialog does not
    // delete the editor. Cancel comes first and Done second, an order the key handlers below rely
    // on.
    dialogContainer.showDialog (&inputContainer, false, commandTarget, {true, "Cancel", cancelValue, 80},
                                {true, "Done", doneValue, 80}, juce::Colour (0xffd3d3d3), title, parent,
                                true);

    // A component can take the keyboard focus only while it is showing, so this has to follow
    // showDialog().
    editor.grabKeyboardFocus();
    startTimer (reselectMilliseconds);
}

void NonModalInputBox::timerCallback()
{
    // Stopping the timer makes this a single reselection for each show().
    stopTimer();
    getEditor().selectAll();
}

NonModalDialogContainer<juce::Component>::Dialog* NonModalInputBox::getShownDialog (juce::TextEditor& editor)
{
    auto* dialog = dialogContainer.getDialog();

    // A hidden dialog has answered already: keys must not answer twice.
    if (dialog == nullptr || ! dialog->isVisible() || &editor != &getEditor())
        return nullptr;

    return dialog;
}

void NonModalInputBox::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (auto* dialog = getShownDialog (editor))
        dialog->buttonClicked (&dialog->getSecondButton());
}

void NonModalInputBox::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (auto* dialog = getShownDialog (editor))
        dialog->buttonClicked (&dialog->getFirstButton());
}

} // namespace VantLib
