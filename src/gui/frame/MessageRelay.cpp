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
    listeners.addAndInvoke (errors->broadcaster, [this] { showErrors(); });
    listeners.addAndInvoke (notices->broadcaster, [this] { showNextNotice(); });
}

void MessageRelay::showErrors()
{
    if (errors == nullptr || messageBox == nullptr)
        return;

    for (const auto& text : errors->takeLines())
    {
        MessageBox::Message message;
        message.text = text;
        messageBox->showMessage (message);
    }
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
