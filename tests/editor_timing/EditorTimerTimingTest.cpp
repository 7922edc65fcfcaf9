// The editor's timer on the clock: its ticks and the notices it renews every tenth tick. What
// each tick does is tested in tests/editor with the timer stepped.

#include "editor/ReverbEditorTestSupport.h"
#include "gui_timing/Clock.h"

using namespace tovi::test;
using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;

namespace
{
// The editor's timer interval.
constexpr double intervalMs = 40.0;

// The spans are counted from a tick the test has seen, which reaches it a little after JUCE's
// timer thread sent it; the next tick is due a full interval after the sending.
constexpr double deliveryToleranceMs = 100.0;

/** The moment the condition was seen to hold; the message loop runs meanwhile. */
double momentWhen (const std::function<bool()>& condition)
{
    EXPECT_TRUE (pumpMessagesUntil (condition, 60000));
    return now();
}
} // namespace

TEST (EditorTimerTiming, fiftyTicksTakeTwoSecondsShownOrHidden)
{
    for (const auto shown : {true, false})
    {
        SCOPED_TRACE (shown ? "shown" : "hidden");
        EditorHarness harness;
        std::unique_ptr<DesktopHost> host;

        if (shown)
            host = std::make_unique<DesktopHost> (*harness.wrapper);

        auto& editor = harness.editor();
        ASSERT_EQ (editor.isShowing(), shown);
        ASSERT_TRUE (drainPendingMessages());

        const auto before = editor.getTickCount();
        const auto first = momentWhen ([&editor, before] { return editor.getTickCount() > before; });
        const auto seen = editor.getTickCount();
        const auto last = momentWhen ([&editor, seen] { return editor.getTickCount() >= seen + 50; });
        EXPECT_GE (last - first, 50 * intervalMs - deliveryToleranceMs);
    }
}

TEST (EditorTimerTiming, theCutNoticeFollowsTheImpulseEvery400Milliseconds)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    auto& mainData = harness.processor->getMainData();
    auto& label = harness.editor().getCutLabel();
    ASSERT_TRUE (drainPendingMessages());

    // Each change of the flag waits for the next tenth tick: after the first, four times 400 ms.
    mainData.setImpulseTruncated (true);
    const auto first = momentWhen ([&label] { return label.isVisible(); });
    auto last = first;

    for (int change = 2; change <= 5; ++change)
    {
        const auto cut = change % 2 == 1;
        mainData.setImpulseTruncated (cut);
        last = momentWhen ([&label, cut] { return label.isVisible() == cut; });
    }

    EXPECT_GE (last - first, 4 * 10 * intervalMs - deliveryToleranceMs);
}
