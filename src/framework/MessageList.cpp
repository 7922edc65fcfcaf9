#include "framework/MessageList.h"

#include "shared/MessageThread.h"

namespace VantLib
{
namespace
{
constexpr int deliveryIntervalMs = 50;
}

MessageList::MessageList (juce::CriticalSection& lockToUse)
    : lock (lockToUse)
{
    startTimer (deliveryIntervalMs);
}

MessageList::~MessageList()
{
    stopTimer();
}

void MessageList::add (const juce::String& text)
{
    if (text.isEmpty())
        return;

    if (isThisTheMessageThread())
    {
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

    if (isThisTheMessageThread())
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
    if (isThisTheMessageThread())
        deliverPending();

    const juce::ScopedLock sl (lock);
    return lines;
}

void MessageList::clear()
{
    const juce::ScopedLock sl (lock);
    lines.clear();
}

void MessageList::timerCallback()
{
    deliverPending();
}

void MessageList::deliverPending()
{
    juce::String text;

    while (pending.pop (text))
        append (text);
}

void MessageList::append (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    lines.add (text);

    if (lines.size() > maxLines)
        lines.removeRange (0, lines.size() - maxLines);

    broadcaster.sendChangeMessage();
}

} // namespace VantLib
