/*
 * Checks how text reaches a processor's message and error lists from the message thread and from
 * other threads. Lines from other threads pass through a TextHandOver of fixed slots, and reading
 * the list shows them in order with lines added directly. Listeners hear of a change only once the
 * message loop runs, so those tests pump it until a counter moves. The hand-over is also tested
 * alone for overlong text and a full queue.
 */
#include "core/TextHandOver.h"
#include "framework/MessageList.h"
#include "support/ChangeCounter.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using tovi::test::TestProcessor;

using tovi::test::ChangeCounter;

TEST (ProcessorMessages, emptyTextIsIgnoredAndDuplicatesAreKept)
{
    TestProcessor processor;

    processor.addMessage ("The channel configuration has changed.");
    processor.addMessage (juce::String());
    processor.addMessage ("");
    processor.addMessage ("The channel configuration has changed.");

    EXPECT_EQ (processor.getMessages().getLines(),
               juce::StringArray ("The channel configuration has changed.",
                                  "The channel configuration has changed."));
}

TEST (ProcessorMessages, listenersAreToldAsynchronously)
{
    TestProcessor processor;
    ChangeCounter listener (processor.getMessages().broadcaster);

    processor.addMessage ("one");
    // No message loop has run since the line was added, so a count above 0 here would mean that
    // the listener was called synchronously.
    EXPECT_EQ (listener.count, 0);

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return listener.count > 0; }, 2000));
}

TEST (ProcessorMessages, errorsGoToTheirOwnList)
{
    TestProcessor processor;
    ChangeCounter errorListener (processor.getErrors().broadcaster);

    processor.addErrorMessage ("Could not open file: /missing.tovi3");

    EXPECT_TRUE (processor.getMessages().getLines().isEmpty());
    EXPECT_EQ (processor.getErrors().getLines(), juce::StringArray ("Could not open file: /missing.tovi3"));
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return errorListener.count > 0; }, 2000));
}

TEST (ProcessorMessages, listKeepsTheNewest256Lines)
{
    TestProcessor processor;

    for (int i = 0; i < 300; ++i)
        processor.addMessage ("line " + juce::String (i));

    const auto lines = processor.getMessages().getLines();
    ASSERT_EQ (lines.size(), 256);
    EXPECT_EQ (lines[0], "line 44");
    EXPECT_EQ (lines[255], "line 299");
}

TEST (ProcessorMessages, audioThreadAddsWithoutLockingOrAllocatingAndTheLinesArriveInOrder)
{
    TestProcessor processor;
    ChangeCounter listener (processor.getMessages().broadcaster);
    // Built here, before the thread starts, because creating a juce::String allocates and the
    // guard would count that against the audio thread.
    const juce::String latency =
        juce::String::fromUTF8 ("Plugin latency has changed to 1.33ms \xe2\x89\x88 64 samples");
    std::string realtimeFailure;

    std::thread audio (
        [&]
        {
            tovi::test::RealtimeGuard guard;
            processor.addMessage ("The channel configuration has changed.");
            processor.addMessage (latency);
            processor.addMessage ("");

            // Describing the failure builds a std::string, which may allocate, so the guard is
            // paused before its result is collected.
            const tovi::test::RealtimeGuard::ScopedPause pause;
            realtimeFailure = guard.isClean() ? std::string() : guard.describe();
        });
    // The join must come before realtimeFailure is read, as the thread writes it without a lock.
    audio.join();

    EXPECT_TRUE (realtimeFailure.empty()) << realtimeFailure;
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return listener.count > 0; }, 2000));
    EXPECT_EQ (processor.getMessages().getLines(),
               juce::StringArray ("The channel configuration has changed.", latency));
}

TEST (ProcessorMessages, messageThreadLineFollowsLinesHandedOverBeforeIt)
{
    TestProcessor processor;

    // Joined before the second line is added, so the order is certain. The first line must appear
    // ahead of the direct one although no message loop runs in between.
    std::thread other ([&] { processor.addMessage ("first"); });
    other.join();
    processor.addMessage ("second");

    EXPECT_EQ (processor.getMessages().getLines(), juce::StringArray ("first", "second"));
}

TEST (ProcessorMessages, overlongTextIsCutAtAWholeCharacter)
{
    VantLib::TextHandOver handOver;
    juce::String longText;

    for (int i = 0; i < 400; ++i)
        longText << juce::String::fromUTF8 ("\xc3\xa9"); // two bytes each

    // Pushed once as a juce::String and once as raw UTF-8, since both forms have to be cut in the
    // same way.
    ASSERT_TRUE (handOver.push (longText));
    ASSERT_TRUE (handOver.push (longText.toRawUTF8()));

    for (int i = 0; i < 2; ++i)
    {
        juce::String received;
        ASSERT_TRUE (handOver.pop (received));
        EXPECT_TRUE (longText.startsWith (received));
        // One byte of the limit is not available for text, and a two-byte character is kept whole
        // or dropped. With a limit of 10, for example, 9 bytes would hold 4 characters and the odd
        // byte would stay unused.
        EXPECT_EQ (received.length(), (VantLib::TextHandOver::maxBytesPerText - 1) / 2);
    }

    juce::String nothing;
    EXPECT_FALSE (handOver.pop (nothing));
}

TEST (ProcessorMessages, fullHandOverDropsInsteadOfWaiting)
{
    VantLib::TextHandOver handOver;

    for (int i = 0; i < VantLib::TextHandOver::numSlots; ++i)
        ASSERT_TRUE (handOver.push ("x"));

    EXPECT_FALSE (handOver.push ("one too many"));

    juce::String text;
    // Taking one text out frees exactly the slot that the next push needs.
    ASSERT_TRUE (handOver.pop (text));
    EXPECT_TRUE (handOver.push ("fits again"));
}

TEST (ProcessorMessages, takeLinesHandsOutTheOldestAndRemovesThemInOneStep)
{
    struct Case
    {
        // A negative count takes every line, 0 takes none, and a count above the number of lines
        // takes what there is: 5 yields the three present.
        int maxCount;
        juce::StringArray taken, left;
    };

    const Case cases[] = {
        {-1, juce::StringArray ("first", "second", "third"), {}},
        {1, juce::StringArray ("first"), juce::StringArray ("second", "third")},
        {2, juce::StringArray ("first", "second"), juce::StringArray ("third")},
        {5, juce::StringArray ("first", "second", "third"), {}},
        {0, {}, juce::StringArray ("first", "second", "third")},
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, since taking lines removes them. The first line comes
        // from another thread, so takeLines has to include handed-over text as well.
        TestProcessor processor;
        std::thread other ([&] { processor.addMessage ("first"); });
        other.join();
        processor.addMessage ("second");
        processor.addMessage ("third");

        EXPECT_EQ (processor.getMessages().takeLines (c.maxCount), c.taken) << c.maxCount;
        EXPECT_EQ (processor.getMessages().getLines(), c.left) << c.maxCount;
    }
}
