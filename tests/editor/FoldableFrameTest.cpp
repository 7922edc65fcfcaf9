/*
 * Pins down how a foldable frame places its content and header buttons and what folding does to
 * them. FrameOnParent fixes the metrics and a size of 300 by 200, so bounds can be compared with
 * exact numbers. Changes go in through openState, and the tests drain the message queue before
 * they look at the outcome.
 */
#include "gui/WidgetTestSupport.h"
#include "gui/frame/FoldableComponent.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using tovi::test::widgets::DesktopHost;

namespace
{
/** A frame with the editor's settings, on a parent that counts its layouts. */
struct FrameOnParent : juce::Component
{
    FrameOnParent()
    {
        frame.headerHeight = 20;
        frame.cornerSize = 5.0f;
        // BorderSize takes top, left, bottom, right, so 300 by 200 leaves the content 290 by 172
        // at (5, 23).
        frame.border = {23, 5, 5, 5};
        addAndMakeVisible (frame);
        // Comes last because it calls resized() at once, which hands the size on to the frame.
        setSize (300, 200);
    }

    void resized() override
    {
        ++layouts;
        frame.setBounds (getLocalBounds());
    }

    VantLib::FoldableComponent<VantLib::FoldableComponentContent> frame;
    int layouts = 0;
};
} // namespace

TEST (FoldableFrame, withoutContentClicksAreIgnoredAndNothingIsLaidOut)
{
    tovi::test::allowDesktopWindows();
    FrameOnParent parent;
    parent.frame.openState = true;
    DesktopHost host (parent);

    host.click ({100.0f, 10.0f});
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (parent.frame.isOpen());
    parent.frame.updateOpenState();
    EXPECT_EQ (parent.frame.getNumChildComponents(), 0);
}

TEST (FoldableFrame, contentBoundsFollowTheBorderAndTheContentScale)
{
    FrameOnParent parent;
    auto* content = new VantLib::FoldableComponentContent();
    parent.frame.setContent (content, "Panel");
    parent.frame.openState = true;
    tovi::test::drainPendingMessages();

    EXPECT_TRUE (content->isVisible());
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (5, 23, 290, 172));

    // At 0.75 the logical bounds are a third larger, so that the scaled content fills the inset.
    parent.frame.setContentScale (0.75f);
    // Each value is divided by 0.75 and cut to a whole number: 5 gives 6.67 and so 6, 23 gives 30,
    // 290 gives 386, 172 gives 229.
    EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (6, 30, 386, 229));
    EXPECT_EQ (content->getTransform(), juce::AffineTransform::scale (0.75f));

    // A click on the right border lies within such a content and does not fold the frame.
    DesktopHost host (parent);
    host.click ({297.0f, 100.0f});
    tovi::test::drainPendingMessages();
    EXPECT_TRUE (parent.frame.isOpen());
}

TEST (FoldableFrame, headerButtonsAreMadeOnceAndHideWhileFoldedButTheOnOffButton)
{
    FrameOnParent parent;
    parent.frame.setContent (new VantLib::FoldableComponentContent(), "Panel");
    parent.frame.setHasOnOffButton (3);
    parent.frame.setHasMinMaxButton (-23);
    auto* options = parent.frame.setHasOptionsButton (-47);
    auto* onOff = parent.frame.getOnOffButton();
    auto* minMax = parent.frame.getMinMaxButton();

    // Asking again must keep the existing buttons and their offsets: an offset of 10 would put a
    // button at x = 275 + 10 + 1 = 286, which the bounds below rule out.
    parent.frame.setHasOnOffButton (10);
    parent.frame.setHasMinMaxButton (10);
    EXPECT_EQ (parent.frame.setHasOptionsButton (10), options);
    EXPECT_EQ (parent.frame.getOnOffButton(), onOff);
    EXPECT_EQ (parent.frame.getMinMaxButton(), minMax);

    parent.frame.openState = true;
    tovi::test::drainPendingMessages();
    // The frame's size has not changed since the buttons were made, so the layout is run by hand.
    parent.frame.resized();

    // Slot: the strip's last 20 px (x from 300 - 5 - 20), moved by (offset, 1), less 1 px a side.
    EXPECT_EQ (onOff->getBounds(), juce::Rectangle<int> (279, 2, 18, 18));
    EXPECT_EQ (minMax->getBounds(), juce::Rectangle<int> (253, 2, 18, 18));
    EXPECT_EQ (options->getBounds(), juce::Rectangle<int> (229, 2, 18, 18));
    EXPECT_TRUE (minMax->isVisible() && options->isVisible() && onOff->isVisible());

    parent.frame.openState = false;
    tovi::test::drainPendingMessages();
    parent.frame.setBounds (0, 0, 30, 200);

    EXPECT_FALSE (minMax->isVisible());
    EXPECT_FALSE (options->isVisible());
    EXPECT_TRUE (onOff->isVisible());
    EXPECT_EQ (onOff->getBounds(), juce::Rectangle<int> (1, 179, 28, 18));
}

TEST (FoldableFrame, foldingAnOffPanelKeepsItsHalfTransparency)
{
    FrameOnParent parent;
    auto* content = new VantLib::FoldableComponentContent();
    parent.frame.setContent (content, "Panel");
    parent.frame.setHasOnOffButton (3);
    parent.frame.openState = true;
    // Listeners run before this returns, but only if the state changes, so the button has to start
    // switched on.
    parent.frame.getOnOffButton()->setToggleState (false, juce::sendNotificationSync);
    tovi::test::drainPendingMessages();
    // JUCE keeps alpha in 8 bits, so 0.5 comes back about 0.002 off.
    EXPECT_NEAR (content->getAlpha(), 0.5f, 0.005f);

    parent.frame.openState = false;
    tovi::test::drainPendingMessages();
    parent.frame.openState = true;
    tovi::test::drainPendingMessages();
    EXPECT_NEAR (content->getAlpha(), 0.5f, 0.005f);
}
