// The delays the editor base keeps, measured on the clock from moments the test sets off itself.
// Everything else about them is tested in tests/gui/frame with their timers stepped.

#include "gui/frame/EditorTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::editor;

namespace
{
double editorClockNow()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// JUCE's timers count whole milliseconds.
constexpr double editorToleranceMs = 2.0;

double editorMillisecondsUntil (const std::function<bool()>& condition)
{
    const auto start = editorClockNow();
    EXPECT_TRUE (pumpMessagesUntil (condition, 60000));
    return editorClockNow() - start;
}
} // namespace

TEST (EditorTiming, theBetaNoticeComesThreeSecondsAfterOpening)
{
    EditorProduct product;
    product.version = "0.9.1";
    ProbeEditor editor (&product, false);

    EXPECT_GE (
        editorMillisecondsUntil ([&] { return product.messages().contains ("This is a Beta-Version."); }),
        3000.0 - editorToleranceMs);
}

TEST (EditorTiming, openGLIsTakenUpASecondAfterOpeningUntilTheMachineIsChecked)
{
    // Also keeps the GL driver the check loads from being unloaded, with what it holds, before
    // the leak check at exit.
    isOpenGLAvailable();

    EditorProduct product;
    writeOpenGLState (product.file(), true, false, {});
    ProbeEditor editor (&product, false);

    EXPECT_GE (editorMillisecondsUntil ([&] { return editor.getAvailabilityChecker() != nullptr; }),
               1000.0 - editorToleranceMs);
}

TEST (EditorTiming, anAttachmentIsGuardedForFiveSeconds)
{
    EditorProduct product;
    product.startOpenGLErrorDetection();
    ASSERT_FALSE (product.file().getBoolValue ("OpenGLErrorIndicatorFlag", true));

    EXPECT_GE (editorMillisecondsUntil (
                   [&] { return product.file().getBoolValue ("OpenGLErrorIndicatorFlag", false); }),
               5000.0 - editorToleranceMs);
}
