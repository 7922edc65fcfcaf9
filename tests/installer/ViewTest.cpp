/*
 * Starts the installer's view on a test installation and checks what a user would see and set off:
 * positions and colours read back from rendered pictures, and clicks whose effects come later
 * through the message loop. Tests of the whole view go through StartedView, while the progress
 * test needs just the component itself. A click sent with triggerClick is handled asynchronously,
 * so those tests pump messages until a condition holds or ten seconds have passed. Mouse events
 * are handed straight to mouseDown and can be checked at once.
 */
#include "TestInstallation.h"
#include "installer/LicenseScreen.h"
#include "installer/PluginLocationInstaller.h"
#include "installer/ProgressComponent.h"

#include "support/ComponentSnapshot.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
using tovi::test::TestInstallation;
using RunKind = InstallerEnvironment::RunKind;

const juce::Colour viewBackground (0xff001f36);

// The view is declared after the installation it was started from, so it is destroyed first.
struct StartedView
{
    StartedView()
        : installation (RunKind::allUsers)
    {
        installation.installPackage (tovi::test::soundPackage());
        // The quotes keep a home path with spaces together as one argument. The log test rebuilds
        // this exact text, so the two must change together.
        view = installation.start ("root \"" + installation.home.getFullPathName() + "\"");
    }

    TestInstallation installation;
    std::unique_ptr<MainContentComponent> view;
};

// Builds a single click at (20, 20) without any real input, for passing straight to a component's
// mouseDown. The component is both the receiver and the origin of the event.
juce::MouseEvent clickOn (juce::Component& component, juce::ModifierKeys modifiers)
{
    const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
    return {mouse,
            {20.0f, 20.0f},
            modifiers,
            1.0f,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            &component,
            &component,
            juce::Time::getCurrentTime(),
            {20.0f, 20.0f},
            juce::Time::getCurrentTime(),
            1,
            false};
}

TEST (InstallerView, LicenceScreenShowsTheTextOverTheBackgroundWithTwoBigButtons)
{
    StartedView started;
    auto& screen = *started.view->getLicenseScreen();
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 100, 800, 500));

    // At 800 x 600 the margins and gaps are all 10 pixels: the editor ends at 10 + 490 = 500, the
    // buttons start at 510, and their widths fill the row as 10 + 385 + 10 + 385 + 10 = 800.
    screen.setSize (800, 600);
    const auto picture = tovi::test::takeSnapshot (screen, "licence screen");

    EXPECT_EQ (screen.licenseEditor.getBounds(), juce::Rectangle<int> (10, 10, 780, 490));
    EXPECT_EQ (screen.cancelButton.getBounds(), juce::Rectangle<int> (10, 510, 385, 80));
    EXPECT_EQ (screen.agreeButton.getBounds(), juce::Rectangle<int> (405, 510, 385, 80));
    EXPECT_EQ (screen.cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ (screen.agreeButton.getButtonText(), "I Agree");
    EXPECT_EQ (screen.licenseEditor.getText(), "Licence agreement\nof the test package.");
    EXPECT_TRUE (screen.licenseEditor.isReadOnly());
    EXPECT_TRUE (screen.licenseEditor.isMultiLine());

    const auto isBackground = tovi::test::isColour (viewBackground, 0);

    // The background shows only around and between the children.
    for (const auto& gap : {juce::Rectangle<int> (0, 0, 800, 10), juce::Rectangle<int> (0, 500, 800, 10),
                            juce::Rectangle<int> (395, 510, 10, 80), juce::Rectangle<int> (0, 590, 800, 10),
                            juce::Rectangle<int> (0, 0, 10, 600), juce::Rectangle<int> (790, 0, 10, 600)})
        EXPECT_EQ (tovi::test::countPixels (picture, gap, isBackground), gap.getWidth() * gap.getHeight())
            << gap.toString();

    // Trimming 4 pixels from each side leaves out the children's edges, where the background may
    // show through. A button of 385 x 80 is checked over 377 x 72.
    for (const auto& child :
         {screen.licenseEditor.getBounds(), screen.cancelButton.getBounds(), screen.agreeButton.getBounds()})
        EXPECT_EQ (tovi::test::countPixels (picture, child.reduced (4), isBackground), 0) << child.toString();
}

TEST (InstallerView, AgreeingFadesTheScreenAndRunsTheSetUpOnce)
{
    StartedView started;
    auto& screen = *started.view->getLicenseScreen();
    const auto& rows = started.view->getInstallers();
    // The row must start without a button text, otherwise the text awaited below would not prove
    // that the click caused it.
    ASSERT_EQ (rows[1]->getFormatName(), "VST3");
    ASSERT_EQ (rows[1]->enableToggle.getButtonText(), "");

    screen.agreeButton.triggerClick();

    EXPECT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return rows[1]->enableToggle.getButtonText() == "VST3 64bit"; }, 10000));
    // The screen stays visible while it fades, so its disappearance has to be waited for as well.
    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return ! screen.isVisible(); }, 10000));
    EXPECT_EQ (started.installation.quitRequests, 0);
}

TEST (InstallerView, CancelButtonsQuitWithoutAReturnValue)
{
    // Each button gets a fresh view, so the quit request counted below can come from that button
    // alone.
    for (const auto onLicenceScreen : {true, false})
    {
        StartedView started;
        // The main view's own button is reached as its first child, which ties this test to the
        // order in which the view adds its children. The text check confirms that the right button
        // was found.
        auto& button = onLicenceScreen ? started.view->getLicenseScreen()->cancelButton
                                       : *dynamic_cast<juce::Button*> (started.view->getChildComponent (0));
        ASSERT_EQ (button.getButtonText(), "Cancel");

        button.triggerClick();
        // The result of the wait is not needed: after a timeout the count is still 0 and the next
        // check fails.
        tovi::test::pumpMessagesUntil ([&] { return started.installation.quitRequests > 0; }, 10000);

        EXPECT_EQ (started.installation.quitRequests, 1);
        EXPECT_TRUE (started.installation.returnValues.empty());
    }
}

TEST (InstallerView, HeaderShowsTheLogoAndTheProductLineInFixedAreas)
{
    StartedView started;
    // The text search below reaches down to y = 110, while the licence screen begins at y = 100,
    // so the screen is hidden first.
    started.view->getLicenseScreen()->setVisible (false);
    const auto picture = tovi::test::takeSnapshot (*started.view, "header");

    // The 200 x 40 red picture, scaled by min (600 / 200, 50 / 40) and centred in (100, 20, 600, 50).
    const auto red =
        tovi::test::findPixels (picture, {0, 0, 800, 78}, tovi::test::isColour (juce::Colours::red, 8));
    // The scale is min (3, 1.25) = 1.25, which gives 250 x 50, and centring gives x = 100 + (600 -
    // 250) / 2 = 275.
    EXPECT_EQ (red, juce::Rectangle<int> (275, 20, 250, 50));

    // "Convolution Reverb 1.1.38" in half-transparent white on the background, within (0, 80, 800, 20).
    const auto textColour =
        tovi::test::paintedOver (viewBackground, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    // Brightness also catches the blended edges of the letters, which an exact colour would miss.
    // The search area extends 10 pixels above and below the text's own area, so text that strays
    // out of it is found and fails the limits below.
    const auto text = tovi::test::findPixels (
        picture, {0, 70, 800, 40},
        [&] (juce::Colour c) { return c.getBrightness() > viewBackground.getBrightness() + 0.1f; });
    ASSERT_FALSE (text.isEmpty());
    EXPECT_GE (text.getY(), 80);
    EXPECT_LE (text.getBottom(), 100);
    EXPECT_NEAR (text.getCentreX(), 400, 3);
    EXPECT_GT (tovi::test::countPixels (picture, text, tovi::test::isColour (textColour, 12)), 0);
}

TEST (InstallerView, ControlOptionClickOpensTheLogWithReportCommandLineAndStartUpLog)
{
    StartedView started;
    auto& view = *started.view;

    // Control alone must leave the log closed; the editor's empty text shows that it did.
    view.mouseDown (clickOn (view, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ (view.getLogEditorText(), "");

    view.mouseDown (clickOn (
        view, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier)));

    const auto text = view.getLogEditorText();
    // The system report (the editor keeps its line breaks as "\n"), then the command line and
    // the start-up log.
    EXPECT_TRUE (text.startsWith ("\n"));
    EXPECT_TRUE (text.contains ("\nCPU has SSE2:"));
    EXPECT_TRUE (text.endsWith ("\nCommandLine:root \"" + started.installation.home.getFullPathName() +
                                "\"\n" + view.getLogText()));

    // The log text is read again after the line was added, so this holds only if the new line goes
    // to the editor and not into the start-up log.
    view.addLogLine ("Installing VST3");
    EXPECT_TRUE (view.getLogEditorText().endsWith (view.getLogText() + "Installing VST3\n"));
}

TEST (InstallerView, ProgressViewFillsTheDonePartFromTheLeft)
{
    MainContentComponent::ProgressComponent progress;
    progress.setSize (400, 100);
    // A quarter of 400 pixels puts the border at x = 100. The samples at x = 50 and x = 150 lie on
    // either side of it, and y = 5 keeps them clear of the centred text.
    progress.progress = 0.25f;
    progress.statusText = "Installing";

    const auto picture = tovi::test::takeSnapshot (progress, "progress");

    EXPECT_TRUE (tovi::test::isColour (juce::Colour (0xffd3d3d3), 0) (picture.getPixelAt (50, 5)));
    EXPECT_TRUE (tovi::test::isColour (juce::Colour (0xffffffff), 0) (picture.getPixelAt (150, 5)));
    EXPECT_TRUE (tovi::test::isColour (juce::Colour (0xff000000), 0) (picture.getPixelAt (0, 50)));

    // The area is inset by one pixel so that the black outline is not taken for text.
    const auto text = tovi::test::findPixels (picture, {1, 1, 398, 98}, tovi::test::isDarkerThan (0.35f));
    ASSERT_FALSE (text.isEmpty());
    EXPECT_NEAR (text.getCentreX(), 200, 4);
}

} // namespace
