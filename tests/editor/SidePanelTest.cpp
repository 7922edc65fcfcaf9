/*
 * Checks the side panel's controls against the settings and impulse file attributes they are bound
 * to, in both directions, and the rules for re-saving an impulse file. Most tests build one
 * fixture, which puts a panel of its own on the desktop beside an editor harness, and then either
 * change the stored state or act on a control with the mouse. A change made in the settings
 * reaches the controls through the message loop, so pending messages are drained before a control
 * is read. A change made with the mouse is read back from the settings straight away.
 */
#include "editor/SidePanel.h"

#include "MessageBoxTexts.h"
#include "PictureTestSupport.h"
#include "editor/ReverbEditorTestSupport.h"
#include "support/ComponentSnapshot.h"
#include "support/UnprivilegedUser.h"

using namespace tovi::test::reverbeditor;
using namespace tovi::test::pictures;
using tovi::test::widgets::DesktopHost;
using SidePanel = Tovi3AudioProcessorEditor::SidePanel;

namespace
{
// Returns the same panel it was given, so that the fixture can size it inside the initializer of
// its host, before the host puts it on the desktop.
SidePanel& sizedSidePanel (SidePanel& panel)
{
    panel.setSize (250, 700);
    return panel;
}

/** A side panel of 250 x 700 on the desktop, on a plug-in instance with its editor. */
struct SidePanelOnDesktop
{
    // The message box is connected first and whatever it holds by then is taken and dropped, so
    // that a test sees only the messages its own actions raise.
    SidePanelOnDesktop()
    {
        connectMessageBox (harness.editor());
        messages();
    }

    VantLib::ConvolutionPluginV2_MainData& mainData() { return harness.processor->getMainData(); }
    VantLib::Settings& parameters() { return mainData().getParameters(); }
    VantLib::ImpulseFileAttributes& attributes() { return mainData().getImpulseFileAttributes(); }

    // Drains the messages so that the panel has followed the new impulse before the caller looks
    // at it, then drops the message texts that loading gave rise to. A message the test expects
    // must therefore come from a step after this call.
    void load (const juce::StringArray& paths)
    {
        mainData().loadImpulseFiles (paths);
        ASSERT_TRUE (tovi::test::drainPendingMessages());
        messages();
    }

    juce::StringArray messages() { return takeMessageBoxTexts (harness.editor()); }

    // The bounds of a child are relative to its parent, and the host is given them as positions in
    // the panel. This holds for direct children of the panel only.
    void click (juce::Component& child) { host.click (child.getBounds().getCentre().toFloat()); }

    // The order of these members matters: the panel needs the editor of the harness, and the host
    // needs the panel. They are destroyed in reverse, so the host goes before the panel and the
    // panel before the editor it refers to.
    EditorHarness harness;
    SidePanel panel{harness.editor()};
    DesktopHost host{sizedSidePanel (panel)};
    juce::File folder = tovi::test::makeTemporaryFolder ("side-panel");
};

// Looks the colour up in the skin at the time of the call, so the painting test holds no colour
// values of its own.
juce::Colour skinColour (const juce::Identifier& id)
{
    VantLib::SkinColourReference reference (id);
    reference.refresh();
    return reference.getColour();
}
} // namespace

// The order of the children is the order of the rows, so a control's index among the children is
// also its row. Adding or moving a child shifts every row below it and the numbers in this test.
TEST (SidePanel, oneChildPerRowThirtyPixelsHighTheDescriptionSeventy)
{
    SidePanelOnDesktop fixture;
    const auto children = fixture.panel.getChildren();

    // The description is a label too, but it shows the text of the impulse file and not a caption,
    // so it is left out.
    juce::StringArray captions;
    for (auto* child : children)
        if (auto* label = dynamic_cast<juce::Label*> (child);
            label != nullptr && label != &fixture.panel.getDescriptionLabel())
            captions.add (label->getText());

    EXPECT_EQ (captions,
               juce::StringArray ({"Expert Settings", "Early Reflections Windows Size",
                                   "Early Reflections Min. Peak Distance",
                                   "Early Reflections Relative Threshold", "Auto-Gain Method",
                                   "Phase Cancellation Comp. Delay", "IR Attributes", "Description"}));

    const juce::Component* controls[] = {
        &fixture.panel.getWindowSizeSlider(),        &fixture.panel.getPeakDistanceSlider(),
        &fixture.panel.getThresholdSlider(),         &fixture.panel.getAutoGainMethodBox(),
        &fixture.panel.getCompensationDelaySlider(), &fixture.panel.getTaloToggle(),
        &fixture.panel.getTaloNatureToggle(),        &fixture.panel.getTaloRetroToggle(),
        &fixture.panel.getDescriptionLabel(),        &fixture.panel.getResaveButton()};
    // The rows missing here, 0, 1, 3, 5, 7, 9, 11 and 15, belong to the eight captions. With the
    // ten controls they make up the 18 children.
    const int rows[] = {2, 4, 6, 8, 10, 12, 13, 14, 16, 17};

    for (size_t i = 0; i < std::size (controls); ++i)
        EXPECT_EQ (children.indexOf (const_cast<juce::Component*> (controls[i])), rows[i]) << i;

    ASSERT_EQ (children.size(), 18);

    for (int row = 0; row < children.size(); ++row)
    {
        // Each row is 30 pixels high with a margin of 5 above and below its child, so row 3 starts
        // at 95. Row 16, the description, starts at 485 and takes 70 pixels, 60 for the label and
        // 10 for the margins, which puts row 17 at 485 + 70 = 555. The width of 230 leaves 10
        // pixels on either side of the 250.
        const auto top = 5 + 30 * juce::jmin (row, 16) + (row == 17 ? 70 : 0);
        const auto height = row == 16 ? 60 : 20;
        EXPECT_EQ (children[row]->getBounds(), juce::Rectangle<int> (10, top, 230, height)) << row;
    }

    EXPECT_EQ (fixture.panel.getResaveButton().getButtonText(), "Re-save Impulse File ");
    EXPECT_EQ (fixture.panel.getTaloNatureToggle().getButtonText(), "TALO nature");
    EXPECT_EQ (fixture.panel.getAutoGainMethodBox().getName(), "AutoGainMethod");
}

TEST (SidePanel, absentKeysShowTheirDefaultsAndStayAbsent)
{
    SidePanelOnDesktop fixture;
    auto& parameters = fixture.parameters();
    auto& attributes = fixture.attributes();

    struct Default
    {
        VantLib::Settings* settings;
        const char* key;
        juce::var value;
    };

    const Default defaults[] = {
        {&parameters, "EarlyReflectionsAnalysisWindowSizeMs", 300.0},
        {&parameters, "EarlyReflectionsPeakDistanceMs", 2.0},
        {&parameters, "EarlyReflectionsRelativeThresholdDB", 36.0},
        {&parameters, "AutoGainMethod", 3},
        {&parameters, "PhaseCancellationCompensationDelayMs", 50.0},
        {&attributes, "TALO", false},
        {&attributes, "TALOnature", false},
        {&attributes, "TALOretro", false},
        {&attributes, "Description", juce::String()},
        {&attributes, "Changeable", false},
    };

    // A restored state, and an impulse file, that hold none of the keys.
    auto stored = parameters.getStateCopy();
    // The keys are taken out of a copy, which then replaces the whole state at once, as restoring
    // a saved state would.
    for (const auto& d : defaults)
        stored.removeProperty (d.key, nullptr);

    // Puts the box on another entry without telling its listeners. The default shown at the end
    // must then come from following the replaced state and cannot be left over from before.
    fixture.panel.getAutoGainMethodBox().setSelectedId (1, juce::dontSendNotification);
    parameters.replaceState (stored);
    attributes.replaceState ({});
    // Counted after both states are replaced but before the messages are drained, so that a write
    // made by a control while it follows the new state would show as a difference.
    const auto parameterChanges = parameters.changeCount.load();
    const auto attributeChanges = attributes.changeCount.load();
    ASSERT_TRUE (tovi::test::drainPendingMessages());

    // Shown, not written: opening the panel changes nothing stored.
    for (const auto& d : defaults)
    {
        // The tree is asked directly, under its lock, because a getter with a default value gives
        // the same answer for an absent key as for a stored default.
        const juce::ScopedLock sl (d.settings->lock);
        EXPECT_FALSE (d.settings->tree.hasProperty (d.key)) << d.key;
    }

    EXPECT_EQ (fixture.panel.getPeakDistanceSlider().getValue(), 2.0);
    EXPECT_EQ (fixture.panel.getTaloToggle().getToggleState(), false);
    EXPECT_EQ (parameters.changeCount.load(), parameterChanges);
    EXPECT_EQ (attributes.changeCount.load(), attributeChanges);
    EXPECT_EQ (fixture.panel.getAutoGainMethodBox().getText(), "RMS white noise");
    EXPECT_EQ (fixture.panel.getWindowSizeSlider().getValue(), 300.0);
    EXPECT_EQ (fixture.panel.getCompensationDelaySlider().getValue(), 50.0);
}

TEST (SidePanel, controlsFollowTheRestoredSettingsAndWriteThemAtOnce)
{
    SidePanelOnDesktop fixture;
    auto& parameters = fixture.parameters();
    auto stored = parameters.getStateCopy();
    stored.setProperty ("EarlyReflectionsPeakDistanceMs", 4.0, nullptr);
    stored.setProperty ("AutoGainMethod", 2, nullptr);
    parameters.replaceState (stored);
    ASSERT_TRUE (tovi::test::drainPendingMessages());

    auto& slider = fixture.panel.getPeakDistanceSlider();
    EXPECT_EQ (slider.getValue(), 4.0);
    EXPECT_EQ (fixture.panel.getAutoGainMethodBox().getText(), "Normalized");

    // A bar slider moves by the drag's distance: 2.5 of its 9.5 over the 228 pixels of its bar.
    const auto y = (float) slider.getBounds().getCentreY();
    // The drag covers 228 * 2.5 / 9.5 = 60 pixels, from x = 100 to 160, and takes the slider from
    // 4.0 to 6.5. That value lies on a step of 0.5, so it can be compared exactly.
    fixture.host.drag ({100.0f, y}, {100.0f + 228.0f * 2.5f / 9.5f, y});
    EXPECT_EQ (slider.getValue(), 6.5);
    // No messages are drained between the drag and this line: the control must have written the
    // setting during the drag itself. The other direction, tested next, does need the message
    // loop.
    EXPECT_EQ (parameters.getDoubleProperty ("EarlyReflectionsPeakDistanceMs", 0.0), 6.5);

    parameters.setDouble ("EarlyReflectionsRelativeThresholdDB", 12.5);
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    EXPECT_EQ (fixture.panel.getThresholdSlider().getValue(), 12.5);

    struct Suffix
    {
        juce::Slider& slider;
        double value;
        const char* text;
    };

    // The number of decimals follows the step of the slider: none for a step of 1, one for 0.5 and
    // 0.1. Changing a step in the panel can therefore change these texts.
    for (const auto& s : {Suffix{fixture.panel.getWindowSizeSlider(), 300.0, "300ms"},
                          Suffix{fixture.panel.getPeakDistanceSlider(), 2.0, "2.0ms"},
                          Suffix{fixture.panel.getThresholdSlider(), 36.0, "36.0db"},
                          Suffix{fixture.panel.getCompensationDelaySlider(), 50.0, "50ms"}})
        EXPECT_EQ (s.slider.getTextFromValue (s.value), s.text);

    struct Range
    {
        juce::Slider& slider;
        double minimum, maximum, step;
    };

    for (const auto& r : {Range{fixture.panel.getWindowSizeSlider(), 10.0, 2000.0, 1.0},
                          Range{fixture.panel.getPeakDistanceSlider(), 0.5, 10.0, 0.5},
                          Range{fixture.panel.getThresholdSlider(), 1.0, 42.0, 0.1},
                          Range{fixture.panel.getCompensationDelaySlider(), 0.0, 200.0, 1.0}})
    {
        EXPECT_EQ (r.slider.getMinimum(), r.minimum);
        EXPECT_EQ (r.slider.getMaximum(), r.maximum);
        EXPECT_EQ (r.slider.getInterval(), r.step);
        EXPECT_EQ (r.slider.getSliderStyle(), juce::Slider::LinearBar);
        EXPECT_EQ (r.slider.getTextBoxPosition(), juce::Slider::TextBoxLeft);
    }
}

TEST (SidePanel, aDoubleClickOrAltClickReturnsTheCompensationDelayToFifty)
{
    SidePanelOnDesktop fixture;
    auto& slider = fixture.panel.getCompensationDelaySlider();
    const auto centre = slider.getBounds().getCentre().toFloat();

    fixture.parameters().setDouble ("PhaseCancellationCompensationDelayMs", 120.0);
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    // Makes sure the slider has left 50 before the double click, as the check after it would
    // otherwise pass without the click doing anything.
    ASSERT_EQ (slider.getValue(), 120.0);
    fixture.host.doubleClick (centre);
    EXPECT_EQ (fixture.parameters().getDoubleProperty ("PhaseCancellationCompensationDelayMs", 0.0), 50.0);

    fixture.parameters().setDouble ("PhaseCancellationCompensationDelayMs", 80.0);
    ASSERT_TRUE (tovi::test::drainPendingMessages());
    // Starts from 80, so the return to 50 must come from this click and not from the double click
    // before it.
    fixture.host.click (centre, juce::ModifierKeys::altModifier);
    EXPECT_EQ (slider.getValue(), 50.0);
}

TEST (SidePanel, theFlagsCanBeSwitchedOnlyForAChangeableImpulseAndAreResavedWithThePicture)
{
    SidePanelOnDesktop fixture;
    const auto picture = pngBytes (40, 30);
    // This file has no Changeable attribute, which counts as not changeable. Its TALO flag is set
    // so that there is a state to show on a disabled toggle.
    const auto fixed = writeTovi3 (fixture.folder.getChildFile ("Fixed.tovi3"), picture, {{"TALO", true}});
    const auto open = writeTovi3 (fixture.folder.getChildFile ("Open.tovi3"), picture,
                                  {{"Changeable", true}, {"TALO", true}, {"Description", "Plate"}});
    auto& panel = fixture.panel;
    juce::ToggleButton* toggles[] = {&panel.getTaloToggle(), &panel.getTaloNatureToggle(),
                                     &panel.getTaloRetroToggle()};

    fixture.load ({fixed.getFullPathName()});

    for (auto* toggle : toggles)
        EXPECT_FALSE (toggle->isEnabled());

    EXPECT_TRUE (panel.getTaloToggle().getToggleState()) << "the stored flag shows";
    // Kept until the other file has been re-saved, to show that the re-save did not touch this
    // one.
    const auto fixedBytes = fileBytes (fixed);
    fixture.click (panel.getTaloToggle());
    // The default passed is the opposite of the expected value, here and in the two checks after
    // the clicks below, so a missing key fails the check too.
    EXPECT_TRUE (fixture.attributes().getBoolProperty ("TALO", false));

    fixture.load ({open.getFullPathName()});

    for (auto* toggle : toggles)
        EXPECT_TRUE (toggle->isEnabled());

    EXPECT_EQ (panel.getDescriptionLabel().getText(), "Plate");
    fixture.click (panel.getTaloRetroToggle());
    fixture.click (panel.getTaloToggle());
    EXPECT_TRUE (fixture.attributes().getBoolProperty ("TALOretro", false));
    EXPECT_FALSE (fixture.attributes().getBoolProperty ("TALO", true));

    ASSERT_TRUE (panel.getResaveButton().isEnabled());
    fixture.click (panel.getResaveButton());
    // A re-save that succeeds raises no message.
    EXPECT_TRUE (fixture.messages().isEmpty());

    const auto stored = readTovi3 (open);
    EXPECT_TRUE (sameBytes (stored.picture, picture));
    EXPECT_TRUE ((bool) stored.attributes["TALOretro"]);
    EXPECT_FALSE ((bool) stored.attributes["TALO"]);
    EXPECT_EQ (stored.attributes["Description"].toString(), "Plate");
    EXPECT_TRUE (sameBytes (fileBytes (fixed), fixedBytes));

    // Switching the impulse file rebinds the toggles to the new attributes.
    fixture.load ({fixed.getFullPathName()});
    // The file left behind had TALO off and TALOretro on, the reverse of what is expected here, so
    // a toggle still bound to the old attributes would fail.
    EXPECT_TRUE (panel.getTaloToggle().getToggleState());
    EXPECT_FALSE (panel.getTaloRetroToggle().getToggleState());
}

TEST (SidePanel, theResaveButtonIsEnabledExactlyWhenTheImpulseCanBeRewritten)
{
    SidePanelOnDesktop fixture;
    const auto single = writeTovi3 (fixture.folder.getChildFile ("Single.tovi3"), {});
    const auto left = writeWave (fixture.folder.getChildFile ("Room L.wav"));
    const auto right = writeWave (fixture.folder.getChildFile ("Room R.wav"));
    auto& button = fixture.panel.getResaveButton();

    struct Case
    {
        const char* name;
        juce::StringArray files;
        bool enabled;
        juce::String message; // after a click on the enabled button
    };

    // A single wave file leaves the button enabled although it can't be re-saved: the refusal
    // comes as a message after the click. Two files disable the button.
    const Case cases[] = {
        {"one tovi3 file", {single.getFullPathName()}, true, {}},
        {"two files", {left.getFullPathName(), right.getFullPathName()}, false, {}},
        {"one wave file", {left.getFullPathName()}, true, "Can't re-save non *.tovi3 file."},
    };

    for (const auto& c : cases)
    {
        fixture.load (c.files);
        EXPECT_EQ (button.isEnabled(), c.enabled) << c.name;

        if (! c.enabled)
            continue;

        const auto before = fileBytes (juce::File (c.files[0]));
        fixture.click (button);
        EXPECT_EQ (fixture.messages(),
                   c.message.isEmpty() ? juce::StringArray() : juce::StringArray (c.message))
            << c.name;

        // The bytes are compared only where the re-save is refused. A re-save that is carried out
        // may write the file anew, so its bytes are not held to the old ones.
        if (c.message.isNotEmpty())
        {
            EXPECT_TRUE (sameBytes (fileBytes (juce::File (c.files[0])), before)) << c.name;
        }
    }

    // The loop ended with the wave file loaded, so loading this file again below makes the panel
    // judge its write access afresh.
    ASSERT_TRUE (single.setReadOnly (true));
    // Done before the change of user, since the ordinary user has to reach the file in the folder.
    // The change itself is needed because a superuser may write to a file whatever its permission
    // bits say, and the button would stay enabled.
    tovi::test::ScopedUnprivilegedUser::makeReachable (fixture.folder);
    {
        tovi::test::ScopedUnprivilegedUser user;

        if (! user.isActive())
            GTEST_SKIP() << "cannot act as an ordinary user";

        fixture.load ({single.getFullPathName()});
        EXPECT_FALSE (button.isEnabled()) << "a file without write access";
    }
    // The scoped user has ended with the block above, so write access is given back by the user
    // who took it away.
    single.setReadOnly (false);
}

TEST (SidePanel, anImpulseFileThatVanishedIsNotWrittenAgain)
{
    SidePanelOnDesktop fixture;
    const auto impulse = writeTovi3 (fixture.folder.getChildFile ("Gone.tovi3"), {});
    fixture.load ({impulse.getFullPathName()});
    ASSERT_TRUE (fixture.panel.getResaveButton().isEnabled());

    // The file goes after the button was enabled for it, so the click itself has to find out that
    // it is missing.
    ASSERT_TRUE (impulse.deleteFile());
    fixture.click (fixture.panel.getResaveButton());

    // One message must tell the user, and the file must not come back as a new one.
    EXPECT_EQ (fixture.messages().size(), 1);
    EXPECT_FALSE (impulse.exists());
}

TEST (SidePanel, paintsItsBackgroundThenTheInsetGradient)
{
    SidePanelOnDesktop fixture;
    using namespace VantLib::SkinColourIds;
    const auto picture = tovi::test::takeSnapshot (fixture.panel, "Side Panel");
    const auto h = fixture.panel.getHeight();

    // Two pixels in from the left, top and bottom show the same colour: this is the plain
    // background outside the inset.
    EXPECT_TRUE (
        tovi::test::isColour (skinColour (FlatDesign__Surface_Gradient_2), 1) (picture.getPixelAt (2, 2)));
    EXPECT_TRUE (tovi::test::isColour (skinColour (FlatDesign__Surface_Gradient_2),
                                       1) (picture.getPixelAt (2, h - 3)));
    // At x = 7 the pixel is inside the inset but left of the children, which start at 10. The
    // tolerance is 2 here because a gradient has already moved a little from its end colour a few
    // pixels in.
    EXPECT_TRUE (tovi::test::isColour (skinColour (FlatDesign__Foldable_Panel_Gradient_1),
                                       2) (picture.getPixelAt (7, 5)));
    EXPECT_TRUE (tovi::test::isColour (skinColour (FlatDesign__Foldable_Panel_Gradient_2),
                                       2) (picture.getPixelAt (7, h - 6)));
}

// Uses the editor's own panel and not the fixture's, because the editor decides when it is shown.
TEST (SidePanel, theFifthPressInTheEditorsCornerRevealsIt)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    auto* panel = dynamic_cast<SidePanel*> (&editor.getSidePanel());
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (panel->isVisible());

    DesktopHost host (*harness.wrapper);
    // The host shows the wrapper, so the point 2 pixels in from the editor's bottom left corner is
    // converted to the wrapper's coordinates.
    const auto corner =
        harness.wrapper->getLocalPoint (&editor, juce::Point<int> (2, editor.getHeight() - 2)).toFloat();

    for (int press = 1; press <= 5; ++press)
    {
        // Checked before each press, so a panel that appears after the fourth press or earlier
        // fails as well.
        EXPECT_FALSE (panel->isVisible()) << press;
        host.click (corner);
    }

    EXPECT_TRUE (panel->isVisible());
    // A component can be visible and still have no size, in which case the user would see nothing.
    EXPECT_FALSE (panel->getBounds().isEmpty());
    tovi::test::takeSnapshot (*harness.wrapper, "Side Panel revealed");
}
