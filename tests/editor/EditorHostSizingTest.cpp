#include "editor/ReverbEditorTestSupport.h"

#include "gui/frame/ScaleHelper.h"
#include "host/XWindowGrab.h"
#include "support/ComponentSnapshot.h"
#include "support/DesktopWindows.h"
#include "support/ForeignWindow.h"
#include "support/MessageLoop.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace tovi::test::reverbeditor;
using tovi::test::drainPendingMessages;
using tovi::test::widgets::DesktopHost;

namespace
{
/** The reverb editor counting its layout passes. A layout that runs itself again without end
    would keep JUCE's message queue busy for good (it dispatches until the queue is empty): past a
    cap the passes stop, so such a test ends and fails on its count. */
class CountingEditor : public Tovi3AudioProcessorEditor
{
public:
    using Tovi3AudioProcessorEditor::Tovi3AudioProcessorEditor;

    void layoutContent() override
    {
        if (++passes <= 1000)
            Tovi3AudioProcessorEditor::layoutContent();
    }

    int passes = 0;
};

using CountingWrapper = VantLib::ScaleAbleAudioProcessEditorWrapper<CountingEditor>;

/** The wrapper keeping the area it has drawn since the test last cleared it. */
class DrawnAreaWrapper : public CountingWrapper
{
public:
    using CountingWrapper::CountingWrapper;

    void paint (juce::Graphics& g) override
    {
        drawn = drawn.getUnion (g.getClipBounds());
        CountingWrapper::paint (g);
    }

    juce::Rectangle<int> drawn;
};

/** Delivers what is queued, round after round, until a round lays nothing out; at most a bounded
    number of rounds, since an editor that keeps posting layouts to itself would hold a host's
    thread for good. Returns whether the editor came to rest. */
bool settles (const CountingEditor& editor)
{
    for (int round = 0; round < 20; ++round)
    {
        const auto before = editor.passes;
        drainPendingMessages();

        if (editor.passes == before)
            return true;
    }

    return false;
}

/** The window a VST3 host keeps for the editor: asked for a size when the editor changes its own,
    it takes the last size asked for later (once per round of its event loop), no smaller than its
    own least size (say, for a bar of controls above the editor), and gives the editor the size it
    took. */
class HostWindow : public juce::Component
{
public:
    HostWindow (juce::Component& editorToHold, juce::Point<int> leastSizeToUse)
        : editor (editorToHold)
        , leastSize (leastSizeToUse)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    /** The user drags the host's window to a size. */
    void drag (juce::Point<int> size) { take ({0, 0, size.x, size.y}); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child != &editor || givingSize)
            return;

        if (! std::exchange (answerPending, true))
            juce::MessageManager::callAsync (
                [safeThis = SafePointer<HostWindow> (this)]
                {
                    if (safeThis != nullptr)
                    {
                        safeThis->answerPending = false;
                        safeThis->take (safeThis->editor.getBounds());
                    }
                });
    }

private:
    void take (juce::Rectangle<int> asked)
    {
        const juce::ScopedValueSetter<bool> giving (givingSize, true);
        setSize (juce::jmax (asked.getWidth(), leastSize.x), juce::jmax (asked.getHeight(), leastSize.y));
        editor.setBounds (getLocalBounds());
    }

    juce::Component& editor;
    const juce::Point<int> leastSize;
    bool givingSize = false;
    bool answerPending = false;
};

/** Ardour 7.3's VST3 window: asked for a size, the host gives it to the view at once (within the
    request), and its window takes a size later, once the plug-in's queued messages are done (its
    toolkit resizes when idle), never smaller than it was first shown, and gives the view that. */
class EchoingHostWindow : public juce::Component
{
public:
    explicit EchoingHostWindow (juce::Component& editorToHold)
        : editor (editorToHold)
        , leastSize (editorToHold.getWidth(), editorToHold.getHeight())
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    ~EchoingHostWindow() override { removeChildComponent (&editor); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child != &editor || givingSize)
            return;

        asked = editor.getBounds();
        give (asked);
    }

    /** The window takes the last size asked for, no smaller than its first. */
    void allocate()
    {
        give (
            {0, 0, juce::jmax (asked.getWidth(), leastSize.x), juce::jmax (asked.getHeight(), leastSize.y)});
    }

private:
    void give (juce::Rectangle<int> size)
    {
        const juce::ScopedValueSetter<bool> giving (givingSize, true);
        setSize (size.getWidth(), size.getHeight());
        editor.setBounds (getLocalBounds());
    }

    juce::Component& editor;
    const juce::Point<int> leastSize;
    juce::Rectangle<int> asked;
    bool givingSize = false;
};

/** Ardour 7.3's VST 2 window: asked for sizes, its toolkit gives the editor the last one once the
    plug-in's messages are done; then its window's own notice of the first size asked arrives
    late, and the host gives the editor that one again. */
class LateNoticeHostWindow : public juce::Component
{
public:
    explicit LateNoticeHostWindow (juce::Component& editorToHold)
        : editor (editorToHold)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
    }

    ~LateNoticeHostWindow() override { removeChildComponent (&editor); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child != &editor || givingSize)
            return;

        asked.add (editor.getBounds());

        if (asked.size() > 1)
            return;

        juce::MessageManager::callAsync (
            [safeThis = SafePointer<LateNoticeHostWindow> (this)]
            {
                if (safeThis == nullptr)
                    return;

                const auto sizes = std::exchange (safeThis->asked, {});
                safeThis->give (sizes.getLast());

                juce::MessageManager::callAsync (
                    [safeThis, first = sizes.getFirst()]
                    {
                        if (safeThis != nullptr)
                            safeThis->give (first);
                    });
            });
    }

private:
    void give (juce::Rectangle<int> size)
    {
        const juce::ScopedValueSetter<bool> giving (givingSize, true);
        setSize (size.getWidth(), size.getHeight());
        editor.setBounds (getLocalBounds());
    }

    juce::Component& editor;
    juce::Array<juce::Rectangle<int>> asked;
    bool givingSize = false;
};

juce::PropertiesFile& propertiesOf (EditorHarness& harness)
{
    return *harness.processor->getPluginProperties()->propertiesFile;
}

/** Opens the editor with the zoom stored at the factor. */
void openAtZoom (EditorHarness& harness, double factor)
{
    propertiesOf (harness).setValue ("ScaleFactor", factor);
    harness.open();
}

/** Zooms the editor as its menu does (without OpenGL's restart), and delivers what that queued. */
void zoom (EditorHarness& harness, float factor, bool limitToDisplay)
{
    VantLib::ScaleHelper::setScaleFactor (&propertiesOf (harness), factor, harness.wrapper->getContainer(),
                                          limitToDisplay, false);
    drainPendingMessages();
}

/** The editor has its own size, 1020 x 768, which is stored for the next opening. */
void expectItsOwnSize (EditorHarness& harness)
{
    EXPECT_EQ (harness.editor().getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
    EXPECT_EQ (harness.state().getInt ("GuiWidth", 1020), 1020);
    EXPECT_EQ (harness.state().getInt ("GuiHeight", 768), 768);
}

/** A new instance given the processor's saved state opens at 1020 x 768. */
void expectReopensAt1020x768 (juce::AudioProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EditorHarness reopened (false);
    reopened.processor->setStateInformation (saved.getData(), (int) saved.getSize());
    drainPendingMessages();
    reopened.open();
    EXPECT_EQ (reopened.editor().getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
}

/** What the X server shows of the host's window, as opaque ARGB rows from the top; empty when
    it cannot be read. */
std::vector<std::uint32_t> pictureOf (const tovi::test::ForeignWindow& host, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    std::string reason;

    if (! ToviHost::grabXWindow (host.getWindowId(), width, height, pixels, reason))
        pixels.clear();

    return pixels;
}

/** The share of the picture's pixels within 2 steps per channel of the snapshot's. */
double shareLikeSnapshot (const std::vector<std::uint32_t>& picture, const juce::Image& snapshot)
{
    const auto width = snapshot.getWidth(), height = snapshot.getHeight();

    if ((int) picture.size() != width * height)
        return 0.0;

    int alike = 0;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto shown = juce::Colour (picture[(size_t) (y * width + x)]);
            const auto drawn = snapshot.getPixelAt (x, y);
            alike += std::abs (shown.getRed() - drawn.getRed()) <= 2 &&
                             std::abs (shown.getGreen() - drawn.getGreen()) <= 2 &&
                             std::abs (shown.getBlue() - drawn.getBlue()) <= 2
                         ? 1
                         : 0;
        }
    }

    return (double) alike / (double) (width * height);
}

/** Whether the host's window shows the wrapper's own picture, at the wrapper's size, from its
    top-left corner. */
bool showsTheEditor (const tovi::test::ForeignWindow& host, juce::Component& wrapper)
{
    const auto drawn = wrapper.createComponentSnapshot (wrapper.getLocalBounds());
    return shareLikeSnapshot (pictureOf (host, wrapper.getWidth(), wrapper.getHeight()), drawn) > 0.99;
}

/** A host's window that embeds the editor's window, as Ardour's does: a window of the host's own
    connection at a place on the screen, the editor's a child window of it. */
class EmbeddingWindow
{
public:
    EmbeddingWindow (juce::Component& editorToEmbed, juce::Point<int> topLeft)
        : editor (editorToEmbed)
        , window ({topLeft.x, topLeft.y, editorToEmbed.getWidth(), editorToEmbed.getHeight()})
    {
        tovi::test::allowDesktopWindows();
        tovi::test::parkPointer();
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0, window.getWindowHandle());
        editor.setVisible (true);
    }

    ~EmbeddingWindow()
    {
        tovi::test::parkPointer();
        editor.removeFromDesktop();
    }

    /** Waits until the editor has been painted on the screen and has settled where it was shown. */
    bool waitUntilShown()
    {
        auto* wrapper = dynamic_cast<Tovi3AudioProcessorEditorScaleWrapper*> (&editor);
        const auto shown = tovi::test::pumpMessagesUntil (
            [wrapper] { return wrapper != nullptr && wrapper->isFittedToWhereOpened(); }, 60000);
        drainPendingMessages();
        return shown;
    }

    /** The user moves the window: the X server moves it, and JUCE is not told. */
    void moveTo (juce::Point<int> topLeft)
    {
        tovi::test::parkPointer();
        window.moveTo (topLeft);
        drainPendingMessages();
    }

    /** The pointer moves into the editor's window; waits until the editor has taken it in. */
    bool pointerEnters()
    {
        struct EnterCounter : public juce::MouseListener
        {
            void mouseEnter (const juce::MouseEvent&) override { ++enters; }
            int enters = 0;
        } counter;

        editor.addMouseListener (&counter, true);
        const auto at = window.getTopLeft() + juce::Point<int> (20, 20);
        tovi::test::movePointerTo (at.x, at.y);
        const auto entered = tovi::test::pumpMessagesUntil ([&counter] { return counter.enters > 0; }, 60000);
        drainPendingMessages();
        editor.removeMouseListener (&counter);
        return entered;
    }

    juce::Point<int> getTopLeft() const noexcept { return window.getTopLeft(); }

private:
    juce::Component& editor;
    tovi::test::ForeignWindow window;
};

/** The sizes a host may give before the full one: Ardour embeds at 1 x 1, and every width below the
    side panel's minimum once made the layout write and re-run for ever. */
const juce::Point<int> hostSizes[] = {{1, 1}, {5, 5}, {9, 9}, {0, 0}, {1020, 768}};
} // namespace

TEST (EditorHostSizing, anySizeFromNothingUpIsLaidOutOnceAndLeavesTheStoredSidePanelWidth)
{
    for (const auto sidePanelShown : {false, true})
    {
        SCOPED_TRACE (sidePanelShown ? "side panel shown" : "side panel hidden");
        EditorHarness harness (false);
        CountingWrapper wrapper (harness.processor.get());
        auto& editor = *wrapper.getContent();
        editor.getSidePanel().setVisible (sidePanelShown);
        ASSERT_TRUE (settles (editor));
        const auto changes = harness.state().changeCount.load();

        for (const auto size : hostSizes)
        {
            SCOPED_TRACE (juce::String (size.x) + " x " + juce::String (size.y));
            const auto before = editor.passes;
            wrapper.setSize (size.x, size.y);

            EXPECT_TRUE (settles (editor));
            EXPECT_EQ (editor.passes - before, 1);
            EXPECT_FALSE (harness.state().tree.hasProperty ("SidePanelSize")); // the fresh state has none
            EXPECT_EQ (harness.state().changeCount.load(), changes);
        }

        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
        EXPECT_TRUE (editor.getImpulseDiagram().isVisible());
    }
}

TEST (EditorHostSizing, anXEmbedOrderOfCreationAtOnePixelEmbeddingAndResizeEndsAtRestAtFullSize)
{
    EditorHarness harness (false);
    tovi::test::allowDesktopWindows();

    // The host's socket window, first one pixel large as Ardour makes it.
    juce::Component socket;
    socket.setBounds (0, 0, 1, 1);
    socket.addToDesktop (0);
    socket.setVisible (true);

    CountingWrapper wrapper (harness.processor.get());
    auto& editor = *wrapper.getContent();
    wrapper.setBounds (0, 0, 1, 1);
    wrapper.addToDesktop (0, socket.getWindowHandle());
    wrapper.setVisible (true);
    ASSERT_TRUE (settles (editor));

    socket.setSize (1020, 768);
    wrapper.setBounds (0, 0, 1020, 768);
    ASSERT_TRUE (settles (editor));

    EXPECT_FALSE (harness.state().tree.hasProperty ("SidePanelSize")); // the fresh state has none
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
    EXPECT_TRUE (editor.isShowing());
    EXPECT_EQ (editor.getBrowserFrame().getBounds(), juce::Rectangle<int> (750, 312, 260, 446));

    wrapper.removeFromDesktop();
    socket.removeFromDesktop();
}

TEST (EditorHostSizing, aZoomTheScreenCapsThatGrowsTheEditorBeforeTheHostsWindowEndsWithTheWholeWindowDrawn)
{
    // The editor at 75 % in a host's window at the screen's top-left corner, then 150 %, which the
    // screen (1280 x 1024) caps to 1280 x 963. The editor draws its new size while the host's
    // window still cuts it off, as Qtractor's does until the window manager has resized it. The
    // host's window then takes the size, and JUCE's next call to the X server (its tooltip's look
    // at the pointer, every tick) reads the Expose of the new area; after it nothing reaches
    // JUCE's connection while the editor is idle.
    EditorHarness harness (false);
    auto& file = propertiesOf (harness);

    // The zoom is every instance's: the next test in this process starts at 100 %.
    const juce::ScopeGuard backTo100{[&file] { file.setValue ("ScaleFactor", 1.0); }};
    file.setValue ("ScaleFactor", 0.75);
    tovi::test::allowDesktopWindows();
    tovi::test::parkPointer();

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_EQ (area, juce::Rectangle<int> (0, 0, 1280, 1024));
    tovi::test::ForeignWindow host ({0, 0, 765, 576});
    ASSERT_TRUE (host.isOpen());

    DrawnAreaWrapper wrapper (harness.processor.get());
    ASSERT_EQ (juce::Point<int> (wrapper.getWidth(), wrapper.getHeight()), juce::Point<int> (765, 576));
    wrapper.addToDesktop (0, host.getWindowHandle());
    wrapper.setVisible (true);
    auto& editor = *wrapper.getContent();
    ASSERT_TRUE (settles (editor));

    // At rest: the file browser has shown the impulse, and the editor's first look at the engine
    // and the impulse (every tenth tick) has drawn what it changed.
    using SelectionTimer = VantLib::FileTreeBrowser::SelectDeeplyNestedFileTimer;
    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        [&]
        {
            return editor.getTickCount() > 10 && SelectionTimer::getLiveTimers().isEmpty() &&
                   showsTheEditor (host, wrapper);
        },
        60000));

    wrapper.drawn = {};
    VantLib::ScaleHelper::setScaleFactor (&file, 1.5f, wrapper.getContainer(), true, false);
    ASSERT_NEAR (wrapper.getContainer()->getScaleFactor(), 1280.0f / 1020.0f, 1.0e-6f);
    ASSERT_EQ (juce::Point<int> (wrapper.getWidth(), wrapper.getHeight()), juce::Point<int> (1280, 963));
    ASSERT_TRUE (tovi::test::pumpMessagesUntil (
        [&] { return wrapper.drawn.contains (wrapper.getLocalBounds()); }, 60000));

    // The drawing reaches the X server before the host's window grows.
    juce::Desktop::getMousePosition();
    host.setSize (1280, 963);
    juce::Desktop::getMousePosition();

    EXPECT_TRUE (tovi::test::pumpMessagesUntil ([&] { return showsTheEditor (host, wrapper); }, 60000));
    tovi::test::takeSnapshot (wrapper, "capped-zoom");

    wrapper.removeFromDesktop();
}

TEST (EditorHostSizing, aStoredSidePanelWiderThanTheEditorAllowsIsDrawnAtTheLimitAndKept)
{
    // The main area keeps 960 - 150 = 810 px: at 960 the side panel is at most 150 px wide, and
    // every frame stays inside the editor.
    EditorHarness harness;
    harness.setKey ("SidePanelSize", 900);
    auto& editor = harness.editor();
    editor.getSidePanel().setVisible (true);
    editor.setSize (960, 768);

    EXPECT_EQ (editor.getSidePanel().getX(), 810 + 5);
    EXPECT_EQ (editor.getImpulseDiagram().getRight(), 810 - 5);

    for (auto* frame : editor.getPanelFrames())
    {
        if (frame->isVisible())
        {
            EXPECT_TRUE (editor.getLocalBounds().contains (frame->getBounds())) << frame->title;
        }
    }

    EXPECT_EQ (harness.state().getInt ("SidePanelSize", 0), 900);
}

TEST (EditorHostSizing, aZoomTo75AndBackInAHostThatKeepsItsWindowLargerComesBackToTheSizeItLeft)
{
    // 100 % -> 75 % asks for 765 x 576; the host keeps a window a few pixels larger, or the one it
    // had (as Ardour 7.3's VST3 window never gets smaller than it was first shown).
    for (const auto leastSize : {juce::Point<int> (766, 580), juce::Point<int> (1020, 768)})
    {
        SCOPED_TRACE (leastSize.toString());
        EditorHarness harness (false);
        openAtZoom (harness, 1.0);

        {
            HostWindow host (*harness.wrapper, leastSize);
            drainPendingMessages();

            for (const auto factor : {0.75f, 1.0f})
                zoom (harness, factor, false);

            expectItsOwnSize (harness);
            EXPECT_EQ (host.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
        }

        // The next editor opens at the size the first left.
        harness.open();
        EXPECT_EQ (harness.editor().getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
    }
}

TEST (EditorHostSizing, zoomRoundTripsInAHostThatGivesTheAskedSizeAtOnceAndItsWindowsLaterComeBack)
{
    // Ardour 7.3 (VST3): each size the zoom asks for is given to the editor within the request;
    // after the plug-in's messages its window gives its own size, at 75 % the old 1020 x 768.
    for (const auto factor : {0.75f, 1.25f, 1.5f})
    {
        SCOPED_TRACE (factor);
        EditorHarness harness (false);
        openAtZoom (harness, 1.0);

        {
            EchoingHostWindow host (*harness.wrapper);
            drainPendingMessages();

            for (const auto step : {factor, 1.0f})
            {
                SCOPED_TRACE (step);
                zoom (harness, step, false);
                host.allocate();
                drainPendingMessages();

                // Only drawn at the zoom: the editor keeps its own size.
                expectItsOwnSize (harness);
            }

            EXPECT_EQ (host.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
        }

        // Saved after the round trip, a new instance opens at 1020 x 768.
        expectReopensAt1020x768 (*harness.processor);
    }
}

TEST (EditorHostSizing, aHostWindowAFewPixelsOffTheEditorsSizeWithoutAZoomIsFilledByTheEditor)
{
    // A host whose window comes out slightly larger or smaller than the editor asked for, without
    // any zoom: neither clipped nor a blank strip beside the content.
    for (const auto size :
         {juce::Point<int> (1014, 768), juce::Point<int> (1026, 774), juce::Point<int> (1012, 760)})
    {
        SCOPED_TRACE (size.toString());
        EditorHarness harness;
        ASSERT_EQ (harness.editor().getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));

        harness.wrapper->setSize (size.x, size.y);
        drainPendingMessages();

        EXPECT_EQ (harness.editor().getBounds(), juce::Rectangle<int> (0, 0, size.x, size.y));
    }
}

TEST (EditorHostSizing, afterAZoomRoundTripTheHostTookExactlyAHostWindowAFewPixelsOffIsFilledByTheEditor)
{
    // 100 % -> 75 % -> 100 %, each size taken as asked; then the user drags the host's window a
    // few pixels off the editor's size.
    for (const auto size :
         {juce::Point<int> (1014, 768), juce::Point<int> (1026, 774), juce::Point<int> (1012, 760)})
    {
        SCOPED_TRACE (size.toString());
        EditorHarness harness (false);
        openAtZoom (harness, 1.0);
        HostWindow host (*harness.wrapper, {0, 0});
        drainPendingMessages();

        for (const auto factor : {0.75f, 1.0f})
            zoom (harness, factor, false);

        ASSERT_EQ (host.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));

        host.drag (size);
        drainPendingMessages();

        EXPECT_EQ (harness.editor().getBounds(), juce::Rectangle<int> (0, 0, size.x, size.y));
        EXPECT_EQ (harness.state().getInt ("GuiWidth", 0), size.x);
        EXPECT_EQ (harness.state().getInt ("GuiHeight", 0), size.y);
    }
}

TEST (EditorHostSizing, aZoomTheScreenCannotHoldLeavesTheEditorsSizeForTheWayBackAndTheNextOpening)
{
    // 150 % of 1020 x 768 is 1530 x 1152, more than the test's display holds from its corner.
    EditorHarness harness (false);
    openAtZoom (harness, 1.0);
    auto& wrapper = *harness.wrapper;
    DesktopHost host (wrapper);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_TRUE (area.getWidth() < 1530 || area.getHeight() < 1152) << area.toString();
    drainPendingMessages();

    zoom (harness, 1.5f, true);

    // Drawn smaller to fit, at its own size.
    const auto shown = wrapper.getContainer()->getScaleFactor();
    EXPECT_LT (shown, 1.5f);
    EXPECT_EQ (harness.editor().getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
    EXPECT_LE (wrapper.getRight(), area.getRight());
    EXPECT_LE (wrapper.getBottom(), area.getBottom());
    EXPECT_EQ (wrapper.getWidth(), (int) (1020.0f * shown));
    EXPECT_EQ (wrapper.getHeight(), (int) (768.0f * shown));
    EXPECT_EQ (propertiesOf (harness).getDoubleValue ("ScaleFactor"), 1.5);

    juce::MemoryBlock savedAtZoom;
    harness.processor->getStateInformation (savedAtZoom);

    zoom (harness, 1.0f, true);

    expectItsOwnSize (harness);
    EXPECT_EQ (juce::Point<int> (wrapper.getWidth(), wrapper.getHeight()), juce::Point<int> (1020, 768));

    // Saved at the zoom or after it, a new instance opens at 1020 x 768 at 100 %.
    juce::MemoryBlock savedAfter;
    harness.processor->getStateInformation (savedAfter);

    for (const auto* saved : {&savedAtZoom, &savedAfter})
    {
        EditorHarness reopened (false);
        reopened.processor->setStateInformation (saved->getData(), (int) saved->getSize());
        drainPendingMessages();
        reopened.open();
        EXPECT_EQ (reopened.editor().getBounds(), juce::Rectangle<int> (0, 0, 1020, 768))
            << (saved == &savedAtZoom ? "saved at 150 %" : "saved after");
        EXPECT_EQ (juce::Point<int> (reopened.wrapper->getWidth(), reopened.wrapper->getHeight()),
                   juce::Point<int> (1020, 768));
    }
}

TEST (EditorHostSizing, zoomStepsInAHostWhoseWindowEndsAtTheFirstSizeAskedKeepTheEditorsSize)
{
    EditorHarness harness (false);
    openAtZoom (harness, 1.0);

    {
        LateNoticeHostWindow host (*harness.wrapper);

        for (const auto factor : {0.75f, 1.0f, 1.25f, 1.5f, 1.0f})
        {
            SCOPED_TRACE (factor);
            zoom (harness, factor, false);

            const auto expected = juce::Point<int> ((int) (1020.0f * factor), (int) (768.0f * factor));
            EXPECT_EQ (juce::Point<int> (host.getWidth(), host.getHeight()), expected);
            expectItsOwnSize (harness);
        }
    }

    expectReopensAt1020x768 (*harness.processor);
}

TEST (EditorHostSizing, zoomsTheScreenCapsAlikeInAHostThatKeepsItsWindowLeaveTheEditorsSize)
{
    // Ardour 7.3's VST3 window on a small screen: 150 % and then 100 % are both drawn at the factor
    // that fits below the window; the host keeps its window at 1020 x 768 each time.
    EditorHarness harness (false);
    openAtZoom (harness, 1.0);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    {
        EchoingHostWindow host (*harness.wrapper);
        DesktopHost onScreen (host);
        host.setTopLeftPosition (area.getX(), area.getBottom() - 746);
        drainPendingMessages();

        for (const auto factor : {1.5f, 1.0f})
        {
            SCOPED_TRACE (factor);
            zoom (harness, factor, true);
            ASSERT_NEAR (harness.wrapper->getContainer()->getScaleFactor(), 746.0f / 768.0f, 1.0e-6f);
            host.allocate();
            drainPendingMessages();

            EXPECT_EQ (juce::Point<int> (host.getWidth(), host.getHeight()), juce::Point<int> (1020, 768));
            expectItsOwnSize (harness);
        }
    }

    expectReopensAt1020x768 (*harness.processor);
}

TEST (EditorHostSizing, anEditorOpenedAtAStoredZoomFitsItBelowWhereTheHostShowsIt)
{
    // Made at 150 % before the host placed its window; the host then shows it 200 pixels down.
    EditorHarness harness (false);
    auto& file = propertiesOf (harness);

    // The zoom is every instance's: the next test in this process starts at 100 %.
    const juce::ScopeGuard backTo100{[&file] { file.setValue ("ScaleFactor", 1.0); }};
    openAtZoom (harness, 1.5);
    auto& wrapper = *harness.wrapper;
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_GT (wrapper.getHeight(), area.getHeight() - 200) << area.toString();

    EmbeddingWindow host (wrapper, area.getTopLeft() + juce::Point<int> (0, 200));
    ASSERT_TRUE (host.waitUntilShown());

    EXPECT_LE (host.getTopLeft().y + wrapper.getBottom(), area.getBottom());
    EXPECT_LT (wrapper.getContainer()->getScaleFactor(), 1.5f);
    EXPECT_EQ (wrapper.getHeight(), (int) (768.0f * wrapper.getContainer()->getScaleFactor()));
    EXPECT_EQ (harness.editor().getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));
    EXPECT_EQ (file.getDoubleValue ("ScaleFactor"), 1.5) << "the chosen zoom stays";
}

TEST (EditorHostSizing, anEditorTheUserMovesPastTheScreensBottomBeforeThePointerEntersKeepsItsSize)
{
    EditorHarness harness (false);
    harness.open();
    auto& wrapper = *harness.wrapper;
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_GT (768, 200 + 100) << "the move leaves the editor too little room below";

    EmbeddingWindow host (wrapper, area.getTopLeft());
    ASSERT_TRUE (host.waitUntilShown());
    ASSERT_EQ (juce::Point<int> (wrapper.getWidth(), wrapper.getHeight()), juce::Point<int> (1020, 768));

    // The user drags the host's window down until 200 pixels of it are left on the screen, moves
    // the pointer into the editor, then drags the window back up and enters it again.
    for (const auto top : {area.getBottom() - 200, area.getY() + 60})
    {
        SCOPED_TRACE (top);
        host.moveTo ({area.getX(), top});
        ASSERT_TRUE (host.pointerEnters());

        EXPECT_EQ (juce::Point<int> (wrapper.getWidth(), wrapper.getHeight()), juce::Point<int> (1020, 768));
        EXPECT_EQ (wrapper.getContainer()->getScaleFactor(), 1.0f);
        expectItsOwnSize (harness);
    }
}
