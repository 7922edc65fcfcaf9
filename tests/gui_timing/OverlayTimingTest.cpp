// The times the editor's overlays keep, measured on the clock from moments the test sets off
// itself. Everything else about them is tested in tests/gui/frame with their timers stepped.

#include "gui/WidgetTestSupport.h"
#include "gui/frame/OverlayTestSupport.h"
#include "gui_timing/Clock.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using VantLib::AdHocMessageBox;
using VantLib::MessageRelay;

namespace
{
// JUCE's component animations count whole milliseconds.
constexpr double animationToleranceMs = 2.0;

/** Two notices waiting in the processor's list, their change message already gone by. */
void postTwoNotices (TestProcessor& processor)
{
    processor.addMessage ("first");
    processor.addMessage ("second");
    // Were the change message still queued, it would arrive in the timed part of a test. A failed
    // ASSERT here returns from this helper alone, and the calling test goes on.
    ASSERT_TRUE (drainPendingMessages());
}
} // namespace

TEST (OverlayTiming, theMessageBoxComesBackWithTheNextMessageASecondAfterAClick)
{
    Overlays overlays;
    DesktopHost host (overlays);

    for (const auto* text : {"first", "second"})
    {
        VantLib::MessageBox::Message message;
        message.text = text;
        overlays.messageBox.showMessage (message);
    }

    settle (overlays.switcher);
    // Read before the click, so the time the click itself takes is counted in: a busy machine can
    // lengthen the result but not push it below the pause.
    const auto clicked = now();
    host.click (overlays.centreOf (overlays.messageBox.getButton1()));
    // If the box were still the current component here, the wait below would end at once on the
    // first message.
    ASSERT_NE (overlays.switcher.getCurrentComponent(), &overlays.messageBox);

    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return overlays.switcher.getCurrentComponent() == &overlays.messageBox; }, 20000));
    EXPECT_GE (now() - clicked, VantLib::MessageBox::pauseMs);
    EXPECT_EQ (overlays.messageBox.getTextView().getText(), "second");
}

TEST (OverlayTiming, theFirstNoticeShowsForTwoAndAHalfSeconds)
{
    TestProcessor processor;
    postTwoNotices (processor);
    Overlays overlays;
    DesktopHost host (overlays);

    // connect() puts up "first" before it returns, so the start has to be taken ahead of it.
    const auto start = now();
    overlays.relay.connect (processor.getErrors(), processor.getMessages());
    ASSERT_EQ (overlays.noticeStrip.getText(), "first");

    ASSERT_TRUE (pumpMessagesUntil ([&] { return overlays.noticeStrip.getText() == "second"; }, 20000));
    EXPECT_GE (now() - start, MessageRelay::firstNoticeMs);
}

TEST (OverlayTiming, aFollowingNoticeShowsForTwoSeconds)
{
    TestProcessor processor;
    postTwoNotices (processor);
    Overlays overlays;
    DesktopHost host (overlays);
    overlays.relay.connect (processor.getErrors(), processor.getMessages());
    // Passing true finishes the animations of the first notice at their end state, so none of them
    // runs on into the second one.
    overlays.noticeStrip.getAnimator().cancelAllAnimations (true);

    const auto start = now();
    // Ends the first notice by hand instead of waiting out its two and a half seconds. The clock
    // then covers the second notice alone, and as the list holds no third one, the strip
    // disappears after it.
    overlays.relay.delayEnded();
    ASSERT_EQ (overlays.noticeStrip.getText(), "second");

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! overlays.noticeStrip.isVisible(); }, 20000));
    EXPECT_GE (now() - start, MessageRelay::nextNoticeMs);
}

TEST (OverlayTiming, theStripFadesInAndOutInHalfASecond)
{
    Overlays overlays;
    DesktopHost host (overlays);
    auto& strip = overlays.noticeStrip;

    const auto fadeInStart = now();
    strip.showNotice ("The channel configuration has changed.");
    // The exact comparison is intended: alpha stays below 1 until the fade has reached its end.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return strip.getAlpha() == 1.0f; }, 20000));
    EXPECT_GE (now() - fadeInStart, AdHocMessageBox::fadeMs - animationToleranceMs);

    const auto fadeOutStart = now();
    strip.fadeOut();
    // The strip counts as invisible as soon as the fade starts, so the end of the fade has to be
    // read from the animator.
    EXPECT_FALSE (strip.isVisible());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! strip.getAnimator().isAnimating(); }, 20000));
    EXPECT_GE (now() - fadeOutStart, AdHocMessageBox::fadeMs - animationToleranceMs);
}
