#include "support/ProgramRun.h"
#include "tools/ToolsTestSupport.h"

#include "editor/Tovi3AudioProcessorEditorScaleWrapper.h"
#include "editor/Tovi3AudioProcessorWithEditor.h"
#include "gui/GuiTestSupport.h"
#include "gui/frame/FileTreeBrowser.h"
#include "gui/frame/StandardTopComponent.h"
#include "skins/SkinColourReference.h"
#include "support/ComponentSnapshot.h"
#include "support/DesktopWindows.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
constexpr int hostSettleMs = 1500;

// The rate and block size the host prepares the plug-in with when the command line names none.
constexpr double hostDefaultRate = 48000.0;
constexpr int hostDefaultBlockSize = 512;

// The impulse view's first build, generous for a sanitized build on a loaded machine.
constexpr int impulseBuildTimeoutMs = 180000;

void installSnapshotLibrary()
{
    static const auto folder = tovi::test::installLibraryForThisUser ({"Church true stereo.tovi3"});
    (void) folder;
}

/** The host's wait for a ready editor (--ready-timeout), as long as the impulse view's build may
    take here. */
const juce::String hostReadyTimeoutSeconds (impulseBuildTimeoutMs / 1000);

/** The host program's run; its own wait for the impulse view lies well within the time-out. */
tovi::test::ProgramRun runHostProgram (const juce::StringArray& arguments, int timeoutMs = 400000)
{
    const auto run = tovi::test::runProgram (arguments, timeoutMs);
    EXPECT_TRUE (run.started && ! run.timedOut) << run.output;
    return run;
}

/** A fresh editor in this process, prepared as the host prepares the plug-in and shown as the
    host shows it once its impulse view is built and it settled; the areas whose pictures change
    from moment to moment or from format to format (the status line, the mix panel with its
    meters), the impulse's waveform display and the skin's diagram background. */
struct FreshEditorPicture
{
    juce::Image picture;
    juce::Array<juce::Rectangle<int>> masks;
    juce::Rectangle<int> waveformArea;
    juce::Colour diagramBackground;
};

FreshEditorPicture takeFreshEditorPicture()
{
    tovi::test::allowDesktopWindows();
    Tovi3AudioProcessorWithEditor processor;
    processor.setRateAndBufferSizeDetails (hostDefaultRate, hostDefaultBlockSize);
    processor.prepareToPlay (hostDefaultRate, hostDefaultBlockSize);
    std::unique_ptr<Tovi3AudioProcessorEditorScaleWrapper> wrapper (
        dynamic_cast<Tovi3AudioProcessorEditorScaleWrapper*> (processor.createEditor()));
    EXPECT_NE (wrapper, nullptr);
    FreshEditorPicture fresh;

    if (wrapper == nullptr)
        return fresh;

    wrapper->addToDesktop (0);
    wrapper->setVisible (true);
    auto& editor = *wrapper->getContent();
    EXPECT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return editor.getImpulseRenderer().getPublished().numSamples > 0; }, impulseBuildTimeoutMs));
    tovi::test::pumpMessagesFor (hostSettleMs);
    fresh.picture = tovi::test::takeSnapshot (*wrapper, "fresh-editor");

    auto& topBar = *editor.getFrame().topBar;
    fresh.masks.add (juce::Rectangle<int>::leftTopRightBottom (
        topBar.getExtraLogoX() + 75, 0, topBar.getRightGroupLeft(), topBar.getHeight()));
    fresh.masks.add (editor.getMixFrame().getBounds());

    auto& waveform = editor.getImpulseDiagram().getWaveformDisplay();
    fresh.waveformArea = wrapper->getLocalArea (&waveform, waveform.getLocalBounds()).reduced (2);

    fresh.diagramBackground =
        VantLib::SkinColourReference (VantLib::SkinColourIds::Diagram_Background).getColour();

    wrapper->removeFromDesktop();
    wrapper.reset();
    processor.releaseResources();

    using SelectionTimer = VantLib::FileTreeBrowser::SelectDeeplyNestedFileTimer;

    for (auto* timer : juce::Array<SelectionTimer*> (SelectionTimer::getLiveTimers()))
        timer->timerCallback();

    return fresh;
}

/** The pixels of the waveform display that differ from the skin's diagram background. */
int impulsePixels (const juce::Image& picture, const FreshEditorPicture& fresh)
{
    const auto isBackground = tovi::test::isColour (fresh.diagramBackground, 8);
    return tovi::test::countPixels (picture, fresh.waveformArea,
                                    [&] (juce::Colour c) { return ! isBackground (c); });
}

/** The share of the pixels outside the masks that are equal within 2 steps in each channel. */
double shareOfEqualPixels (const juce::Image& a, const juce::Image& b,
                           const juce::Array<juce::Rectangle<int>>& masks)
{
    int compared = 0, equal = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto masked =
                std::any_of (masks.begin(), masks.end(), [x, y] (auto r) { return r.contains (x, y); });

            if (masked)
                continue;

            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            ++compared;
            equal += std::abs (p.getRed() - q.getRed()) <= 2 && std::abs (p.getGreen() - q.getGreen()) <= 2 &&
                             std::abs (p.getBlue() - q.getBlue()) <= 2
                         ? 1
                         : 0;
        }
    }

    return compared > 0 ? (double) equal / (double) compared : 0.0;
}
} // namespace

TEST (HostEditorSnapshot, bothFormatsWriteThePictureOfTheFreshEditorTakenFromTheXServer)
{
    installSnapshotLibrary();
    const auto fresh = takeFreshEditorPicture();
    ASSERT_EQ (fresh.picture.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
    ASSERT_FALSE (fresh.waveformArea.isEmpty());
    // "Church true stereo", seconds of reverberation, covers much of the display; without it only
    // the grid, the markers and the envelope's label stand out from the background (about 6 %).
    const auto leastImpulsePixels = fresh.waveformArea.getWidth() * fresh.waveformArea.getHeight() / 5;
    EXPECT_GT (impulsePixels (fresh.picture, fresh), leastImpulsePixels);

    juce::Image vstPicture;

    for (const auto& plugin : {tovi::test::getVstPlugin(), tovi::test::getVst3Plugin()})
    {
        const auto png = tovi::test::makeTemporaryFolder ("snapshot").getChildFile ("Tovi3 editor.png");
        const auto run = runHostProgram ({tovi::test::getHostProgram().getFullPathName(), "--plugin",
                                          plugin.getFullPathName(), "--editor-snapshot",
                                          png.getFullPathName(), "--ready-timeout", hostReadyTimeoutSeconds});

        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (png.getFullPathName())) << run.output;
        EXPECT_FALSE (run.output.contains ("not ready")) << run.output;

        const auto picture = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (picture.isValid()) << plugin.getFileName();
        ASSERT_EQ (picture.getBounds(), fresh.picture.getBounds()) << plugin.getFileName();
        EXPECT_GT (impulsePixels (picture, fresh), leastImpulsePixels) << plugin.getFileName();

        // The VST3 editor shows what the VST 2 editor shows, the status line with the format's
        // name left out.
        if (plugin.hasFileExtension ("vst3"))
            EXPECT_GE (shareOfEqualPixels (picture, vstPicture, fresh.masks), 0.95) << plugin.getFileName();
        else
            EXPECT_GE (shareOfEqualPixels (picture, fresh.picture, fresh.masks), 0.95)
                << plugin.getFileName();

        vstPicture = picture;
    }
}

TEST (HostEditorSnapshot, withoutAContentLibraryBothFormatsSayThatNoImpulseIsLoaded)
{
    // A home where no library was ever installed: the plug-in loads no impulse, which its state
    // chunk tells the host in both formats.
    const auto home = tovi::test::makeTemporaryFolder ("empty home");

    for (const auto& plugin : {tovi::test::getVstPlugin(), tovi::test::getVst3Plugin()})
    {
        const auto png = tovi::test::makeTemporaryFolder ("snapshot").getChildFile ("Tovi3 editor.png");
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto run = runHostProgram (
            {"/usr/bin/env", "HOME=" + home.getFullPathName(),
             "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
             "XDG_DATA_HOME=" + home.getChildFile (".local/share").getFullPathName(),
             tovi::test::getHostProgram().getFullPathName(), "--plugin", plugin.getFullPathName(),
             "--editor-snapshot", png.getFullPathName(), "--ready-timeout", "2", "--settle", "0"},
            120000);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (
            "The plug-in has no impulse loaded, so its impulse view has nothing to show: is the content "
            "library missing (tovi_make_library or the installer puts it in place)?"))
            << plugin.getFileName() << "\n"
            << run.output;
        EXPECT_TRUE (run.output.contains (png.getFullPathName())) << run.output;
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (png).getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
        // Loading the plug-in takes seconds in a sanitized build; the wait adds its 2 s at most.
        EXPECT_LT (seconds, 60.0) << run.output;
    }
}

TEST (HostEditorSnapshot, pastTheTimeOutWithAnImpulseLoadedTheHostNamesWhatItSawAndBlamesNoLibrary)
{
    installSnapshotLibrary();

    // No time to wait: the picture is taken before the editor can be ready, in VST 2 before the
    // plug-in calls its impulse view ready or, should it be that quick, before the picture has held
    // still long enough.
    const std::pair<juce::File, juce::StringArray> cases[] = {
        {tovi::test::getVstPlugin(),
         {"The plug-in did not say that its editor's impulse view was ready within 0 s (--ready-timeout); "
          "its picture was taken anyway.",
          "The editor did not settle within 0 s (--ready-timeout): its picture kept changing or the plug-in "
          "kept working; its picture was taken anyway."}},
        {tovi::test::getVst3Plugin(),
         {"The editor did not settle within 0 s (--ready-timeout): its picture kept changing or the plug-in "
          "kept working; its picture was taken anyway."}},
    };

    for (const auto& [plugin, causes] : cases)
    {
        const auto png = tovi::test::makeTemporaryFolder ("snapshot").getChildFile ("Tovi3 editor.png");
        const auto run = runHostProgram ({tovi::test::getHostProgram().getFullPathName(), "--plugin",
                                          plugin.getFullPathName(), "--editor-snapshot",
                                          png.getFullPathName(), "--ready-timeout", "0", "--settle", "0"});

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (std::any_of (causes.begin(), causes.end(),
                                  [&] (auto& cause) { return run.output.contains (cause); }))
            << plugin.getFileName() << "\n"
            << run.output;
        EXPECT_FALSE (run.output.contains ("impulse loaded")) << run.output;
        EXPECT_FALSE (run.output.contains ("content library")) << run.output;
        EXPECT_TRUE (png.existsAsFile()) << run.output;
    }
}

TEST (HostEditorSnapshot, withoutADisplayTheHostSaysSoAndWritesNothing)
{
    const auto png = tovi::test::makeTemporaryFolder ("snapshot").getChildFile ("Tovi3 editor.png");
    const auto run = runHostProgram (
        {"/usr/bin/env", "-u", "DISPLAY", tovi::test::getHostProgram().getFullPathName(), "--plugin",
         tovi::test::getVstPlugin().getFullPathName(), "--editor-snapshot", png.getFullPathName()});

    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (
        run.output.contains ("Can't open the editor for its picture: no X display (DISPLAY is not set)"))
        << run.output;
    EXPECT_FALSE (png.exists());
    EXPECT_EQ (png.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
