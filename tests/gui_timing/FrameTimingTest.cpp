// The times the editor frame and its top bar keep, measured on the clock from moments the test
// sets off itself. Everything else about them is tested in tests/gui/frame with their timers
// stepped.

#include "gui/frame/FrameTestSupport.h"
#include "gui/frame/PresetBoxRows.h"
#include "gui_timing/Clock.h"

using namespace tovi::test;
using namespace tovi::test::frame;
using tovi::test::widgets::DesktopHost;
using Flags = VantLib::StandardTopComponent::ElementFlags;

namespace
{
// JUCE's timers and component animations count whole milliseconds.
constexpr double toleranceMs = 2.0;

/** Milliseconds from start (taken before the action that starts the delay, which may itself take
    a while on a busy machine) until the condition holds; the message loop runs meanwhile. */
double millisecondsUntil (double start, const std::function<bool()>& condition)
{
    EXPECT_TRUE (pumpMessagesUntil (condition, 60000));
    return now() - start;
}
} // namespace

TEST (FrameTiming, theStartUpNoticeComesASecondAfterTheFrame)
{
    PresetProduct product;
    product.openGLFailureNoticePending = true;
    const auto start = now();
    FramedEditor editor (product);

    ASSERT_TRUE (pumpMessagesUntil ([&editor] { return editor.shown() == &editor.messageBox(); }, 60000));
    EXPECT_GE (now() - start, VantLib::StandardBasicGuiElements::startUpDelayMs);
    EXPECT_FALSE (product.openGLFailureNoticePending);
}

TEST (FrameTiming, theHomePageButtonAsksForOneSecond)
{
    PresetProduct product;
    FramedEditor editor (product, {Flags::homePageElement, true});
    DesktopHost host (editor);
    auto& button = editor.topBar().homePageButton;
    ASSERT_TRUE (button.isVisible());

    const auto clickedWebsite = now();
    host.click (editor.centreOf (button));
    ASSERT_EQ (button.getButtonText(), "open website");
    EXPECT_GE (
        millisecondsUntil (clickedWebsite, [&button] { return button.getButtonText() == "www.kelvarn.com"; }),
        1000.0 - toleranceMs);
}

TEST (FrameTiming, theRefreshButtonFadesInOverASecondAndOutOver300Milliseconds)
{
    PresetProduct product;
    FramedEditor editor (product);
    DesktopHost host (editor);
    auto& bar = editor.topBar();

    const auto shown = now();
    bar.showRefreshButton (true, true);
    EXPECT_GE (millisecondsUntil (shown, [&bar] { return ! bar.getAnimator().isAnimating(); }),
               1000.0 - toleranceMs);
    EXPECT_EQ (bar.refreshButton.getAlpha(), 1.0f);

    const auto hidden = now();
    bar.showRefreshButton (false, false);
    EXPECT_GE (millisecondsUntil (hidden, [&bar] { return ! bar.getAnimator().isAnimating(); }),
               300.0 - toleranceMs);
}

TEST (FrameTiming, aEqualsBFlashesFor200MillisecondsAndBypassBlinksEveryHalfSecond)
{
    BypassProduct product;
    FramedEditor editor (product, {Flags::abElements | Flags::bypassElement, true});
    DesktopHost host (editor);
    auto& bar = editor.topBar();

    const auto copied = now();
    host.click (editor.centreOf (bar.abCopyButton));
    ASSERT_TRUE (bar.abCopyButton.getToggleState());
    EXPECT_GE (millisecondsUntil (copied, [&bar] { return ! bar.abCopyButton.getToggleState(); }),
               200.0 - toleranceMs);

    // The blink starts in its "on" phase when the click's change message arrives, and flips half a
    // second later.
    const auto clicked = now();
    host.click (editor.centreOf (bar.bypassButton));
    auto& bypass = bar.bypassButton;
    ASSERT_TRUE (pumpMessagesUntil (
        [&bypass] { return bypass.blinkTimer.isTimerRunning() && ! bypass.blinkPhase; }, 60000));
    EXPECT_GE (now() - clicked, 500.0 - toleranceMs);
}

TEST (FrameTiming, aSelectedPresetCanShowItsModifiedMarkAfterThreeSeconds)
{
    PresetProduct product;
    product.writePreset ("Hall.Tovi3Preset");
    FramedEditor editor (product);
    ASSERT_TRUE (drainPendingMessages());
    auto& box = editor.presetBox();

    const auto selected = now();
    box.selectPreset (0);
    ASSERT_FALSE (box.isModifiedMarkShown());

    ASSERT_TRUE (pumpMessagesUntil ([&box] { return box.isModifiedMarkShown(); }, 60000));
    EXPECT_GE (now() - selected, VantLib::PresetBox::selectionSettleMs - toleranceMs);

    product.setActivePresetModified (true);
    EXPECT_EQ (box.getRows()[0]->getText().getText(), "Hall*");
}

TEST (FrameTiming, aSelectedPresetSettlesForThreeSecondsInTheProcessorWhenTheBoxIsClosed)
{
    PresetProduct product;
    product.writePreset ("Hall.Tovi3Preset");
    auto fixture = std::make_unique<BoxOnProduct> (product);

    const auto selected = now();
    fixture->box.selectPreset (0);
    ASSERT_TRUE (fixture->waitForLoad());
    fixture.reset();
    ASSERT_TRUE (product.isPresetSettling());

    EXPECT_GE (millisecondsUntil (selected, [&product] { return ! product.isPresetSettling(); }),
               VantLib::PresetBox::selectionSettleMs - toleranceMs);
}
