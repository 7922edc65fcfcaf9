#pragma once

#include "core/DelayTimer.h"
#include "framework/MessageList.h"
#include "gui/frame/AdHocMessageBox.h"
#include "gui/frame/MessageBox.h"
#include "shared/ScopedChangeListener.h"

namespace VantLib
{

/** Carries the processor's texts into an open editor: the error list's lines become messages of
    the message box with the button "Continue", one at a time (the next is handed over when the
    user has answered the one before), and the notice list's lines go to the notice strip one at
    a time, the first for firstNoticeMs, each following one for nextNoticeMs, after which the
    strip fades out.

    Lines are taken out of the lists only when they come on screen, so lines that come while no
    editor is open, or that an editor closed before showing, wait in the lists for the next one.
    Message thread only.
*/
class MessageRelay : private DelayTimer
{
public:
    static constexpr int firstNoticeMs = 2500;
    static constexpr int nextNoticeMs = 2000;

    MessageRelay (MessageBox& messageBoxToUse, AdHocMessageBox& noticeStripToUse);
    ~MessageRelay() override;

    /** Follows the two lists from now on and shows at once what they hold. */
    void connect (MessageList& errorList, MessageList& noticeList);

    /** Hands the oldest waiting error line to the message box, unless one it handed over has yet
        to be answered. */
    void showErrors();

    /** Shows the next notice, or sends the strip away when none waits. */
    void showNextNotice();

    /** The end of a notice's time: the next one. */
    void delayEnded() override;

    bool isNoticeShowing() const { return isDelayRunning(); }

private:
    juce::Component::SafePointer<MessageBox> messageBox;
    juce::Component::SafePointer<AdHocMessageBox> noticeStrip;
    /** The message box has shown the line: it leaves the list. */
    void errorShown (MessageList* list, const juce::String& text);
    void errorAnswered();

    MessageList* errors = nullptr;
    MessageList* notices = nullptr;

    /** A line handed to the message box and not answered yet. */
    bool errorInBox = false;

    ScopedChangeListener listeners{"MessageRelay"};

    JUCE_DECLARE_WEAK_REFERENCEABLE (MessageRelay)
    JUCE_DECLARE_NON_COPYABLE (MessageRelay)
};

} // namespace VantLib
