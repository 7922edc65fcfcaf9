/*
 * Tests the damping panel's sliders and the on/off button in its header against the stored
 * parameter settings. Band levels are stored in decibels and the two separation frequencies as
 * natural logarithms of hertz, so expected frequencies go through std::log before they are
 * compared. Several tests first strip the damping keys from the state, to check defaults that are
 * shown without being stored. Changes are then made by mouse, by typed text or through the
 * settings, and the message queue is usually drained before the other side is read.
 */
#include "editor/ReverbEditorTestSupport.h"

#include "editor/DampingPanel.h"
#include "support/ComponentSnapshot.h"

#include <cmath>

using namespace tovi::test::reverbeditor;
using tovi::test::drainPendingMessages;
using tovi::test::widgets::DesktopHost;

namespace
{
// These strings must match the stored property names letter for letter, including the spelling
// "Frequenzy", or the lookups would miss the values.
const char* const dampingKeys[] = {"DampingLow",
                                   "DampingMid",
                                   "DampingHigh",
                                   "DampingLowMidSeparationFrequenzyLog",
                                   "DampingMidHighSeparationFrequenzyLog",
                                   "DampingOn"};

// Runs the current value through the slider's own text function, so units and rounding are the
// panel's and not the test's.
juce::String dampingTextOf (DampingPanel& panel, DampingPanel::SliderIndex index)
{
    auto& slider = panel.getSlider (index).getSlider();
    return slider.getTextFromValue (slider.getValue());
}

/** The centre of the slider's value box, in the panel's coordinates. */
juce::Point<float> dampingValueBoxOf (DampingPanel& panel, DampingPanel::SliderIndex index)
{
    auto& slider = panel.getSlider (index).getSlider();
    // Takes the lowest 10 px of the slider, so the point lies 5 px above its bottom edge.
    const auto box = slider.getLocalBounds().removeFromBottom (10).getCentre();
    return panel.getLocalPoint (&slider, box).toFloat();
}

// A point 15 px below the slider's top and centred across it, which keeps double clicks away from
// the value box at the bottom.
juce::Point<float> dampingKnobOf (DampingPanel& panel, DampingPanel::SliderIndex index)
{
    auto& slider = panel.getSlider (index).getSlider();
    return panel.getLocalPoint (&slider, slider.getLocalBounds().getCentre().withY (15)).toFloat();
}

/** A fresh state's settings with none of the damping keys. */
VantLib::Settings& freshDampingSettings (EditorHarness& harness)
{
    auto& parameters = harness.processor->getMainData().getParameters();
    // The keys are removed from a copy that then replaces the whole state, so the live tree is not
    // edited key by key.
    auto tree = parameters.getStateCopy();

    for (const auto* key : dampingKeys)
        tree.removeProperty (key, nullptr);

    parameters.replaceState (tree);
    // Messages caused by the swap are delivered here, so they cannot arrive later among a test's
    // own checks.
    drainPendingMessages();
    return parameters;
}
} // namespace

TEST (DampingPanel, freshStateShowsBandsFrequenciesAndOnWithoutCountingTheDefaults)
{
    // With false the editor stays closed until open() is called, so the keys can be stripped
    // before a panel binds to them.
    EditorHarness harness (false);
    auto& parameters = freshDampingSettings (harness);
    // Read after the strip and before the editor opens, so a write made while the panel is built
    // shows as a difference.
    const auto changes = parameters.changeCount.load();
    harness.open();

    auto* panel = dynamic_cast<DampingPanel*> (harness.editor().getDampingFrame().getContent());
    ASSERT_NE (panel, nullptr);
    panel->setSize (300, 150);

    for (auto band : {DampingPanel::lowBand, DampingPanel::midBand, DampingPanel::highBand})
        EXPECT_EQ (dampingTextOf (*panel, band), "0.0 dB");

    EXPECT_EQ (dampingTextOf (*panel, DampingPanel::lowMidSeparation), "200.0Hz");
    EXPECT_EQ (dampingTextOf (*panel, DampingPanel::midHighSeparation), "4.00kHz");
    ASSERT_NE (harness.editor().getDampingFrame().getOnOffButton(), nullptr);
    EXPECT_TRUE (harness.editor().getDampingFrame().getOnOffButton()->getToggleState());

    // Shown, not written: opening the editor changes nothing stored.
    for (const auto* key : dampingKeys)
        EXPECT_FALSE (parameters.getStateCopy().hasProperty (key)) << key;

    // The key checks cover only the damping keys; the counter also reveals a write to another key
    // of these settings.
    EXPECT_EQ (parameters.changeCount.load(), changes);

    // The band texts lose their unit below 200 px and get it back when widened.
    const struct
    {
        int width;
        const char* text;
    } widths[] = {{199, "0.0"}, {200, "0.0 dB"}, {120, "0.0"}, {450, "0.0 dB"}};

    // Narrow and wide widths alternate, so each resize has to change the text; 199 and 200 lie on
    // either side of the limit.
    for (const auto& w : widths)
    {
        panel->setSize (w.width, 150);
        EXPECT_EQ (dampingTextOf (*panel, DampingPanel::highBand), w.text) << w.width;
    }

    harness.setKey ("ShowDampingPanel", true);
    auto& frame = harness.editor().getDampingFrame();
    frame.setSize (430, 190);
    tovi::test::takeSnapshot (frame, "Damping");
}

TEST (DampingPanel, separationTextRuleReadsHertzOrKilohertzAndIgnoresNumbersWithoutALogarithm)
{
    struct Case
    {
        const char* text;
        double expectedHz; // 0: the value stays
    };

    // A lowercase k multiplies by 1000, with or without a space and a unit, so "1.5k" and "1.5
    // kHz" both give 1500 Hz. An uppercase K does not count, so "5K" reads as 5 Hz.
    const Case cases[] = {{"300", 300.0}, {"1.5k", 1500.0},   {"1.5 kHz", 1500.0}, {"2.5k", 2500.0},
                          {"5K", 5.0},    {"12000", 12000.0}, {"", 0.0},           {"abc", 0.0},
                          {"0", 0.0},     {"-5", 0.0},        {"0k", 0.0},         {"1e999", 0.0}};
    // This is the logarithm of about 3.49 Hz, which no case expects, so a kept value cannot be
    // mistaken for a parsed one.
    const double current = 1.25;

    for (const auto& c : cases)
    {
        // Zero and negative numbers have no finite logarithm and 1e999 overflows to infinity. For
        // those, as for text without a number, the function has to return the current value.
        const auto value = DampingPanel::separationFromText (c.text, current);
        EXPECT_TRUE (std::isfinite (value)) << c.text;
        EXPECT_NEAR (value, c.expectedHz > 0.0 ? std::log (c.expectedHz) : current, 1.0e-12) << c.text;
    }
}

TEST (DampingPanel, typedSeparationTextsAreStoredAsLimitedLogarithms)
{
    struct Case
    {
        DampingPanel::SliderIndex slider;
        const char* key;
        const char* typed;
        double storedHz; // 0: unchanged
        const char* shown;
    };

    // The slider's limits apply after parsing. On the lower separation "1.5k" means 1500 Hz but is
    // stored as log(800); on the upper one "5K" means 5 Hz and is stored as log(2000).
    const Case cases[] = {
        {DampingPanel::lowMidSeparation, "DampingLowMidSeparationFrequenzyLog", "300", 300.0, "300.0Hz"},
        {DampingPanel::lowMidSeparation, "DampingLowMidSeparationFrequenzyLog", "1.5k", 800.0, "800.0Hz"},
        {DampingPanel::midHighSeparation, "DampingMidHighSeparationFrequenzyLog", "2.5k", 2500.0, "2.50kHz"},
        {DampingPanel::midHighSeparation, "DampingMidHighSeparationFrequenzyLog", "5K", 2000.0, "2.00kHz"},
        {DampingPanel::lowMidSeparation, "DampingLowMidSeparationFrequenzyLog", "abc", 0.0, "200.0Hz"},
        {DampingPanel::lowMidSeparation, "DampingLowMidSeparationFrequenzyLog", "0", 0.0, "200.0Hz"},
        {DampingPanel::midHighSeparation, "DampingMidHighSeparationFrequenzyLog", "-5", 0.0, "4.00kHz"},
        {DampingPanel::midHighSeparation, "DampingMidHighSeparationFrequenzyLog", "", 0.0, "4.00kHz"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " typed \"" + c.typed + "\"");
        // Each case gets its own processor and state, so a value stored by one case cannot decide
        // the next.
        EditorHarness harness (false);
        auto& parameters = freshDampingSettings (harness);
        DampingPanel panel (parameters);
        panel.setSize (400, 200);
        DesktopHost host (panel);
        // The key was stripped, so this is the fallback 0.0 unless the panel wrote something. For
        // rejected text the stored value must still equal it: writing the shown default, about
        // 5.30 for 200 Hz, would fail the comparison below.
        const auto before = parameters.getDoubleProperty (c.key, 0.0);

        // The click opens the value box for editing, and the typed text takes effect only when
        // return commits it.
        host.click (dampingValueBoxOf (panel, c.slider));
        host.type (c.typed);
        host.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        drainPendingMessages();

        const auto stored = parameters.getDoubleProperty (c.key, 0.0);
        EXPECT_TRUE (std::isfinite (stored));
        EXPECT_NEAR (stored, c.storedHz > 0.0 ? std::log (c.storedHz) : before, 1.0e-9);
        EXPECT_EQ (dampingTextOf (panel, c.slider), c.shown);
    }
}

TEST (DampingPanel, doubleClickReturnsBandsToZeroAndFrequenciesToTheirDefaults)
{
    EditorHarness harness (false);
    auto& parameters = freshDampingSettings (harness);
    DampingPanel panel (parameters);
    panel.setSize (400, 200);
    DesktopHost host (panel);

    // Each tested slider is first moved off its default, so the double click has something to
    // undo.
    parameters.setDouble ("DampingMid", -12.5);
    parameters.setDouble ("DampingLowMidSeparationFrequenzyLog", std::log (500.0));
    parameters.setDouble ("DampingMidHighSeparationFrequenzyLog", std::log (9000.0));
    drainPendingMessages();
    EXPECT_EQ (dampingTextOf (panel, DampingPanel::midBand), "-12.5 dB");

    const struct
    {
        DampingPanel::SliderIndex slider;
        const char* key;
        double expected;
    } cases[] = {
        {DampingPanel::midBand, "DampingMid", 0.0},
        {DampingPanel::lowMidSeparation, "DampingLowMidSeparationFrequenzyLog", std::log (200.0)},
        {DampingPanel::midHighSeparation, "DampingMidHighSeparationFrequenzyLog", std::log (4000.0)}};

    for (const auto& c : cases)
    {
        host.doubleClick (dampingKnobOf (panel, c.slider));
        drainPendingMessages();
        // The fallback 99.0 matches none of the expected values, so the default must really be
        // stored; a double click that merely removed the key would fail.
        EXPECT_NEAR (parameters.getDoubleProperty (c.key, 99.0), c.expected, 1.0e-9) << c.key;
    }
}

TEST (DampingPanel, loadedStateWithoutOnSwitchShowsTheButtonOnAndBindsTheNewTree)
{
    EditorHarness harness;
    auto& parameters = harness.processor->getMainData().getParameters();
    auto* button = harness.editor().getDampingFrame().getOnOffButton();
    ASSERT_NE (button, nullptr);

    // Switched off first, so the on state expected after the new tree arrives cannot be left over
    // from before.
    parameters.setBoolProperty ("DampingOn", false);
    drainPendingMessages();
    EXPECT_FALSE (button->getToggleState());

    auto tree = parameters.getStateCopy();
    tree.removeProperty ("DampingOn", nullptr);
    // A value that exists only in the new tree: if the slider shows it, the panel follows the
    // replacement and not the tree it was first bound to.
    tree.setProperty ("DampingHigh", -7.0, nullptr);
    parameters.replaceState (tree);
    drainPendingMessages();

    EXPECT_TRUE (button->getToggleState());
    EXPECT_FALSE (parameters.tree.hasProperty ("DampingOn")) << "shown on, not written";
    auto* panel = dynamic_cast<DampingPanel*> (harness.editor().getDampingFrame().getContent());
    ASSERT_NE (panel, nullptr);
    EXPECT_DOUBLE_EQ (panel->getSlider (DampingPanel::highBand).getSlider().getValue(), -7.0);

    // The button switches the stored flag.
    DesktopHost host (*button);
    // The button shows on at this point, so one click has to store false; the fallback true keeps
    // a missing key from passing.
    host.click (button->getLocalBounds().getCentre().toFloat());
    drainPendingMessages();
    EXPECT_FALSE (parameters.getBoolProperty ("DampingOn", true));
}

TEST (DampingPanel, nonFiniteStoredNumberShowsWithinRangeAndIsNotWrittenBack)
{
    EditorHarness harness (false);
    auto& parameters = freshDampingSettings (harness);
    parameters.setDouble ("DampingLow", std::nan (""));
    parameters.setDouble ("DampingMidHighSeparationFrequenzyLog", std::numeric_limits<double>::infinity());
    // Read after the two writes above, so only writes made by the panel itself can raise the
    // count.
    const auto changes = parameters.changeCount.load();

    DampingPanel panel (parameters);
    panel.setSize (400, 200);
    drainPendingMessages();

    EXPECT_EQ (dampingTextOf (panel, DampingPanel::lowBand), "0.0 dB");
    EXPECT_EQ (dampingTextOf (panel, DampingPanel::midHighSeparation), "4.00kHz");
    // NaN compares unequal even to itself, hence isnan. That it is still stored shows the
    // displayed 0.0 did not replace it.
    EXPECT_TRUE (std::isnan (parameters.getDoubleProperty ("DampingLow", 0.0)));
    EXPECT_EQ (parameters.changeCount.load(), changes);

    // A move of the user's writes.
    panel.getSlider (DampingPanel::lowBand).getSlider().setValue (-3.5);
    // Nothing is drained before this read, so the value must be in the settings by the time
    // setValue returns.
    EXPECT_DOUBLE_EQ (parameters.getDoubleProperty ("DampingLow", 0.0), -3.5);
    EXPECT_EQ (dampingTextOf (panel, DampingPanel::lowBand), "-3.5 dB");
}
