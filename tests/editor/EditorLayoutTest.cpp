/*
 * Checks the pixel arithmetic of the reverb editor's layout against numbers worked out by hand. A
 * test makes an EditorHarness, sets keys in its stored state or resizes the editor, and then reads
 * back component bounds and visibility. Mouse input goes through a DesktopHost around the
 * harness's wrapper. Where a stored size may differ from the drawn one, the state is read too, and
 * its changeCount shows whether layout wrote anything. The expected numbers share one set of
 * margins, so a changed margin or bar height moves figures in several tests at once.
 */
#include "editor/ReverbEditorTestSupport.h"

using namespace tovi::test::reverbeditor;
using tovi::test::drainPendingMessages;

namespace
{
/** The editor's frames by title. */
VantLib::FoldableComponentAbstract& frameTitled (Tovi3AudioProcessorEditor& editor, const juce::String& title)
{
    // Takes the first frame whose title matches exactly. The list must hold at least one frame,
    // because the fallback below dereferences its first entry.
    for (auto* frame : editor.getPanelFrames())
        if (frame->title == title)
            return *frame;

    // A function that returns a reference can't use a fatal assertion, so this records the failure
    // and hands back some real frame. Later checks in the same test then describe the wrong frame;
    // read this message first.
    ADD_FAILURE() << "no frame " << title;
    return *editor.getPanelFrames().getFirst();
}
} // namespace

TEST (EditorLayout, aFreshEditorAt1020x768PlacesTheViewsTheBrowserColumnAndItsBar)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    // Fatal, because the numbers below hold for this size alone.
    ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1020, 768));

    // Top bar 40 px; the diagrams reach from 40 + 15 to 768 * 40 / 100 - 5 = 302, split at a third
    // of the width; the browser column is "IrBrowserSize" (265) wide left of the diagram's right
    // edge, 5 px in, down to 10 px above the bottom.
    EXPECT_EQ (editor.getEarlyReflectionsDiagram().getBounds(), juce::Rectangle<int> (5, 55, 335, 247));
    // Starts at 1020 / 3 = 340, where the early reflections end, and its right edge is 340 + 675 =
    // 1015. The browser column is measured back from that edge.
    EXPECT_EQ (editor.getImpulseDiagram().getBounds(), juce::Rectangle<int> (340, 55, 675, 247));
    // 1015 - 265 = 750 is the left edge. The 5 px inset is taken at the right, which leaves 260 px
    // ending at 1010. The top is 10 px below the diagrams' 302, and the bottom is 312 + 446 = 758.
    EXPECT_EQ (editor.getBrowserFrame().getBounds(), juce::Rectangle<int> (750, 312, 260, 446));
    // Sits directly left of the frame, 745 to 750, and reaches 5 px lower than it, to 763.
    EXPECT_EQ (editor.getBrowserBar().getBounds(), juce::Rectangle<int> (745, 312, 5, 451));
    EXPECT_TRUE (editor.getBrowserBar().isVisible());
    EXPECT_FALSE (editor.getEnlargeLabel().isVisible());
    EXPECT_EQ (editor.getResizeCorner().getBounds(), juce::Rectangle<int> (1010, 758, 10, 10));

    // The folded modulation strip is 175 px high, so k = 0.7: 23 * 0.7 = 16 px tree rows and the
    // main parameters 15 % larger than the other scaled contents.
    auto* browser = editor.getBrowserFrame().getContent();
    ASSERT_NE (browser, nullptr);
    // 23 * 0.7 is 16.1, and row heights are whole pixels.
    EXPECT_EQ (browser->getTreeBrowser()->getFileTree().getItemHeight(), 16);
    // 0.7 * 1.15 = 0.805, against the plain 0.7 of the routing frame below.
    EXPECT_NEAR (editor.getBasicFrame().getContentScale(), 0.805f, 1.0e-5f);
    EXPECT_NEAR (editor.getRoutingFrame().getContentScale(), 0.7f, 1.0e-5f);
}

TEST (EditorLayout, theFreshArrangementOfTheNineFrames)
{
    EditorHarness harness;
    auto& editor = harness.editor();

    // Main area (5, 312) to (745, 763): the upper row 271 px high, the lower 180 (2/5), every
    // item 5 px from the left and the bottom. Upper: Basic and Equalizer share what the fixed
    // 230 px Mix leaves, from their equal bases of 180. Lower: Modulation and Dynamics are 30 px
    // strips; Damping (opened because it is on), Routing and Image share the rest from their
    // bases 108, 130 and 100.
    const auto upperWidth = 740 - 3 * 5 - 230;
    // 740 - 25 - 60 = 655 px for the three open frames. The upper row has 495, so Basic and
    // Equalizer get 247.5 each.
    const auto lowerWidth = 740 - 5 * 5 - 2 * 30;
    // What is left after the bases is split evenly, not in proportion to them: (655 - 338) / 3 =
    // 105.67, which makes Damping 213.67, Routing 235.67 and Image 205.67 wide.
    const auto lowerFree = (float) (lowerWidth - (108 + 130 + 100)) / 3.0f;

    struct Expected
    {
        const char* title;
        juce::Rectangle<float> bounds;
    };

    // Eight frames in two rows; the browser's, the ninth, is covered by the test above. Both rows
    // end at the main area's right edge: Equalizer at 497.5 + 247.5 and Image at 539.33 + 205.67
    // are both 745.
    const Expected table[] = {
        {"Basic", {10.0f, 312.0f, upperWidth / 2.0f, 266.0f}},
        {"Mix", {15.0f + upperWidth / 2.0f, 312.0f, 230.0f, 266.0f}},
        {"Equalizer", {250.0f + upperWidth / 2.0f, 312.0f, upperWidth / 2.0f, 266.0f}},
        {"Modulation", {10.0f, 583.0f, 30.0f, 175.0f}},
        {"Damping", {45.0f, 583.0f, 108.0f + lowerFree, 175.0f}},
        {"Dynamics", {50.0f + 108.0f + lowerFree, 583.0f, 30.0f, 175.0f}},
        {"Routing", {85.0f + 108.0f + lowerFree, 583.0f, 130.0f + lowerFree, 175.0f}},
        {"Image", {90.0f + 238.0f + 2 * lowerFree, 583.0f, 100.0f + lowerFree, 175.0f}},
    };

    for (const auto& row : table)
    {
        const auto& frame = frameTitled (editor, row.title);
        EXPECT_TRUE (frame.isVisible()) << row.title;
        // Positions and widths may have fractions such as 247.5 or 105.67, so either way of
        // rounding to pixels passes. Heights and y are whole numbers and must match exactly.
        EXPECT_NEAR (frame.getX(), row.bounds.getX(), 1.0f) << row.title;
        EXPECT_EQ (frame.getY(), (int) row.bounds.getY()) << row.title;
        EXPECT_NEAR (frame.getWidth(), row.bounds.getWidth(), 1.0f) << row.title;
        EXPECT_EQ (frame.getHeight(), (int) row.bounds.getHeight()) << row.title;
    }
}

TEST (EditorLayout, theOpenMixFrameIs230WideAtEveryWidth)
{
    EditorHarness harness;

    for (const auto width : {960, 1020, 1300, 1600})
    {
        harness.editor().setSize (width, 900);
        EXPECT_EQ (harness.editor().getMixFrame().getWidth(), 230) << width;
        // Ties Mix to its neighbour, so the width that is gained or lost has to go to the other
        // frames and not into a gap.
        EXPECT_EQ (harness.editor().getMixFrame().getX(), harness.editor().getBasicFrame().getRight() + 5)
            << width;
    }
}

TEST (EditorLayout, tooLowAnEditorShowsTheEnlargeNoticeInPlaceOfTheDiagrams)
{
    EditorHarness harness;
    auto& editor = harness.editor();

    // At 402 the impulse diagram would be 100 px high (160 - 5 - 55), at 403 it is 101.
    editor.setSize (1020, 402);
    // The percentage is cut to whole pixels: 402 * 40 / 100 is 160.8 and counts as 160, while 403
    // gives 161.2 and counts as 161. A height of 100 is still too low.
    EXPECT_FALSE (editor.getImpulseDiagram().isVisible());
    EXPECT_FALSE (editor.getEarlyReflectionsDiagram().isVisible());
    ASSERT_TRUE (editor.getEnlargeLabel().isVisible());
    EXPECT_EQ (editor.getEnlargeLabel().getText(), "Please enlarge the plugin-window");
    // Takes the diagrams' top and their 100 px height, but runs on to the editor's right edge at
    // 1020.
    EXPECT_EQ (editor.getEnlargeLabel().getBounds(), juce::Rectangle<int> (5, 55, 1015, 100));

    // Growing the same editor by one pixel must bring the diagrams back, so the switch is tested
    // in both directions.
    editor.setSize (1020, 403);
    EXPECT_TRUE (editor.getImpulseDiagram().isVisible());
    EXPECT_TRUE (editor.getEarlyReflectionsDiagram().isVisible());
    EXPECT_FALSE (editor.getEnlargeLabel().isVisible());
}

TEST (EditorLayout, theSidePanelIsDrawnWithinTheBarsRangeAndItsStoredWidthIsLeftAsStored)
{
    // At 1020 the main area keeps 810 px, so the bar's range is 10..210.
    struct Case
    {
        int stored, used;
    };

    // One width below the range, one inside it and one above it.
    for (const auto& c : {Case{5, 10}, Case{150, 150}, Case{2000, 210}})
    {
        EditorHarness harness;
        auto& editor = harness.editor();
        harness.setKey ("SidePanelSize", c.stored);
        // Counted after the key is set, so that the test's own write isn't mistaken for one by the
        // layout.
        const auto changes = harness.state().changeCount.load();

        // Shown by five clicks into the bottom-left corner.
        tovi::test::widgets::DesktopHost host (*harness.wrapper);

        for (int i = 0; i < 5; ++i)
            host.click ({3.0f, 765.0f});

        drainPendingMessages();
        ASSERT_TRUE (editor.getSidePanel().isVisible()) << c.stored;
        // Limiting the width is a matter of drawing only. Writing the limited value back would
        // lose the user's width as soon as the editor was opened in a small window.
        EXPECT_EQ (harness.state().getInt ("SidePanelSize", 0), c.stored);
        EXPECT_EQ (harness.state().changeCount.load(), changes) << c.stored;

        // For 2000 the panel uses 210, so mainW is 810: the bar covers 810 to 815, the panel 815
        // to 1020 (205 px), and the diagram ends at 805.
        const auto mainW = 1020 - c.used;
        EXPECT_EQ (editor.getSidePanelBar().getBounds(), juce::Rectangle<int> (mainW, 40, 5, 713))
            << c.stored;
        EXPECT_EQ (editor.getSidePanel().getX(), mainW + 5) << c.stored;
        EXPECT_EQ (editor.getSidePanel().getWidth(), 1020 - mainW - 5) << c.stored;
        EXPECT_EQ (editor.getImpulseDiagram().getRight(), mainW - 5) << c.stored;
    }
}

TEST (EditorLayout, draggingTheSidePanelBarStartsFromTheDrawnWidthAndStopsAtTheRangesEnds)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    harness.setKey ("SidePanelSize", 2000);
    tovi::test::widgets::DesktopHost host (*harness.wrapper);

    for (int i = 0; i < 5; ++i)
        host.click ({3.0f, 765.0f});

    // Drawn 210 wide: its bar at x = 810. A drag 40 px to the right narrows what is drawn.
    const auto barCentre = editor.getSidePanelBar().getBounds().getCentre().toFloat();
    ASSERT_EQ (editor.getSidePanelBar().getX(), 810);
    host.drag (barCentre, barCentre.translated (40.0f, 0.0f));
    // 210 - 40 = 170. Had the drag started from the stored 2000, it would have ended at 1960 and
    // been limited to 210, and the bar would not have moved.
    EXPECT_EQ (harness.state().getInt ("SidePanelSize", 0), 170);

    struct Case
    {
        float offset;
        int stored;
    };

    // The cases run on one editor, one after the other. From 170, 600 px to the left would be 770
    // and stops at 210; from there, 600 px to the right would be -390 and stops at 10.
    for (const auto& c : {Case{-600.0f, 210}, Case{600.0f, 10}})
    {
        // Read anew for each drag, since the previous one has moved the bar.
        const auto from = editor.getSidePanelBar().getBounds().getCentre().toFloat();
        host.drag (from, from.translated (c.offset, 0.0f));
        EXPECT_EQ (harness.state().getInt ("SidePanelSize", 0), c.stored) << c.offset;
        // The stored width includes the 5 px bar.
        EXPECT_EQ (editor.getSidePanel().getWidth(), c.stored - 5) << c.offset;
    }
}

TEST (EditorLayout, aFoldedBrowserLeavesA25PixelColumnAndNoBar)
{
    EditorHarness harness;
    harness.setKey ("ShowFileBrowserPanel", false);
    auto& editor = harness.editor();

    // The right edge stays at 1010, as with the open browser, and the left edge moves from 750 to
    // 985.
    EXPECT_EQ (editor.getBrowserFrame().getBounds(), juce::Rectangle<int> (985, 312, 25, 446));
    EXPECT_FALSE (editor.getBrowserBar().isVisible());
}

TEST (EditorLayout, aStoredBrowserWidthOutsideTheBarsRangeIsUsedAsStored)
{
    for (const auto width : {100, 600})
    {
        EditorHarness harness;
        harness.setKey ("IrBrowserSize", width);
        // Unlike the side panel's width, this one is not limited when drawn. The frame is 5 px
        // narrower than the stored column.
        EXPECT_EQ (harness.editor().getBrowserFrame().getWidth(), width - 5) << width;
        EXPECT_EQ (harness.state().getInt ("IrBrowserSize", 0), width) << width;
    }
}

TEST (EditorLayout, maximiseKeysChooseTheArrangementTheBrowserFirst)
{
    struct Case
    {
        bool browser, equalizer, modulation;
        juce::StringArray shown;
    };

    // Browser wins over equalizer and modulation, and equalizer wins over modulation. The first
    // name in shown must be the leftmost frame, because its position is checked below.
    const Case cases[] = {
        {true, true, false, {"File Browser", "Image"}},
        {false, true, true, {"Equalizer"}},
        {false, false, true, {"Modulation"}},
        {true, false, true, {"File Browser", "Image"}},
    };

    for (const auto& c : cases)
    {
        EditorHarness harness;
        harness.setKey ("BrowserMaximized", c.browser);
        harness.setKey ("EQMaximized", c.equalizer);
        harness.setKey ("ModulationMaximized", c.modulation);
        auto& editor = harness.editor();
        const auto label = c.shown.joinIntoString (",");

        // Checks hidden frames as well as shown ones, so an extra visible frame fails too.
        for (auto* frame : editor.getPanelFrames())
            EXPECT_EQ (frame->isVisible(), c.shown.contains (frame->title)) << label << ": " << frame->title;

        EXPECT_FALSE (editor.getBrowserBar().isVisible()) << label;

        // The first shown frame starts the main area's row, which reaches to the diagram's right
        // edge.
        const auto& first = frameTitled (editor, c.shown[0]);
        EXPECT_EQ (first.getX(), 10) << label;
        EXPECT_EQ (first.getY(), 312) << label;
        EXPECT_EQ (first.getBottom(), 758) << label;
    }
}

TEST (EditorLayout, aFoldedMaximisedFrameStaysA30PixelStripAtTheLeft)
{
    EditorHarness harness;
    harness.setKey ("EQMaximized", true);
    harness.setKey ("ShowEqPanel", false);
    const auto& frame = harness.editor().getEqualizerFrame();

    EXPECT_TRUE (frame.isVisible());
    // Folding limits the width to the strip's 30 px, but the height is that of the whole main
    // area, 446, not the 266 of the upper row.
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (10, 312, 30, 446));
}

TEST (EditorLayout, aLayoutWithoutHeightMovesNothing)
{
    EditorHarness harness;
    auto& editor = harness.editor();
    const auto before = editor.getBrowserFrame().getBounds();

    editor.setBounds (0, 0, 1020, 0);
    // 5 lies below the bar's range, so a layout that went on despite the missing height and stored
    // a limited width would show up here.
    harness.setKey ("SidePanelSize", 5);
    const auto changes = harness.state().changeCount.load();
    // Called directly, so the test doesn't depend on the resize or the key having triggered a
    // layout.
    editor.layoutContent();

    EXPECT_EQ (editor.getBrowserFrame().getBounds(), before);
    EXPECT_EQ (harness.state().getInt ("SidePanelSize", 0), 5);
    EXPECT_EQ (harness.state().changeCount.load(), changes);
}
