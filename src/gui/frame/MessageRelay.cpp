#include "gui/frame/MessageRelay.h"

namespace VantLib
{

MessageRelay::MessageRelay (MessageBox& messageBoxToUse, AdHocMessageBox& noticeStripToUse)
    : messageBox (&messageBoxToUse)
    , noticeStrip (&noticeStripToUse)
{
}

MessageRelay::~MessageRelay()
{
    listeners.removeAllBroadcasters();
    stopDelay();
}

void MessageRelay::connect (MessageList& errorList, MessageList& noticeList)
{
    listeners.removeAllBroadcasters();
    errors = &errorList;
    notices = &noticeList;
    errorInBox = false;
    listeners.addAndInvoke (errors->broadcaster, [this] { showErrors(); });
    listeners.addAndInvoke (notices->broadcaster, [this] { showNextNotice(); });
}

void MessageRelay::showErrors()
{
    if (errors == nullptr || messageBox == nullptr || errorInBox)
        return;

    const auto waiting = errors->getLines();

    if (waiting.isEmpty())
        return;

    // The box may queue it behind other messages, and the editor may close before it comes up:
    // it stays in the list until then.
    const juce::WeakReference<MessageRelay> relay (this);
    MessageBox::Message message;
    message.text = waiting[0];
    message.onShown = [relay, list = errors, text = waiting[0]]
    {
        if (relay != nullptr)
            relay->errorShown (list, text);
    };
    message.onButton1 = [relay]
    {
        if (relay != nullptr)
            relay->errorAnswered();
    };

    errorInBox = true;
    messageBox->showMessage (message);
}

void MessageRelay::errorShown (MessageList* list, const juce::String& text)
{
    // Only the line handed over, and only from the list it came from.
    if (list == errors && errors != nullptr && errors->getLines()[0] == text)
        errors->takeLines (1);
}

void MessageRelay::errorAnswered()
{
    errorInBox = false;
    showErrors();
}

void MessageRelay::showNextNotice()
{
    if (notices == nullptr || noticeStrip == nullptr)
        return;

    const auto taken = notices->takeLines (1);

    if (taken.isEmpty())
    {
        noticeStrip->fadeOut();
        return;
    }

    const bool wasVisible = noticeStrip->isVisible();
    noticeStrip->showNotice (taken[0]);

    // One follow-up at a time: a notice that came early restarts it, so every notice shown gets
    // its full time.
    startDelay (wasVisible ? nextNoticeMs : firstNoticeMs);
}

void MessageRelay::delayEnded()
{
    stopDelay();
    showNextNotice();
}

} // namespace VantLib
