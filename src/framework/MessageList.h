#pragma once

#include "core/TextHandOver.h"

#include <juce_events/juce_events.h>

namespace VantLib
{

/** Lines of text for the user (notices or errors), shown by the editor.

    Lines may come from any thread, the audio thread included: away from the message thread a
    line is handed over without locking or allocating, and joins the list on the message thread
    once the owner has called deliverSoon (the processor's control thread does on every poll) or
    the message thread reads the lines. Duplicates are kept, empty texts ignored, and only the
    newest maxLines stay. The broadcaster tells its listeners, asynchronously, that lines were
    added.
*/
class MessageList : private juce::AsyncUpdater
{
public:
    static constexpr int maxLines = 256;

    /** The lock guards the lines; the processor's two lists share one. */
    explicit MessageList (juce::CriticalSection& lockToUse);
    ~MessageList() override;

    void add (const juce::String& text);

    /** For constant texts on the audio thread, where building a juce::String would allocate. */
    void add (const char* utf8Text);

    /** The lines, after taking in those handed over (when called on the message thread). */
    juce::StringArray getLines();

    /** Hands out the oldest lines, at most maxCount of them (all when negative), and removes them
        from the list in the same step, after taking in those handed over (when called on the
        message thread). */
    juce::StringArray takeLines (int maxCount = -1);

    /** When lines wait in the hand-over, has the message thread take them in. Not on the audio
        thread (it posts a message). */
    void deliverSoon();

    void clear();

    juce::ChangeBroadcaster broadcaster;

private:
    void handleAsyncUpdate() override;
    void deliverPending();
    void append (const juce::String& text);

    juce::CriticalSection& lock;
    juce::StringArray lines;
    TextHandOver pending;

    JUCE_DECLARE_NON_COPYABLE (MessageList)
};

} // namespace VantLib
