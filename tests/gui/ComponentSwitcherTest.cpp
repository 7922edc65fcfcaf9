/*
 * Drives a ComponentSwitcher through showing, replacing, hiding and detaching the overlays of a
 * small editor. A show call changes the current component and starts the movement at once, while
 * the outgoing component is hidden later by a timer. The tests therefore check the state right
 * after a call and then pump messages until it has settled. Detaching adds an external window that
 * holds the component until it is closed or the switcher is destroyed. The editor is declared
 * before the switcher in each test, so its components outlive the switcher.
 */
#include "gui/widgets/ComponentSwitcher.h"
#include "gui/widgets/QLayout.h"

#include "WidgetTestSupport.h"

#include "support/ChangeCounter.h"

using namespace tovi::test;
using namespace tovi::test::widgets;
using namespace VantLib;

namespace
{
/** An editor with two overlays, each opened by a button of its own. */
struct Editor : public juce::Component
{
    // The overlays stay hidden and without bounds, so whatever position or visibility they get
    // later comes from the switcher. The buttons need real bounds because overlays grow out of
    // them and shrink back into them.
    Editor()
    {
        setSize (800, 600);

        for (auto* child : std::initializer_list<juce::Component*>{&sourceA, &sourceB, &a, &b})
            addChildComponent (child);

        sourceA.setBounds (10, 10, 40, 20);
        sourceB.setBounds (60, 10, 40, 20);
        sourceA.setVisible (true);
        sourceB.setVisible (true);
    }

    juce::TextButton sourceA{"A"};
    juce::TextButton sourceB{"B"};
    juce::Component a;
    juce::Component b;

    const juce::Rectangle<int> areaA{100, 100, 300, 200};
    const juce::Rectangle<int> areaB{200, 150, 400, 300};
};

/** Milliseconds since construction. */
struct Stopwatch
{
    double elapsed() const { return juce::Time::getMillisecondCounterHiRes() - start; }
    double start = juce::Time::getMillisecondCounterHiRes();
};

// The 20 seconds are only an upper limit for slow machines; the wait ends as soon as the component
// is hidden.
bool settleUntilHidden (juce::Component& component)
{
    return pumpMessagesUntil ([&] { return ! component.isVisible(); }, 20000);
}
} // namespace

TEST (ComponentSwitcher, showingBWhileAIsCurrentShrinksAAndGrowsBThenHidesA)
{
    Editor editor;
    ComponentSwitcher switcher;
    switcher.addItem (&editor.a, &editor.sourceA, editor.areaA, false);
    switcher.addItem (&editor.b, &editor.sourceB, editor.areaB, false);

    // A has to be fully shown before the switch. Waiting for the animation and then for the settle
    // timer keeps leftovers of the first call out of the checks on the second.
    switcher.showComponent (&editor.a);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! switcher.getAnimator().isAnimating(); }, 20000));
    ASSERT_TRUE (pumpMessagesPastTimerInterval (ComponentSwitcher::settleMilliseconds));
    EXPECT_EQ (editor.a.getBounds(), editor.areaA);
    EXPECT_EQ (editor.a.getAlpha(), 1.0f);

    ChangeCounter changes (switcher);
    // Started before the call, so the measured time cannot come out shorter than the real delay.
    // The checks on it still allow 5 ms for timer inaccuracy.
    const Stopwatch clock;
    switcher.showComponent (&editor.b);

    EXPECT_EQ (switcher.getCurrentComponent(), &editor.b);
    EXPECT_EQ (changes.dispatch(), 1);
    EXPECT_TRUE (switcher.getAnimator().isAnimating (&editor.a));
    // In JUCE getComponentDestination is not a const method, while the switcher's animator is
    // reached as const here. The cast is only used to read the target.
    EXPECT_EQ (
        const_cast<juce::ComponentAnimator&> (switcher.getAnimator()).getComponentDestination (&editor.a),
        editor.sourceA.getBounds())
        << "A shrinks back into its button";
    // B is put at its button, transparent but visible, before its first animation step. Its final
    // area is so far only the animator's target.
    EXPECT_EQ (editor.b.getBounds(), editor.sourceB.getBounds()) << "B grows out of its button";
    EXPECT_EQ (editor.b.getAlpha(), 0.0f);
    EXPECT_TRUE (editor.b.isVisible());
    EXPECT_EQ (
        const_cast<juce::ComponentAnimator&> (switcher.getAnimator()).getComponentDestination (&editor.b),
        editor.areaB);
    EXPECT_EQ (editor.getIndexOfChildComponent (&editor.b), editor.getNumChildComponents() - 1)
        << "brought to the front";

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! switcher.getAnimator().isAnimating(); }, 20000));
    EXPECT_GE (clock.elapsed(), ComponentSwitcher::moveMilliseconds - 5.0);

    // The end of the animation does not hide A. That is left to the settle timer, so A may stay
    // visible for a while after it has stopped moving.
    ASSERT_TRUE (settleUntilHidden (editor.a));
    EXPECT_GE (clock.elapsed(), ComponentSwitcher::settleMilliseconds - 5.0);
    EXPECT_TRUE (editor.b.isVisible());
    EXPECT_EQ (editor.b.getBounds(), editor.areaB);
    EXPECT_EQ (editor.b.getAlpha(), 1.0f);
}

TEST (ComponentSwitcher, theSameComponentTwiceShrinksAtOnceAndHidesAfterTheSecondCall)
{
    Editor editor;
    ComponentSwitcher switcher;
    switcher.addItem (&editor.a, &editor.sourceA, editor.areaA, false);

    switcher.showComponent (&editor.a);
    const Stopwatch clock;
    // Showing the current component again works as a toggle. It comes here while A is still
    // growing, so the running animation has to be turned back towards the button.
    switcher.showComponent (&editor.a);

    EXPECT_EQ (switcher.getCurrentComponent(), nullptr);
    EXPECT_EQ (
        const_cast<juce::ComponentAnimator&> (switcher.getAnimator()).getComponentDestination (&editor.a),
        editor.sourceA.getBounds());
    EXPECT_TRUE (editor.a.isVisible()) << "transparent at its button until the timer";

    ASSERT_TRUE (settleUntilHidden (editor.a));
    EXPECT_GE (clock.elapsed(), ComponentSwitcher::settleMilliseconds - 5.0);
    EXPECT_EQ (editor.a.getBounds(), editor.sourceA.getBounds());
    EXPECT_EQ (editor.a.getAlpha(), 0.0f);
}

TEST (ComponentSwitcher, withoutALiveSourceComponentsGrowFromTheirAreaAtTheTopEdge)
{
    Editor editor;
    ComponentSwitcher switcher;
    auto source = std::make_unique<juce::TextButton> ("gone");
    switcher.addItem (&editor.a, source.get(), editor.areaA, false);
    switcher.addItem (&editor.b, nullptr, editor.areaB, false);
    // The item was added while its button was alive. Deleting the button now must leave the item
    // in the same state as one added with a null source, like B's.
    source.reset();

    switcher.showComponent (&editor.a);
    EXPECT_EQ (editor.a.getBounds(), editor.areaA.withY (0));

    // A is replaced here and, having no button, heads for its area moved to y = 0, the place it
    // grew from: (100, 0, 300, 200).
    switcher.showComponent (&editor.b);
    EXPECT_EQ (editor.b.getBounds(), editor.areaB.withY (0));
    EXPECT_EQ (
        const_cast<juce::ComponentAnimator&> (switcher.getAnimator()).getComponentDestination (&editor.a),
        editor.areaA.withY (0));

    // Hiding without a source leaves it where it is.
    switcher.showComponent (&editor.b);
    // B may still be growing when it is toggled off, so a running animation is accepted as long as
    // its target is B's own area. Unlike the replaced A, B must not be sent to the top edge.
    EXPECT_FALSE (
        switcher.getAnimator().isAnimating (&editor.b) &&
        const_cast<juce::ComponentAnimator&> (switcher.getAnimator()).getComponentDestination (&editor.b) !=
            editor.areaB);
    ASSERT_TRUE (settleUntilHidden (editor.b));
    EXPECT_EQ (editor.b.getBounds(), editor.areaB);
}

TEST (ComponentSwitcher, deadComponentsAndComponentsWithoutItemsAreSkipped)
{
    Editor editor;
    ComponentSwitcher switcher;
    auto doomed = std::make_unique<juce::Component>();
    editor.addChildComponent (*doomed);
    switcher.addItem (doomed.get(), &editor.sourceA, editor.areaA, true);
    switcher.addItem (&editor.b, &editor.sourceB, editor.areaB, false);
    // The item outlives its component. From here on its reference counts as null, which is why
    // setItemArea with nullptr can match it, and later calls have to step over it.
    doomed.reset();

    switcher.setItemArea (nullptr, {1, 2, 3, 4});
    switcher.showComponent (&editor.b);
    ASSERT_TRUE (pumpMessagesPastTimerInterval (ComponentSwitcher::settleMilliseconds));
    EXPECT_EQ (editor.b.getBounds(), editor.areaB) << "only items of dead components take the null area";

    // A component without an item becomes current, but nothing moves or shows.
    juce::Component stranger;
    // The stranger is a child of the same editor but was never added to the switcher, so there is
    // no area or button to move it by. B still has to give way and be hidden.
    editor.addChildComponent (stranger);
    stranger.setBounds (5, 5, 10, 10);
    ChangeCounter changes (switcher);
    switcher.showComponent (&stranger);

    EXPECT_EQ (switcher.getCurrentComponent(), &stranger);
    EXPECT_EQ (changes.dispatch(), 1);
    EXPECT_FALSE (stranger.isVisible());
    EXPECT_EQ (stranger.getBounds(), juce::Rectangle<int> (5, 5, 10, 10));
    ASSERT_TRUE (settleUntilHidden (editor.b));
}

TEST (ComponentSwitcher, anewAreaMovesTheCurrentComponentAtOnceWithAChangeMessage)
{
    Editor editor;
    ComponentSwitcher switcher;
    switcher.addItem (&editor.a, &editor.sourceA, editor.areaA, false);
    switcher.addItem (&editor.b, &editor.sourceB, editor.areaB, false);
    switcher.showComponent (&editor.a);
    ASSERT_TRUE (pumpMessagesPastTimerInterval (ComponentSwitcher::settleMilliseconds));

    ChangeCounter changes (switcher);
    // The bounds are checked without pumping messages first, so the move has to happen inside the
    // call and not through an animation.
    switcher.setItemArea (&editor.a, {0, 0, 50, 60});
    EXPECT_EQ (editor.a.getBounds(), juce::Rectangle<int> (0, 0, 50, 60));
    EXPECT_EQ (changes.dispatch(), 1);

    // B has never been shown and keeps its empty bounds, yet listeners are still told of the new
    // area. It takes effect when B is shown below.
    switcher.setItemArea (&editor.b, {0, 0, 70, 80});
    EXPECT_EQ (editor.b.getBounds(), juce::Rectangle<int>()) << "not current: only remembered";
    EXPECT_EQ (changes.dispatch(), 1);

    switcher.showComponent (&editor.b);
    ASSERT_TRUE (settleUntilHidden (editor.a));
    EXPECT_EQ (editor.b.getBounds(), juce::Rectangle<int> (0, 0, 70, 80));
}

TEST (ComponentSwitcher, aDetachableItemGetsItsCornerButtonsAndANonDetachableOneRemovesThem)
{
    Editor editor;
    ComponentSwitcher switcher;
    switcher.addItem (&editor.a, &editor.sourceA, editor.areaA, true);
    switcher.addItem (&editor.b, &editor.sourceB, editor.areaB, false);

    EXPECT_TRUE (switcher.getCloseButton().getProperties().contains (QLayout::ignoreKey));
    EXPECT_TRUE (switcher.getDetachButton().getProperties().contains (QLayout::ignoreKey));
    EXPECT_EQ (switcher.getCloseButton().getButtonText(), "x");
    EXPECT_EQ (switcher.getDetachButton().getButtonText(), "+");
    EXPECT_EQ (switcher.getCloseButton().getParentComponent(), nullptr);

    switcher.showComponent (&editor.a);
    ASSERT_TRUE (pumpMessagesPastTimerInterval (ComponentSwitcher::settleMilliseconds));

    // Both buttons are 15 x 15 and sit 5 below the top. With a width of 300, the close button is
    // at x = 280, leaving 5 at the right, and the detach button touches it at 265.
    const auto width = editor.areaA.getWidth();
    EXPECT_EQ (switcher.getCloseButton().getParentComponent(), &editor.a);
    EXPECT_EQ (switcher.getCloseButton().getBounds(), juce::Rectangle<int> (width - 20, 5, 15, 15));
    EXPECT_EQ (switcher.getDetachButton().getBounds(), juce::Rectangle<int> (width - 35, 5, 15, 15));
    EXPECT_TRUE (switcher.getCloseButton().isVisible());
    EXPECT_TRUE (switcher.getDetachButton().isVisible());

    // The button's bounds are relative to the overlay, so the overlay's position is added to find
    // it in the picture of the whole editor.
    const auto picture = takeSnapshot (editor, "detachable shown");
    EXPECT_FALSE (isTransparent (
        picture.getClippedImage (switcher.getCloseButton().getBounds() + editor.areaA.getPosition())));

    switcher.showComponent (&editor.b);
    ASSERT_TRUE (settleUntilHidden (editor.a));
    EXPECT_EQ (switcher.getCloseButton().getParentComponent(), nullptr);
    EXPECT_EQ (switcher.getDetachButton().getParentComponent(), nullptr);

    // "x" hides the current component.
    switcher.showComponent (&editor.a);
    ASSERT_TRUE (settleUntilHidden (editor.b));
    // triggerClick delivers the click through the message queue, so nothing has changed yet when
    // it returns and the result has to be waited for.
    switcher.getCloseButton().triggerClick();
    ASSERT_TRUE (settleUntilHidden (editor.a));
    EXPECT_EQ (switcher.getCurrentComponent(), nullptr);
}

TEST (ComponentSwitcher, plusMovesTheComponentIntoAWindowThatGivesItBackWhenClosed)
{
    allowDesktopWindows();
    Editor editor;
    // Moving the editor off the origin makes the overlay's screen position differ from its
    // position in the editor, so a window placed by the wrong one is noticed.
    editor.setTopLeftPosition (30, 40);
    ComponentSwitcher switcher;
    switcher.addItem (&editor.a, &editor.sourceA, editor.areaA, true);
    switcher.showComponent (&editor.a);
    ASSERT_TRUE (pumpMessagesPastTimerInterval (ComponentSwitcher::settleMilliseconds));
    // Read before detaching, because the overlay's parent changes with it.
    const auto screenPosition = editor.a.getScreenPosition();

    switcher.getDetachButton().triggerClick();
    ASSERT_TRUE (
        pumpMessagesUntil ([&] { return switcher.getExternalWindow (&editor.a) != nullptr; }, 20000));

    auto* window = switcher.getExternalWindow (&editor.a);
    EXPECT_EQ (switcher.getCurrentComponent(), nullptr);
    EXPECT_EQ (window->getContentComponent(), &editor.a);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (editor.a.isVisible());
    EXPECT_EQ (window->getPosition(), screenPosition);
    // Only the size is compared, since the position inside the window is measured from a different
    // origin.
    EXPECT_EQ (editor.a.getBounds().withZeroOrigin(), editor.areaA.withZeroOrigin());
    EXPECT_EQ (window->getTitle(), juce::String());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xffe7e7e7));
    EXPECT_EQ (switcher.getCloseButton().getParentComponent(), nullptr);

    // While detached, showing it only raises its window; the timer leaves it alone.
    window->setVisible (false);
    switcher.showComponent (&editor.a);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (switcher.getCurrentComponent(), nullptr);
    // Called directly instead of waiting for the timer. A is visible without being the current
    // component, a state in which an attached one would be hidden.
    switcher.updateComponents();
    EXPECT_TRUE (editor.a.isVisible());

    // From here the window pointer is not used again; the switcher is asked whether the window
    // still exists. The queue is then drained, so that work posted by the closing is done before
    // the parent is checked.
    window->closeButtonPressed();
    ASSERT_TRUE (
        pumpMessagesUntil ([&] { return switcher.getExternalWindow (&editor.a) == nullptr; }, 20000));
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (editor.a.getParentComponent(), &editor);
    EXPECT_FALSE (editor.a.isVisible());

    // Shown once more to prove that the item survived the detour: A returns to its old area as an
    // ordinary overlay.
    switcher.showComponent (&editor.a);
    ASSERT_TRUE (pumpMessagesPastTimerInterval (ComponentSwitcher::settleMilliseconds));
    EXPECT_TRUE (editor.a.isVisible());
    EXPECT_EQ (editor.a.getBounds(), editor.areaA);
}

TEST (ComponentSwitcher, destroyingTheSwitcherGivesDetachedComponentsBackHidden)
{
    allowDesktopWindows();
    Editor editor;
    {
        // The inner scope ends with the window still open. No messages are pumped after it, so the
        // destructor itself has to put the component back into the editor and hide it.
        ComponentSwitcher switcher;
        switcher.addItem (&editor.a, &editor.sourceA, editor.areaA, true);
        switcher.showComponent (&editor.a);
        ASSERT_TRUE (pumpMessagesPastTimerInterval (ComponentSwitcher::settleMilliseconds));
        switcher.getDetachButton().triggerClick();
        ASSERT_TRUE (
            pumpMessagesUntil ([&] { return switcher.getExternalWindow (&editor.a) != nullptr; }, 20000));
    }

    EXPECT_EQ (editor.a.getParentComponent(), &editor);
    EXPECT_FALSE (editor.a.isVisible());
}
