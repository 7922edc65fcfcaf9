// The editor base's OpenGL drawing under Xvfb with Mesa's software renderer: the availability
// test, the guard across runs of the host, the probe's viewport read back from the context,
// errors, the process-wide lock and detaching. Tests that need OpenGL skip without it.

#include "EditorTestSupport.h"

#include "support/ComponentSnapshot.h"

#include <cmath>
#include <condition_variable>
#include <limits>
#include <thread>

using namespace tovi::test;
using namespace tovi::test::editor;
using tovi::test::widgets::DesktopHost;

namespace
{
/** Ends the process when a step that must not hang has not ended within a minute. */
class HangWatchdog
{
public:
    // The text is kept as a pointer, not copied, so it has to outlive the watchdog. A string
    // literal does.
    explicit HangWatchdog (const char* whatToWatch)
        : what (whatToWatch)
        , thread ([this] { watch(); })
    {
    }

    ~HangWatchdog()
    {
        {
            // The flag is set under the mutex, so the waiting thread can't miss it between testing
            // the predicate and going to sleep. The join then keeps the thread from touching
            // members that are being destroyed.
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        condition.notify_all();
        thread.join();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);

        // The predicate ignores spurious wake-ups and returns at once if the guarded step ended
        // before the thread got here. A false result means 60 seconds passed without the flag. The
        // process is then aborted, because a blocked thread could never report a failed
        // expectation.
        if (! condition.wait_for (lock, std::chrono::seconds (60), [this] { return finished; }))
        {
            std::fprintf (stderr, "Hung: %s\n", what);
            std::abort();
        }
    }

    const char* what;
    std::mutex mutex;
    std::condition_variable condition;
    bool finished = false;
    // Declared last on purpose: members are initialised in order, and the thread starts using the
    // mutex, the condition and the flag as soon as it exists.
    std::thread thread;
};

/** An editor put on the desktop over a product whose OpenGL keys are set as given. */
struct OpenGLFixture
{
    // Passing the same home folder to several fixtures makes each one a later run that finds what
    // the previous one saved. By default each fixture gets a new folder.
    explicit OpenGLFixture (bool checked, const juce::File& home = makeTemporaryFolder ("home"))
        : product (home)
    {
        isOpenGLAvailable(); // also keeps the driver loaded to the end

        // The keys must be in place before the editor is built, as its constructor runs the crash
        // check. The indicator is removed, so that check finds no interrupted attachment.
        writeOpenGLState (product.file(), true, checked, {});
        // Without the frame, which would take the lists' lines into its message box.
        editor = std::make_unique<ProbeEditor> (&product, false);
        host = std::make_unique<DesktopHost> (*editor);
    }

    ~OpenGLFixture()
    {
        // The host lets go of the editor before the editor is destroyed, and the product, as the
        // first member, goes last.
        host.reset();
        editor.reset();
    }

    /** Steps the re-evaluation and waits for the availability test's answer, if one runs. */
    bool attach()
    {
        editor->stepOpenGLSetting();
        // If no availability test was started, the condition holds at once and only the attachment
        // is checked. A timeout of 30 seconds gives false.
        return pumpMessagesUntil ([this] { return editor->getAvailabilityChecker() == nullptr; }, 30000) &&
               editor->getOpenGLContext().isAttached();
    }

    bool renderFrames (int count)
    {
        // Counting starts from the frames drawn so far, so only new ones satisfy the wait. The
        // renderer raises its counter after storing the picture and viewport, so both can be read
        // once this returns true.
        const int before = editor->probeRenderer.frames;
        return pumpMessagesUntil ([&] { return editor->probeRenderer.frames >= before + count; }, 30000);
    }

    EditorProduct product;
    std::unique_ptr<ProbeEditor> editor;
    std::unique_ptr<DesktopHost> host;
};

/** The probe's area in OpenGL's pixels: scaled, flipped against the editor's height, rounded
    outward. */
juce::Rectangle<int> expectedProbeViewport (double scale, int editorHeight)
{
    // Worked out apart from the renderer's own conversion. With scale 1.25 and height 768, the
    // probe spans 62.5 to 212.5 from the top of 960 pixels. OpenGL counts from the bottom, so that
    // is 747.5 to 897.5, rounded outward to 747 and 898: a height of 151.
    const auto area = ProbeEditor::probeArea.toDouble() * scale;
    const auto height = editorHeight * scale;
    const auto left = (int) std::floor (area.getX());
    const auto bottom = (int) std::floor (height - area.getBottom());
    return {left, bottom, (int) std::ceil (area.getRight()) - left,
            (int) std::ceil (height - area.getY()) - bottom};
}
} // namespace

TEST (EditorOpenGL, theFirstAttachmentOnAMachinePassesTheAvailabilityTestAndIsGuardedUntilItsTimerFires)
{
    if (! isOpenGLAvailable())
        GTEST_SKIP() << "no OpenGL on this X server";

    OpenGLFixture fixture (false);
    auto& editor = *fixture.editor;
    auto& product = fixture.product;
    // An unchecked machine waits 1000 ms before the setting is evaluated, a checked one 1 ms, as
    // the next test expects.
    EXPECT_EQ (editor.getOpenGLSettingDelay(), 1000) << "not checked yet";

    editor.stepOpenGLSetting();
    auto* checker = editor.getAvailabilityChecker();
    ASSERT_NE (checker, nullptr);
    EXPECT_EQ (checker->getParentComponent(), &editor);
    EXPECT_EQ (checker->getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
    // The false value has to be on disk before the driver is touched. If the host died during the
    // attachment, this is the trace by which the next run's first editor recognises it.
    EXPECT_EQ (savedValue (product, "OpenGLErrorIndicatorFlag").toString(), "0")
        << "saved before the attachment";
    EXPECT_TRUE (product.isOpenGLErrorDetectionRunning());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.getAvailabilityChecker() == nullptr; }, 30000));
    EXPECT_TRUE (product.messages().contains ("Open GL detected"));
    EXPECT_EQ (savedValue (product, "OpenGLChecked").toString(), "1");
    EXPECT_TRUE (editor.getOpenGLContext().isAttached());
    EXPECT_EQ (editor.getOpenGLContext().getTargetComponent(), &editor);
    // Success of the availability test doesn't lift the guard: the editor's own attachment is
    // covered as well, until the detection ends.
    EXPECT_EQ (savedValue (product, "OpenGLErrorIndicatorFlag").toString(), "0");
    EXPECT_EQ (editor.openGLSetups, 1);
    EXPECT_EQ (editor.probe.getParentComponent(), &editor);
    EXPECT_TRUE (editor.probe.isVisible());

    // Called directly in place of its timer. Only this step sets the flag to true and so records
    // that the attachment was survived.
    product.endOpenGLErrorDetection();
    EXPECT_TRUE (product.file().getBoolValue ("OpenGLErrorIndicatorFlag", false));

    ASSERT_TRUE (fixture.renderFrames (3));
    // The scale is taken from the context, so the expected viewport is right on a scaled display
    // too.
    const auto scale = editor.getOpenGLContext().getRenderingScale();
    EXPECT_EQ (editor.probeRenderer.getViewport(), expectedProbeViewport (scale, editor.getHeight()));

    const auto frame = editor.probeRenderer.getFrame();
    juce::ImageComponent shown;
    shown.setImage (frame);
    shown.setSize (frame.getWidth(), frame.getHeight());
    const auto picture = takeSnapshot (shown, "opengl-probe");
    // The picture is exactly as large as the frame that was read back, so each pixel must have the
    // clear colour. One that differs would mean that the viewport reached beyond what was cleared.
    EXPECT_EQ (countPixels (picture, picture.getBounds(), isColour (ProbeRenderer::clearColour)),
               picture.getWidth() * picture.getHeight());
    EXPECT_GE (editor.getMultiRenderer().getFrameTime(), 1.0);
    EXPECT_TRUE (editor.getMultiRenderer().isActive());
}

TEST (EditorOpenGL, onceCheckedEveryAttachmentFollowsAtOnceStillGuardedAndASecondCallDoesNothing)
{
    if (! isOpenGLAvailable())
        GTEST_SKIP() << "no OpenGL on this X server";

    OpenGLFixture fixture (true);
    auto& editor = *fixture.editor;
    auto& product = fixture.product;
    EXPECT_EQ (editor.getOpenGLSettingDelay(), 1);

    editor.stepOpenGLSetting();
    EXPECT_EQ (editor.getAvailabilityChecker(), nullptr);
    EXPECT_TRUE (editor.getOpenGLContext().isAttached());
    EXPECT_EQ (savedValue (product, "OpenGLErrorIndicatorFlag").toString(), "0");
    EXPECT_EQ (editor.openGLSetups, 1);

    // The flag is set to true as a marker. A second error detection would write false again, so
    // finding true after the repeated call shows that none was started.
    product.file().setValue ("OpenGLErrorIndicatorFlag", true);
    // The child count would reveal a second availability checker or another component added by the
    // repeated call.
    const auto children = editor.getNumChildComponents();
    editor.attachOpenGL();
    EXPECT_TRUE (product.file().getBoolValue ("OpenGLErrorIndicatorFlag", false))
        << "no second error detection";
    EXPECT_EQ (editor.openGLSetups, 1);
    EXPECT_EQ (editor.getNumChildComponents(), children);
    EXPECT_EQ (editor.getOpenGLContext().getTargetComponent(), &editor);
    ASSERT_TRUE (fixture.renderFrames (2));
}

TEST (EditorOpenGL, anErrorReportedByARendererFallsBackToSoftwareAndKeepsTheSetting)
{
    if (! isOpenGLAvailable())
        GTEST_SKIP() << "no OpenGL on this X server";

    OpenGLFixture fixture (true);
    auto& editor = *fixture.editor;
    ASSERT_TRUE (fixture.attach());
    ASSERT_TRUE (fixture.renderFrames (1));
    const auto softwareSetups = editor.softwareSetups;

    // The next frame takes this request and clears it in one atomic step, so the error is reported
    // once, from the OpenGL thread. The editor can detach only later on the message thread, which
    // is why the test pumps.
    editor.probeRenderer.reportError = true;

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! editor.getOpenGLContext().isAttached(); }, 30000));
    EXPECT_TRUE (pumpMessagesUntil (
        [&] { return fixture.product.errors().contains ("GL Error:probe failure"); }, 5000))
        << fixture.product.errors().joinIntoString ("|");
    EXPECT_EQ (editor.softwareSetups, softwareSetups + 1);
    EXPECT_TRUE (fixture.product.file().getBoolValue ("OpenGLEnabled", false));
}

TEST (EditorOpenGL, anErrorReportedJustBeforeTheEditorClosesDoesNothing)
{
    OpenGLFixture fixture (true);
    fixture.editor->stepOpenGLSetting();
    // A copy of the callback, so the call doesn't depend on the renderer inside the editor.
    auto onError = fixture.editor->probeRenderer.onError;
    ASSERT_NE (onError, nullptr);

    // The report comes in while no messages are pumped, and the editor is destroyed before any
    // reaction can run. Draining afterwards gives a queued reaction its chance: it must neither
    // touch the dead editor nor add the error line.
    onError ("too late");
    fixture.host.reset();
    fixture.editor.reset();

    EXPECT_TRUE (drainPendingMessages());
    EXPECT_FALSE (fixture.product.errors().joinIntoString ("|").contains ("too late"));
}

TEST (EditorOpenGL, aFrameIsSkippedWhileAnAttachOrDetachHoldsTheLock)
{
    VantLib::MultiRenderer renderer;
    std::atomic<bool> rendered{false};

    {
        const juce::ScopedWriteLock attaching (VantLib::MultiRenderer::getOpenGLLock());
        // A second thread is needed, since JUCE's read-write lock lets the thread that holds the
        // write lock also take the read lock, and the frame would not be skipped.
        std::thread openGLThread (
            [&]
            {
                renderer.renderOpenGL();
                rendered = true;
            });
        // Joined while the write lock is still held. If rendering waited for the lock instead of
        // skipping the frame, the test would hang here.
        openGLThread.join();
    }

    EXPECT_TRUE (rendered);
    EXPECT_EQ (renderer.getSkippedFrames(), 1);
    EXPECT_EQ (renderer.getFrameTime(), 0.0);

    renderer.renderOpenGL(); // no context: nothing drawn, nothing skipped
    EXPECT_EQ (renderer.getSkippedFrames(), 1);
    EXPECT_GT (renderer.getFrameTime(), 0.0);
}

TEST (EditorOpenGL, viewportsAreScaledFlippedAndRoundedOutward)
{
    struct Case
    {
        juce::Rectangle<int> area;
        int height;
        double scale;
        juce::Rectangle<int> viewport;
    };

    // The second row: height 768 at scale 2 is 1536, the area's lower edge lies at 170 x 2 = 340,
    // so the viewport starts at 1196. The fourth rounds 7.5 up to 8 in both directions. In the
    // last, 8000000000 doesn't fit an int and is limited to its maximum.
    const Case cases[] = {
        {{100, 50, 200, 120}, 768, 1.0, {100, 598, 200, 120}},
        {{100, 50, 200, 120}, 768, 2.0, {200, 1196, 400, 240}},
        {{1, 1, 3, 3}, 10, 1.5, {1, 9, 5, 5}}, // 1.5 .. 6 across, 9 .. 13.5 up
        {{0, 0, 10, 10}, 10, 0.75, {0, 0, 8, 8}},
        {{0, 0, 2000000000, 10}, 10, 4.0, {0, 0, std::numeric_limits<int>::max(), 40}},
    };

    for (const auto& c : cases)
        EXPECT_EQ (VantLib::MultiRenderer::toViewport (c.area, c.height, c.scale), c.viewport)
            << c.area.toString() << " x " << c.scale;
}

TEST (EditorOpenGL, detachingDuringASlowFrameNeverDeadlocks)
{
    if (! isOpenGLAvailable())
        GTEST_SKIP() << "no OpenGL on this X server";

    OpenGLFixture fixture (true);
    auto& editor = *fixture.editor;
    ASSERT_TRUE (fixture.attach());
    // Each frame from now on sleeps 200 ms. Waiting for the flag makes the detach fall into a
    // frame that is really in progress, the situation where both threads could wait for each
    // other.
    editor.probeRenderer.slowFrameMs = 200;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return editor.probeRenderer.inSlowFrame.load(); }, 30000));

    {
        const HangWatchdog watchdog ("detachOpenGL during a frame");
        editor.detachOpenGL();
    }

    EXPECT_FALSE (editor.getOpenGLContext().isAttached());
    // The closing callback must have run once by the time the detach returns, so no frame can
    // follow.
    EXPECT_EQ (editor.probeRenderer.contextsClosed, 1);
}

TEST (EditorOpenGL, turningOpenGLOffInOneEditorDetachesEveryOpenEditor)
{
    if (! isOpenGLAvailable())
        GTEST_SKIP() << "no OpenGL on this X server";

    OpenGLFixture first (true);
    // A second editor on the same product, so both depend on one setting. It is declared after the
    // fixture and therefore destroyed before the product it uses.
    auto second = std::make_unique<ProbeEditor> (&first.product, false);
    DesktopHost secondHost (*second);
    ASSERT_TRUE (first.attach());
    second->stepOpenGLSetting();
    ASSERT_TRUE (second->getOpenGLContext().isAttached());
    // Both contexts drawing: a context detached while Mesa still sets it up may crash the driver.
    ASSERT_TRUE (pumpMessagesUntil (
        [&] { return first.editor->probeRenderer.frames > 0 && second->probeRenderer.frames > 0; }, 30000));

    // The setting is changed through the product, not through either editor. Both have to learn of
    // it by themselves, which may take messages, so the test pumps.
    first.product.setOpenGLEnabled (false);

    EXPECT_TRUE (pumpMessagesUntil (
        [&] {
            return ! first.editor->getOpenGLContext().isAttached() &&
                   ! second->getOpenGLContext().isAttached();
        },
        30000));
}

TEST (EditorOpenGL, aHostThatEndsDuringAnAttachmentCostsOneRunAndACleanCloseNone)
{
    // All runs below share this folder, so what one saves decides what the next one finds.
    const auto home = makeTemporaryFolder ("home");

    // A run that closes its editor cleanly within the guarded 5 s.
    {
        OpenGLFixture run (true, home);
        run.editor->stepOpenGLSetting();
        EXPECT_EQ (savedValue (run.product, "OpenGLErrorIndicatorFlag").toString(), "0");
    }

    {
        EditorProduct nextRun (home);
        ProbeEditor editor (&nextRun);
        EXPECT_FALSE (nextRun.openGLFailureNoticePending);
        EXPECT_TRUE (nextRun.file().getBoolValue ("OpenGLEnabled", false));
    }

    // A run that ends in the middle: what the next run finds is what was on disk then.
    std::unique_ptr<EditorProduct> nextRun;

    {
        OpenGLFixture run (true, home);
        run.editor->stepOpenGLSetting();
        // The next product loads its properties while the running editor still has the false flag
        // on disk. The fixture then closes cleanly at the end of the block, but that comes too
        // late to alter what was loaded, so the load stands for a host that ended here.
        nextRun = std::make_unique<EditorProduct> (home);
    }

    {
        ProbeEditor editor (nextRun.get());
        EXPECT_TRUE (nextRun->openGLFailureNoticePending);
        EXPECT_FALSE (nextRun->file().getBoolValue ("OpenGLEnabled", true));
        EXPECT_EQ (savedValue (*nextRun, "OpenGLEnabled").toString(), "0");
        EXPECT_EQ (savedValue (*nextRun, "OpenGLChecked").toString(), "0");

        // With the setting turned off, the step must neither attach nor start a new availability
        // test. The interruption costs this run its OpenGL drawing.
        editor.stepOpenGLSetting();
        EXPECT_FALSE (editor.getOpenGLContext().isAttached());
        EXPECT_EQ (editor.getAvailabilityChecker(), nullptr);
    }
}

// Runs for real on a display without GLX, where ctest starts it (gui.EditorOpenGLWithoutGlx, see
// without-glx.sh); on any other display it skips.
TEST (EditorOpenGLWithoutGlx, theEditorDrawsInSoftwareSaysSoOnceAndNeverAttaches)
{
    if (isOpenGLAvailable())
    {
        // The variable marks a display that is supposed to lack GLX. If GLX is there all the same,
        // the test fails, since a skip would hide that the setup no longer covers this case.
        if (std::getenv ("TOVI_DISPLAY_WITHOUT_GLX") != nullptr)
            FAIL() << "the display meant to lack GLX offers it";

        GTEST_SKIP() << "this display offers GLX";
    }

    EXPECT_FALSE (VantLib::GLAvailabilityChecker::canCreateContext (juce::OpenGLPixelFormat (8, 8, 16, 0)));

    // Not yet checked on this machine (the availability test would attach), then checked (the
    // editor itself would attach).
    for (const bool checked : {false, true})
    {
        OpenGLFixture fixture (checked);
        auto& editor = *fixture.editor;

        // The timer step, a direct attachment, a delayed restart and another timer step all have
        // to be refused. None may start a checker, an attachment or the error detection.
        editor.stepOpenGLSetting();
        editor.attachOpenGL();
        editor.restartOpenGLLater();
        editor.stepOpenGLSetting();

        EXPECT_EQ (editor.getOpenGLAttachmentCount(), 0) << checked;
        EXPECT_EQ (editor.getAvailabilityChecker(), nullptr) << checked;
        EXPECT_FALSE (editor.getOpenGLContext().isAttached()) << checked;
        EXPECT_EQ (editor.openGLSetups, 0) << checked;
        // The whole error list is compared, so after these four attempts the message must stand
        // there exactly once and alone.
        EXPECT_EQ (fixture.product.errors(),
                   juce::StringArray ("Necessary GL extensions could not be loaded"))
            << checked;
        EXPECT_FALSE (fixture.product.isOpenGLErrorDetectionRunning()) << checked;

        // Drawn in software: the window shows the editor's background.
        const auto picture = editor.createComponentSnapshot (editor.getLocalBounds());
        // The fixture builds its editor without the frame, so two opposite corners are enough to
        // show that the background was painted over the full size.
        EXPECT_EQ (picture.getPixelAt (10, 10), ProbeEditor::background) << checked;
        EXPECT_EQ (picture.getPixelAt (editor.getWidth() - 10, editor.getHeight() - 10),
                   ProbeEditor::background)
            << checked;
    }
}
