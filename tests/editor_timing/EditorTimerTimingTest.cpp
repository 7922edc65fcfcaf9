// The editor's timer on the clock: its ticks and the notices it renews every tenth tick. What
// each tick does is tested in tests/editor with the timer stepped.

#include "editor/ReverbEditorTestSupport.h"
#include "gui_timing/Clock.h"

#include <algorithm>
#include <vector>

using namespace tovi::test;
using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;

namespace
{
// The editor's timer interval.
constexpr double intervalMs = 40.0;

// A span is counted from a tick the test has seen, which reaches it a little after JUCE's timer
// thread sent it (longer while the editor paints); the next ticks are due whole intervals after
// the sending. Of several first ticks, the one seen soonest after its sending gives the span.
constexpr double deliveryToleranceMs = 100.0;

/** The moment the condition was seen to hold; the message loop runs meanwhile. */
double momentWhen (const std::function<bool()>& condition)
{
    EXPECT_TRUE (pumpMessagesUntil (condition, 60000));
    return now();
}

/** The longest span from one of the first moments to the one the given number of steps later. */
double longestSpan (const std::vector<double>& moments, size_t steps)
{
    double longest = 0.0;

    for (size_t first = 0; first + steps < moments.size(); ++first)
        longest = std::max (longest, moments[first + steps] - moments[first]);

    return longest;
}
} // namespace

TEST (EditorTimerTiming, fiftyTicksTakeTwoSecondsShownOrHidden)
{
    constexpr size_t firstTicks = 10, span = 50;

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

        // When each tick was first seen; ticks seen together share the moment.
        std::vector<double> seen;
        const auto before = editor.getTickCount();

        while (seen.size() < firstTicks + span)
        {
            const auto count = before + (int) seen.size();
            const auto moment = momentWhen ([&editor, count] { return editor.getTickCount() > count; });
            seen.resize (std::min (firstTicks + span, (size_t) (editor.getTickCount() - before)), moment);
        }

        EXPECT_GE (longestSpan (seen, span), (double) span * intervalMs - deliveryToleranceMs);
    }
}

TEST (EditorTimerTiming, theCutNoticeFollowsTheImpulseEvery400Milliseconds)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    auto& mainData = harness.processor->getMainData();
    auto& label = harness.editor().getCutLabel();
    ASSERT_TRUE (drainPendingMessages());

    // Each change of the flag waits for the next tenth tick, 400 ms after the one that showed the
    // change before: four changes take 1600 ms from the sending of the tick that showed the first.
    std::vector<double> changes;

    for (int change = 1; change <= 8; ++change)
    {
        const auto cut = change % 2 == 1;
        mainData.setImpulseTruncated (cut);
        changes.push_back (momentWhen ([&label, cut] { return label.isVisible() == cut; }));
    }

    EXPECT_GE (longestSpan (changes, 4), 4 * 10 * intervalMs - deliveryToleranceMs);
}
