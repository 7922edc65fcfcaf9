/*
 * Collects text lines from any thread for reading as a list. On the message thread a line is
 * appended directly; other threads push it to the pending queue, which is emptied into the list by
 * deliverPending on the message thread. The lock given by the owner guards the list.
 */
#include "framework/MessageList.h"

namespace VantLib
{
namespace
{
/** Whether the caller is the message thread, without the mutex that JUCE's own test shares
    among all threads: the audio thread asks too. The message thread is set at start-up and
    only read afterwards. */
bool isMessageThread() noexcept
{
    // Without a message manager the answer is false, so the text goes to the pending queue.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}
} // namespace
MessageList::MessageList (juce::CriticalSection& lockToUse)
    : lock (lockToUse)
{
}

MessageList::~MessageList()
{
    // An update still posted must not call back into a destroyed object.
    cancelPendingUpdate();
}

void MessageList::add (const juce::String& text)
{
    if (text.isEmpty())
        return;

    if (isMessageThread())
    {
        // Queued lines were added earlier, so they go into the list before this one.
        deliverPending();
        append (text);
    }
    else
    {
        pending.push (text);
    }
}

void MessageList::add (const char* utf8Text)
{
    if (utf8Text == nullptr || *utf8Text == 0)
        return;

    if (isMessageThread())
    {
        deliverPending();
        append (juce::String::fromUTF8 (utf8Text));
    }
    else
    {
        pending.push (utf8Text);
    }
}

juce::StringArray MessageList::getLines()
{
    if (isMessageThread())
        deliverPending();

    const juce::ScopedLock sl (lock);
    return lines;
}

juce::StringArray MessageList::takeLines (int maxCount)
{
    if (isMessageThread())
        deliverPending();

    const juce::ScopedLock sl (lock);
    // A negative maxCount takes everything. With five lines and a maxCount of 3, the three oldest
    // are returned and two stay.
    const int count = maxCount < 0 ? lines.size() : juce::jmin (maxCount, lines.size());
    juce::StringArray taken;

    for (int i = 0; i < count; ++i)
        taken.add (lines[i]);

    if (count == lines.size())
        lines.clear(); // gives the storage back as well
    else
        lines.removeRange (0, count);

    return taken;
}

void MessageList::clear()
{
    const juce::ScopedLock sl (lock);
    lines.clear();
}

void MessageList::deliverSoon()
{
    // Pushing a line posts no update by itself; this call does, and the queue is then emptied on
    // the message thread.
    if (pending.hasPending())
        triggerAsyncUpdate();
}

void MessageList::handleAsyncUpdate()
{
    deliverPending();
}

void MessageList::deliverPending()
{
    juce::String text;

    // Reached only from the message thread, so the queue has one reader and its lines keep their
    // order.
    while (pending.pop (text))
        append (text);
}

void MessageList::append (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    lines.add (text);

    // Drops the oldest lines, so the list never stays longer than maxLines.
    if (lines.size() > maxLines)
        lines.removeRange (0, lines.size() - maxLines);

    broadcaster.sendChangeMessage();
}

} // namespace VantLib
