/*
 * Checks how the texts a processor collects reach the editor: errors in the message box, each
 * staying until it is answered, and other messages as notices in the strip. The tests add lines to
 * the processor's two lists, connect the relay before or after that, and then look at the widgets
 * and at what is left in the lists. Timers are mostly not waited for: settle(), endFades() and
 * direct calls of delayEnded() take their place. The processor is declared before the overlays, so
 * it outlives the relay connected to its lists.
 */
#include "OverlayTestSupport.h"

#include "gui/WidgetTestSupport.h"

#include <thread>

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;

namespace
{
// Connecting takes the first waiting line of each list at once, without the message loop, so a
// test that needs an empty start connects before it adds lines.
void connect (Overlays& overlays, TestProcessor& processor)
{
    overlays.relay.connect (processor.getErrors(), processor.getMessages());
}

/** The strip shows the text, fading in or at full opacity. */
void expectNotice (Overlays& overlays, const juce::String& text)
{
    EXPECT_TRUE (overlays.noticeStrip.isVisible());
    EXPECT_EQ (overlays.noticeStrip.getText(), text);
    EXPECT_TRUE (overlays.relay.isNoticeShowing());
}

// Jumps running fades to their end: passing true gives a strip that was fading in its full opacity
// instead of leaving it where it stood.
void endFades (Overlays& overlays)
{
    overlays.noticeStrip.getAnimator().cancelAllAnimations (true);
}
} // namespace

TEST (MessageRelay, textsPostedBeforeConnectingShowRightAfterIt)
{
    TestProcessor processor;
    processor.addErrorMessage ("Could not open file: /missing.tovi3");
    processor.addErrorMessage ("Necessary GL extensions could not be loaded");
    processor.addMessage ("The channel configuration has changed.");
    processor.addMessage ("Plugin latency has changed.");

    Overlays overlays;
    DesktopHost host (overlays);
    connect (overlays, processor);

    settle (overlays.switcher);
    EXPECT_EQ (overlays.switcher.getCurrentComponent(), &overlays.messageBox);
    EXPECT_EQ (overlays.messageBox.getTextView().getText(), "Could not open file: /missing.tovi3");
    EXPECT_EQ (overlays.messageBox.getButton1().getButtonText(), "Continue");
    EXPECT_FALSE (overlays.messageBox.getButton2().isVisible());
    EXPECT_EQ (overlays.messageBox.getNumQueuedMessages(), 0) << "one at a time";
    EXPECT_EQ (processor.getErrors().getLines(),
               juce::StringArray ("Necessary GL extensions could not be loaded"))
        << "only the line shown is taken";

    expectNotice (overlays, "The channel configuration has changed.");
    EXPECT_EQ (processor.getMessages().getLines(), juce::StringArray ("Plugin latency has changed."))
        << "one notice taken at a time";

    host.click (overlays.centreOf (overlays.messageBox.getButton1()));
    // The click answers the first error, but the next one appears only after the box's pause. This
    // call ends the pause by hand, and settle() ends the slide that follows.
    overlays.messageBox.delayEnded();
    settle (overlays.switcher);
    EXPECT_EQ (overlays.messageBox.getTextView().getText(), "Necessary GL extensions could not be loaded");
}

TEST (MessageRelay, twoNoticesShowOneAfterTheOtherThenTheStripFadesOut)
{
    TestProcessor processor;
    Overlays overlays;
    DesktopHost host (overlays);
    connect (overlays, processor);
    EXPECT_FALSE (overlays.noticeStrip.isVisible());
    EXPECT_FALSE (overlays.relay.isNoticeShowing()) << "nothing to show, nothing pending";

    // Posted together, they make one change message, delivered here as the message loop would.
    processor.addMessage ("first");
    processor.addMessage ("second");
    processor.getMessages().broadcaster.dispatchPendingMessages();

    expectNotice (overlays, "first");
    // No timer has run since the fade began, so the alpha is still exactly 0. expectNotice()
    // leaves alpha to its callers.
    EXPECT_EQ (overlays.noticeStrip.getAlpha(), 0.0f) << "fading in from transparent";
    EXPECT_TRUE (overlays.noticeStrip.getAnimator().isAnimating (&overlays.noticeStrip));
    // The last child is drawn in front, so the strip must be at the end to lie above the message
    // box.
    EXPECT_EQ (overlays.getIndexOfChildComponent (&overlays.noticeStrip),
               overlays.getNumChildComponents() - 1);

    // Ending the fade first takes the alpha to 1, so a fade started anew for the second notice
    // would show as a drop back to 0.
    endFades (overlays);
    overlays.relay.delayEnded();
    expectNotice (overlays, "second");
    EXPECT_EQ (overlays.noticeStrip.getAlpha(), 1.0f) << "already showing: no new fade";
    EXPECT_FALSE (overlays.noticeStrip.getAnimator().isAnimating (&overlays.noticeStrip));

    overlays.relay.delayEnded();
    EXPECT_FALSE (overlays.noticeStrip.isVisible()) << "hidden, its picture fading out";
    EXPECT_TRUE (overlays.noticeStrip.getAnimator().isAnimating());
    EXPECT_FALSE (overlays.relay.isNoticeShowing());
    EXPECT_TRUE (processor.getMessages().getLines().isEmpty());
    endFades (overlays);
}

TEST (MessageRelay, aClickOnTheStripSendsItAwayAndAQueuedNoticeStillComes)
{
    TestProcessor processor;
    processor.addMessage ("first");
    processor.addMessage ("second");
    Overlays overlays;
    DesktopHost host (overlays);
    connect (overlays, processor);
    endFades (overlays);

    host.click (overlays.noticeStrip.getBounds().getCentre().toFloat());
    EXPECT_FALSE (overlays.noticeStrip.isVisible());
    EXPECT_TRUE (overlays.noticeStrip.getAnimator().isAnimating()) << "its picture fades out";
    // This tells of the relay's work, not of the strip's visibility: the strip is hidden, but
    // "second" still waits for the pause to end.
    EXPECT_TRUE (overlays.relay.isNoticeShowing()) << "the follow-up still comes";

    endFades (overlays);
    overlays.relay.delayEnded();
    expectNotice (overlays, "second");
    EXPECT_EQ (overlays.noticeStrip.getAlpha(), 0.0f) << "hidden before: it fades in again";
}

TEST (MessageRelay, theStripShowsItsNoticeInBlackOnTranslucentWhiteWithABlackFrame)
{
    TestProcessor processor;
    processor.addMessage ("The channel configuration has changed.");
    Overlays overlays;
    DesktopHost host (overlays);
    connect (overlays, processor);
    endFades (overlays);

    // Centred across the width, (1020 - 500) / 2 = 260, and ending 50 pixels above the bottom
    // edge, 768 - 50 - 50 = 668. The pixel positions below rely on this size, so the test stops
    // here if it differs.
    ASSERT_EQ (overlays.noticeStrip.getBounds(), juce::Rectangle<int> (260, 668, 500, 50));
    const auto picture = takeSnapshot (overlays.noticeStrip, "notice");

    // Alpha 0xe6 is 230 of 255, about nine tenths. The point lies inside the frame and well to the
    // left of the centred text.
    EXPECT_TRUE (coloursNear (picture.getPixelAt (5, 25), juce::Colour (0xe6ffffff), 2));
    EXPECT_EQ (picture.getPixelAt (0, 25), juce::Colours::black);
    EXPECT_EQ (picture.getPixelAt (250, 49), juce::Colours::black);

    // One line of text, centred both ways.
    const auto text = findPixels (picture, {1, 1, 498, 48}, isDarkerThan (0.3f));
    // The searched area leaves out the one-pixel frame, whose black would otherwise count as text.
    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getCentreX(), 250, 3);
    EXPECT_NEAR (text.getCentreY(), 25, 3);
    EXPECT_GT (text.getWidth(), 150);
}

TEST (MessageRelay, textsFromAnotherThreadArriveOnTheMessageThread)
{
    TestProcessor processor;
    Overlays overlays;
    DesktopHost host (overlays);
    connect (overlays, processor);

    std::thread audio (
        [&]
        {
            processor.addErrorMessage ("Engine Error 2017110201");
            processor.addMessage ("The channel configuration has changed.");
        });
    // Both lines are in their lists before any message is pumped, so the texts must arrive through
    // the loop below.
    audio.join();

    ASSERT_TRUE (pumpMessagesUntil (
        [&]
        {
            return overlays.messageBox.getTextView().getText().isNotEmpty() &&
                   overlays.noticeStrip.getText().isNotEmpty();
        },
        20000));
    EXPECT_EQ (overlays.messageBox.getTextView().getText(), "Engine Error 2017110201");
    EXPECT_EQ (overlays.noticeStrip.getText(), "The channel configuration has changed.");
}

TEST (MessageRelay, noticesForAClosedEditorWaitInTheList)
{
    TestProcessor processor;

    {
        Overlays overlays;
        connect (overlays, processor);
    }

    processor.addMessage ("The channel configuration has changed.");
    processor.addErrorMessage ("Could not open file: /missing.tovi3");
    // Pending change messages are delivered here, so a line still in its list afterwards was
    // really left alone and is not just waiting for the loop.
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_EQ (processor.getMessages().getLines(),
               juce::StringArray ("The channel configuration has changed."));
    EXPECT_EQ (processor.getErrors().getLines(), juce::StringArray ("Could not open file: /missing.tovi3"));

    Overlays next;
    connect (next, processor);
    EXPECT_EQ (next.noticeStrip.getText(), "The channel configuration has changed.");
    EXPECT_EQ (next.messageBox.getTextView().getText(), "Could not open file: /missing.tovi3");
}

TEST (MessageRelay, errorLinesAnEditorClosedBeforeShowingThemShowInTheNextEditor)
{
    // Closed with the first line on screen, or with it answered and the next in the box's queue.
    for (const bool answered : {false, true})
    {
        SCOPED_TRACE (answered ? "answered" : "on screen");
        TestProcessor processor;

        for (const auto* text : {"first", "second", "third"})
            processor.addErrorMessage (text);

        {
            Overlays overlays;
            DesktopHost host (overlays);
            connect (overlays, processor);
            settle (overlays.switcher);
            ASSERT_EQ (overlays.messageBox.getTextView().getText(), "first");

            if (answered)
            {
                host.click (overlays.centreOf (overlays.messageBox.getButton1()));
                EXPECT_EQ (overlays.messageBox.getNumQueuedMessages(), 1) << "shown after the box's pause";
            }
        }

        // Both ways of closing must leave the same two lines in the same order. On screen, "first"
        // has been shown and must not come back. Answered, "second" was in the box's queue but
        // never shown, so it has to stand in the list, ahead of "third".
        EXPECT_EQ (processor.getErrors().getLines(), juce::StringArray ("second", "third"));

        Overlays next;
        DesktopHost host (next);
        connect (next, processor);
        settle (next.switcher);
        EXPECT_EQ (next.messageBox.getTextView().getText(), "second");
        EXPECT_EQ (processor.getErrors().getLines(), juce::StringArray ("third"));

        host.click (next.centreOf (next.messageBox.getButton1()));
        next.messageBox.delayEnded();
        settle (next.switcher);
        EXPECT_EQ (next.messageBox.getTextView().getText(), "third");
        EXPECT_TRUE (processor.getErrors().getLines().isEmpty());
    }
}
