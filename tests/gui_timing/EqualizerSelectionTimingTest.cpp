// The equaliser editor's selection times on the clock: the hover delay and the deselection after
// eleven idle seconds. Their rules are tested in tests/gui/equalizer with the timers stepped.

#include "gui/equalizer/EqualizerEditorTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using namespace tovi::test::equalizer_editor;

TEST (EqualizerSelectionTiming, anotherBandIsSelectedOneAndAHalfSecondsAfterTheHoverStarted)
{
    EqualizerEditor editor;
    auto& base = editor.base;
    base.setHoveredBand (1);
    const double start = juce::Time::getMillisecondCounterHiRes();
    base.setHoveredBand (2);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return base.getSelectedBand() == 2; }, 60000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, Base::selectionDelayMs - 1.0);
}

TEST (EqualizerSelectionTiming, elevenSecondsWithoutPointerActivityClearTheSelectionAtTheNextTick)
{
    EqualizerEditor editor;
    auto& base = editor.base;
    base.setDelayedSelection (false);
    base.setHoveredBand (1);

    // Ten and a half seconds have passed already; the refresh tick notices within a second.
    base.lastPointerActivity = juce::Time::currentTimeMillis() - 10500;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return base.getSelectedBand() == -1; }, 60000));
    EXPECT_GE (juce::Time::currentTimeMillis() - base.lastPointerActivity, CurveDisplay::deselectAfterMs);
}
