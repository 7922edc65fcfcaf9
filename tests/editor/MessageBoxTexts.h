#pragma once

// The texts the editor's message box shows, as the user reads them one after the other.

#include "editor/Tovi3AudioProcessorEditor.h"
#include "support/MessageLoop.h"

namespace tovi::test::reverbeditor
{

/** Connects the frame's message relay at once (its start-up check is stepped rather than waited
    for), so that every queued text reaches the message box. */
inline void connectMessageBox (Tovi3AudioProcessorEditor& editor)
{
    editor.getFrame().delayEnded();
}

/** The texts queued for the message box since the last call, in order: those shown by the box,
    then those not taken from the processor's list yet. */
inline juce::StringArray takeMessageBoxTexts (Tovi3AudioProcessorEditor& editor)
{
    drainPendingMessages();
    auto& box = *editor.getFrame().messageBox;
    juce::StringArray texts;

    while (! box.isIdle())
    {
        texts.add (box.getTextView().getText());
        box.showNextMessage();
    }

    texts.addArray (editor.getReverbProcessor().getErrors().takeLines());
    return texts;
}

} // namespace tovi::test::reverbeditor
