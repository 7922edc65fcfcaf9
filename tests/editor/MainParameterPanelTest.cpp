/*
 * Checks the main panel of the reverb editor against the settings and parameters of a processor:
 * defaults, the order, ranges and texts of the controls, mouse gestures, a replaced settings tree
 * and the layout. Each test builds its own EditorHarness, takes the panel from it with
 * mainPanelOf, changes the settings or the controls and reads the result on the other side.
 * Settings changes and mouse input are followed by drainPendingMessages before the result is read,
 * so that queued notifications have arrived. changeCount tells whether merely showing a value has
 * counted as a change.
 */
#include "editor/PanelTestSupport.h"

#include "support/CheckedAccess.h"
#include "support/ComponentSnapshot.h"

using namespace tovi::test::reverbeditor;
using tovi::test::widgets::DesktopHost;

namespace
{
juce::String mainPanelButtonText (VantLib::ParameterChoiceButton& button)
{
    return button.getButton().getButtonText();
}
} // namespace

TEST (MainParameterPanel, absentSettingsShowTheirDefaultsWithoutCountingAChange)
{
    // With false the editor stays closed until open() below, which leaves time to remove settings
    // before the panel first reads them.
    EditorHarness harness (false);
    auto& parameters = harness.processor->getMainData().getParameters();

    for (const auto* key :
         {"DirectImpulseMode", "Direction", "Pitch", "DecayPerSecond", "EarlyReflectionsThreshold"})
        parameters.tree.removeProperty (key, nullptr);

    // Taken after the removals, so that the comparison covers opening the editor and nothing else.
    const auto changes = parameters.changeCount.load();
    harness.open();
    auto& panel = mainPanelOf (harness);

    EXPECT_EQ (parameters.changeCount.load(), changes);

    struct Row
    {
        const char* key;
        juce::var stored;
    };

    const Row rows[] = {{"DirectImpulseMode", 2},
                        {"Direction", 1},
                        {"Pitch", 0.0},
                        {"DecayPerSecond", 0.0},
                        {"EarlyReflectionsThreshold", 0.0}};

    // Shown, not written: opening the editor changes nothing stored.
    for (const auto& row : rows)
        EXPECT_FALSE (parameters.tree.hasProperty (row.key)) << row.key;

    // The button texts are those of stored mode 2 and direction 1, the values the panel assumes
    // when the settings are absent.
    EXPECT_EQ (mainPanelButtonText (panel.getDirectModeButton()), "Direct\nAll");
    EXPECT_EQ (mainPanelButtonText (panel.getDirectionButton()), "Forward");
    EXPECT_EQ (panel.getPitchSlider().getSlider().getValue(), 0.0);
    EXPECT_EQ (panel.getDecaySlider().getSlider().getValue(), 0.0);
    EXPECT_EQ (panel.getThresholdSlider().getSlider().getValue(), 0.0);
}

TEST (MainParameterPanel, theSevenControlsInTheirOrderWithTheirRangesAndTexts)
{
    EditorHarness harness;
    auto& panel = mainPanelOf (harness);
    const auto& controls = panel.getControls();
    // Stops the test here if the count is wrong, because the checks below index the list up to 6.
    ASSERT_EQ (controls.size(), 7);

    struct Row
    {
        int index;
        const char* label;
        double minimum, maximum;
        const char* suffix;
    };

    // The index is the place in the panel's control list, so a swapped pair of sliders fails on
    // its name as well as on its range.
    const Row sliders[] = {{1, "Decay", -24.0, 24.0, " dB/s"},
                           {2, "Pitch", -12.0, 12.0, " ST"},
                           {3, "ER Threshold", -1.0, 1.0, ""}};

    for (const auto& row : sliders)
    {
        auto* slider = dynamic_cast<VantLib::ParameterSlider*> (controls[row.index]);
        ASSERT_NE (slider, nullptr) << row.label;
        EXPECT_EQ (slider->getControlName(), row.label);
        EXPECT_EQ (slider->getSlider().getMinimum(), row.minimum) << row.label;
        EXPECT_EQ (slider->getSlider().getMaximum(), row.maximum) << row.label;
        // 0.1 has no exact binary form, hence a tolerance instead of equality.
        EXPECT_NEAR (slider->getSlider().getInterval(), 0.1, 1e-12) << row.label;
        EXPECT_EQ (slider->getSlider().getTextValueSuffix(), row.suffix) << row.label;
    }

    // The outer two sliders are bound to processor parameters, so they are recognised by the
    // parameter's own name. The 100 is the longest name getName may return, long enough for
    // neither name to be cut.
    for (const auto& [index, name] : {std::pair (0, "Pre-Delay"), std::pair (6, "Stereo-In")})
    {
        auto* slider = dynamic_cast<VantLib::ParameterSlider*> (controls[index]);
        ASSERT_NE (slider, nullptr) << name;
        ASSERT_NE (slider->getParameter(), nullptr) << name;
        EXPECT_EQ (slider->getParameter()->getName (100), name);
    }

    // Compares addresses: the list must hold the very buttons that the getters hand out.
    EXPECT_EQ (controls[4], &panel.getDirectModeButton());
    EXPECT_EQ (controls[5], &panel.getDirectionButton());
}

TEST (MainParameterPanel, clicksStepTheChoicesAndWrapIncludingStoredValuesOutsideTheList)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    auto& parameters = harness.processor->getMainData().getParameters();
    auto& panel = mainPanelOf (harness);

    struct Case
    {
        const char* key;
        int stored;
        const char* shownBefore;
        int afterClick;
        const char* shownAfter;
    };

    // Mode 3 is the last choice, so a click wraps to 1, and direction wraps from 2 to 1. Values
    // outside the list show an empty text, and the click then leads back into it: modes 0 and 99
    // go to 1, but direction 7 goes to 2.
    const Case cases[] = {
        {"DirectImpulseMode", 3, "Direct\nLR/RL", 1, "Direct\nNone"},
        {"DirectImpulseMode", 1, "Direct\nNone", 2, "Direct\nAll"},
        {"DirectImpulseMode", 0, "", 1, "Direct\nNone"},
        {"DirectImpulseMode", 99, "", 1, "Direct\nNone"},
        {"Direction", 2, "Reverse", 1, "Forward"},
        {"Direction", 1, "Forward", 2, "Reverse"},
        {"Direction", 7, "", 2, "Reverse"},
    };

    for (const auto& c : cases)
    {
        // The key becomes a juce::String because == on two char pointers would compare addresses,
        // not characters.
        auto& button =
            juce::String (c.key) == "Direction" ? panel.getDirectionButton() : panel.getDirectModeButton();
        parameters.setIntProperty (c.key, c.stored);
        tovi::test::drainPendingMessages();
        // Read after the test's own write has been delivered, so that a further change could come
        // only from the button showing the value.
        const auto changes = parameters.changeCount.load();

        // Showing a value outside the list writes nothing back.
        EXPECT_EQ (mainPanelButtonText (button), c.shownBefore) << c.key << " " << c.stored;
        // The fallback -1000 is no value of the table, so a missing setting cannot pass for a
        // stored one.
        EXPECT_EQ (parameters.getInt (c.key, -1000), c.stored);
        EXPECT_EQ (parameters.changeCount.load(), changes);

        host.click (centreInWindow (harness, button.getButton()));
        tovi::test::drainPendingMessages();
        EXPECT_EQ (parameters.getInt (c.key, -1000), c.afterClick) << c.key << " " << c.stored;
        EXPECT_EQ (mainPanelButtonText (button), c.shownAfter) << c.key << " " << c.stored;
    }
}

TEST (MainParameterPanel, doubleClickAndAltClickReturnTheSettingSlidersToZero)
{
    EditorHarness harness;
    DesktopHost host (*harness.wrapper);
    auto& parameters = harness.processor->getMainData().getParameters();
    auto& panel = mainPanelOf (harness);

    struct Row
    {
        const char* key;
        VantLib::ParameterSlider& slider;
        double stored;
    };

    // The start values differ from zero, so a gesture that does nothing is noticed.
    const Row rows[] = {{"Pitch", panel.getPitchSlider(), 7.5},
                        {"DecayPerSecond", panel.getDecaySlider(), -12.3},
                        {"EarlyReflectionsThreshold", panel.getThresholdSlider(), 0.4}};

    for (const auto& row : rows)
    {
        for (const bool altClick : {false, true})
        {
            // Stored again for each gesture, since the double-click before it has already left the
            // slider at zero.
            parameters.setDouble (row.key, row.stored);
            tovi::test::drainPendingMessages();
            EXPECT_NEAR (row.slider.getSlider().getValue(), row.stored, 1e-9) << row.key;

            const auto centre = centreInWindow (harness, row.slider.getSlider());

            if (altClick)
                host.click (centre, juce::ModifierKeys::altModifier);
            else
                host.doubleClick (centre);

            tovi::test::drainPendingMessages();
            // The fallback -100 makes sure that 0.0 was really written: a reset that merely
            // removed the setting would fail here.
            EXPECT_EQ (parameters.getDoubleProperty (row.key, -100.0), 0.0) << row.key << " alt " << altClick;
        }
    }
}

TEST (MainParameterPanel, aReplacedSettingsTreeIsFollowedWithoutReopening)
{
    EditorHarness harness;
    auto& parameters = harness.processor->getMainData().getParameters();
    auto& panel = mainPanelOf (harness);

    // The three values are changed in the copy first and arrive together through replaceState, as
    // one exchange of the whole tree rather than as single property changes.
    auto loaded = parameters.getStateCopy();
    loaded.setProperty ("Pitch", -3.5, nullptr);
    loaded.setProperty ("Direction", 2, nullptr);
    loaded.setProperty ("DirectImpulseMode", 3, nullptr);
    parameters.replaceState (loaded);
    tovi::test::drainPendingMessages();

    EXPECT_EQ (panel.getPitchSlider().getSlider().getValue(), -3.5);
    EXPECT_EQ (mainPanelButtonText (panel.getDirectionButton()), "Reverse");
    EXPECT_EQ (mainPanelButtonText (panel.getDirectModeButton()), "Direct\nLR/RL");

    // The controls write into the new tree.
    panel.getPitchSlider().getSlider().setValue (2.0);
    // No message drain comes before this read, so the slider must have written its value by the
    // time setValue returns. The 2.0 differs from both the loaded -3.5 and the fallback.
    EXPECT_EQ (parameters.getDoubleProperty ("Pitch", 0.0), 2.0);
}

TEST (MainParameterPanel, theMarginFollowsTheWidthUpToTenAndTheControlsFillTwoRows)
{
    EditorHarness harness;
    auto& panel = mainPanelOf (harness);
    const auto& controls = panel.getControls();

    struct Case
    {
        int width, height, margin;
    };

    // The margins agree with a fortieth of the width, rounded down and capped at 10: 200 gives 5,
    // 400 gives 10, 1000 would give 25 but stays at 10, and 79 gives 1.
    for (const auto& c : {Case{200, 180, 5}, Case{400, 200, 10}, Case{1000, 300, 10}, Case{79, 100, 1}})
    {
        panel.setSize (c.width, c.height);
        const auto m = c.margin;
        EXPECT_EQ (tovi::test::objectAt (controls, 0).getPosition(), juce::Point<int> (m, m)) << c.width;

        for (int i = 1; i < 4; ++i)
            EXPECT_EQ (tovi::test::objectAt (controls, i).getY(), m) << c.width << " control " << i;

        const auto secondRow = tovi::test::objectAt (controls, 4).getY();
        // Strictly greater, so there must be a gap between the rows and not just an edge they
        // share.
        EXPECT_GT (secondRow, tovi::test::objectAt (controls, 0).getBottom()) << c.width;
        EXPECT_EQ (tovi::test::objectAt (controls, 4).getX(), m) << c.width;

        for (int i = 5; i < 7; ++i)
            EXPECT_EQ (tovi::test::objectAt (controls, i).getY(), secondRow) << c.width << " control " << i;

        // The last three stretch across the second row; the outer margin is m on every side.
        EXPECT_NEAR (tovi::test::objectAt (controls, 6).getRight(), c.width - m, 1) << c.width;
        // Rounding cell widths to whole pixels can move the right edge, so one pixel of difference
        // is allowed.
        EXPECT_NEAR (tovi::test::objectAt (controls, 3).getRight(), c.width - m, 1) << c.width;
        EXPECT_NEAR (tovi::test::objectAt (controls, 6).getBottom(), c.height - m, 1) << c.width;
        // Neighbours lie two margins apart: at width 400 the gap is 20 pixels, while the outer
        // edge keeps 10.
        EXPECT_NEAR (tovi::test::objectAt (controls, 5).getX() -
                         tovi::test::objectAt (controls, 4).getRight(),
                     2 * m, 1)
            << c.width;
    }

    // The loop has left the panel at its last test size, so the editor lays out its content again
    // before the picture is taken.
    harness.editor().layoutContent();
    tovi::test::takeSnapshot (harness.editor().getBasicFrame(), "basic panel");
}
