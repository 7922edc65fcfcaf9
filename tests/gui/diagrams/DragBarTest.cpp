/*
 * Checks DragBar from the outside, with simulated mouse drags on a bar that sits in the middle of
 * a small parent component. The first test reads the bar's value after a drag and uses the
 * parent's count of resized() calls to see whether a layout was requested. The second swaps in a
 * look that notes its draw calls as text, so the state handed to the look can be compared as a
 * string.
 */
#include "gui/diagrams/DragBar.h"

#include "DiagramTestSupport.h"

using namespace tovi::test;
using tovi::test::widgets::DesktopHost;
using VantLib::DragBar;

namespace
{
/** The bar's parent, counting the layouts the bar asks for. */
struct DragBarPanel : juce::Component
{
    DragBarPanel()
    {
        setSize (200, 100);
        addAndMakeVisible (bar);
        bar.setBounds (95, 0, 10, 100);
    }

    void resized() override { ++layouts; }

    DragBar bar;
    int layouts = 0;
};

/** Records how the look is asked to draw the bar. */
struct ResizerLook : juce::LookAndFeel_V4
{
    void drawStretchableLayoutResizerBar (juce::Graphics&, int, int, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override
    {
        calls.add (juce::String (isVerticalBar ? "upright" : "lying") + (isMouseOver ? " over" : "") +
                   (isMouseDragging ? " dragging" : ""));
    }

    juce::StringArray calls;
};
} // namespace

TEST (DragBar, aDragToTheRightLowersTheValueWithinItsLimitsAndAsksForALayoutOnlyOnAChange)
{
    struct Case
    {
        int minimum, maximum, value, dx, expected;
    };

    // The expected result is the value minus dx, held within the limits: 20 by 50 gives -30 and
    // ends at 10, and 300 by -300 gives 600 and ends at 500.
    const std::vector<Case> cases{
        {10, 1000, 300, 50, 250},    {10, 1000, 300, -100, 400}, {10, 1000, 20, 50, 10},
        {10, 1000, 1000, -30, 1000}, {10, 1000, 10, 30, 10},     {180, 500, 300, -300, 500},
        {180, 500, 300, 300, 180},   {180, 500, 500, -10, 500},  {180, 500, 300, 0, 300},
    };

    for (const auto& c : cases)
    {
        DragBarPanel panel;
        panel.bar.minimum = c.minimum;
        panel.bar.maximum = c.maximum;
        panel.bar.value = c.value;

        DesktopHost host (panel);
        // Sizing the panel in its constructor has already run resized(), and that call must not
        // count as an answer to the drag.
        panel.layouts = 0;
        host.drag ({100.0f, 50.0f}, {100.0f + (float) c.dx, 50.0f});

        const auto what = juce::String (c.value) + " by " + juce::String (c.dx) + " within " +
                          juce::String (c.minimum) + ".." + juce::String (c.maximum);
        EXPECT_EQ ((int) panel.bar.value.getValue(), c.expected) << what;
        EXPECT_EQ (panel.layouts > 0, c.expected != c.value) << what;
    }
}

TEST (DragBar, isDrawnByTheLookAsAnUprightResizerThatShowsADrag)
{
    DragBarPanel panel;
    ResizerLook look;
    panel.bar.setLookAndFeel (&look);
    panel.bar.value = 300;
    DesktopHost host (panel);

    const auto drawn = [&]
    {
        // Drops draws made earlier by the window, so the text covers this snapshot alone.
        look.calls.clear();
        takeSnapshot (panel.bar, "bar");
        return look.calls.joinIntoString (", ");
    };

    // JUCE asks the pointer itself whether it is over the bar, which simulated events do not move.
    EXPECT_EQ (drawn(), "upright");
    host.press ({100.0f, 50.0f});
    host.dragTo ({97.0f, 50.0f});
    EXPECT_EQ (drawn(), "upright dragging");
    host.release ({97.0f, 50.0f});

    EXPECT_EQ (panel.bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    // The look is declared after the panel and so is destroyed first; the bar has to let go of it
    // before that.
    panel.bar.setLookAndFeel (nullptr);
}
