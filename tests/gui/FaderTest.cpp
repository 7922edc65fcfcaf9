/*
 * Drives a fader with simulated mouse, wheel and menu input and checks its position, the calls its
 * listeners get and the value bubble that faders share. Most tests build a fader with makeFader(),
 * put it or a parent on the desktop with a PeerMouse, and compare the position with pixels moved
 * over 151. The fader is declared before the PeerMouse and the FaderEvents recorder, since both
 * may use it again in their destructors. Timer callbacks are called by hand, so locks and gesture
 * groups need no waiting, while the bubble tests pump messages until a text appears.
 */
#include "gui/widgets/Fader.h"

#include "FaderTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::faders;
using namespace VantLib;

namespace
{
// A vertical fader 60 x 200 with the default options: border 5, thumb 39, so 151 pixels of
// travel; position p has its thumb centre at 5 + 19 + round ((1 - p) * 151).
constexpr int faderWidth = 60, faderHeight = 200, faderTravel = 151;
constexpr int trackX = 45; // on the track band

// Gives the pixel row of the thumb's centre, which falls as the position rises: 1 gives 24, 0
// gives 175, and 0.4 gives 24 + round (90.6) = 115. The tiny addend lifts a product that rounding
// left just short of a half over it.
int centreOf (double p)
{
    return 24 + (int) std::lround ((1.0 - p) * faderTravel + 1.5e-8);
}

/** A plain fader with the identity scale; with ticks, those of the default tick set. */
std::unique_ptr<Fader> makeFader (bool withTicks = false, Fader::Options options = {})
{
    auto scale = std::make_unique<FaderScale>();

    if (withTicks)
        scale->buildTicks();

    auto fader = std::make_unique<Fader> (std::move (options), std::move (scale));
    fader->setSize (faderWidth, faderHeight);
    return fader;
}

juce::SharedResourcePointer<FaderBubbleHolder>& bubbleHolder()
{
    // Static, so one reference lasts until the program ends and the shared holder is not destroyed
    // with the last fader. Its text therefore survives from one test to the next.
    static juce::SharedResourcePointer<FaderBubbleHolder> holder;
    return holder;
}

bool waitForBubbleText (const juce::String& text)
{
    // Looks at the text alone, so a caller has to clear it or expect a new value; a leftover of
    // the same text would end the wait at once.
    return pumpMessagesUntil ([&] { return bubbleHolder()->text == text; }, 2000);
}
} // namespace

// The steps are measured from the press at y 100, not from the step before, so overshoot is not
// stored up: 200 pixels up is 0.5 + 200 / 151, held at 1, and the next step at 30 up gives 0.5 +
// 30 / 151, about 0.699, at once.
TEST (Fader, aDragPastEitherEndPinsTheEndAndResumesFromWhereTheDragStarted)
{
    auto fader = makeFader();
    fader->setValue ({0.5, false}, false);
    PeerMouse mouse (*fader);

    struct Step
    {
        int dy; // upwards from the press
        double expected;
    };

    const Step steps[] = {
        {200, 1.0}, {30, 0.5 + 30.0 / faderTravel}, {-190, 0.0}, {-15, 0.5 - 15.0 / faderTravel}, {151, 1.0},
    };

    mouse.press ({trackX, 100});

    for (const auto& step : steps)
    {
        // Three of the five points lie outside the 200 pixel high fader, such as y -100; JUCE
        // keeps sending drags to the pressed component while the button is held.
        mouse.dragTo ({trackX, 100 - step.dy});
        EXPECT_EQ (fader->getPosition(), step.expected) << step.dy;
    }

    mouse.release ({trackX, 100 - 151});
}

TEST (Fader, shiftDuringADragGivesAnEighthOfTheSpeedFromThePointReachedAndNoSnapping)
{
    auto fader = makeFader (true);
    PeerMouse mouse (*fader);
    const int pressY = 180;

    mouse.press ({trackX, pressY});
    mouse.dragTo ({trackX, pressY - 28});
    EXPECT_DOUBLE_EQ (fader->getPosition(), 28.0 / faderTravel);

    // Shift: the thumb carries on from the mouse point without a jump...
    mouse.dragTo ({trackX, pressY - 36}, shift);
    EXPECT_DOUBLE_EQ (fader->getPosition(), 36.0 / faderTravel);

    // ... then moves at an eighth of the speed.
    mouse.dragTo ({trackX, pressY - 52}, shift);
    const auto fine = 36.0 / faderTravel + 16.0 / faderTravel * 0.125;
    EXPECT_NEAR (fader->getPosition(), fine, 1e-12);

    // Without shift it moves at full speed from there, and lands on the pixel of the 0.4 tick
    // without snapping to it (a plain drag to the same pixel would).
    mouse.dragTo ({trackX, pressY - 74});
    // The 16 fine pixels counted as 2, so this is 36 + 2 + 22 = 60 pixels, about 0.3974. That
    // leaves 91 pixels above the thumb against 90.6 for 0.4, so both have their centre at 115.
    const auto relative = fine + 22.0 / faderTravel;
    EXPECT_NEAR (fader->getPosition(), relative, 1e-12);
    EXPECT_EQ (centreOf (relative), centreOf (0.4));
    EXPECT_NE (fader->getPosition(), 0.4);

    mouse.release ({trackX, pressY - 74});
}

// Ctrl goes down after the press, because at the press it asks for the tick menu. The first move
// with it still counts in full, 10 pixels, and the next 8 count as 1, so the thumb ends at 11 /
// 151.
TEST (Fader, ctrlDuringADragIsFineModeToo)
{
    auto fader = makeFader();
    PeerMouse mouse (*fader);

    mouse.press ({trackX, 180});
    mouse.dragTo ({trackX, 170}, ctrl);
    mouse.dragTo ({trackX, 162}, ctrl);
    EXPECT_NEAR (fader->getPosition(), 10.0 / faderTravel + 8.0 / faderTravel * 0.125, 1e-12);
    mouse.release ({trackX, 162});
}

TEST (Fader, aPositionWithinHalfAPixelOfATickSnapsToItOnDragsAndWheelSteps)
{
    auto fader = makeFader (true);
    PeerMouse mouse (*fader);
    // In doubles this sum is 0.6000000000000001 and not 0.6, so the exact comparison below has to
    // add it up too.
    const auto tick = 0.2 + 0.2 + 0.2; // the 0.6 label, added up as the scale does

    // 91 pixels up from 0 is the pixel of the 0.6 tick; 89 is the pixel of no tick.
    mouse.press ({trackX, 180});
    mouse.dragTo ({trackX, 180 - 89});
    EXPECT_EQ (fader->getPosition(), 89.0 / faderTravel);
    // 91 / 151 is about 0.6026 and leaves 60 pixels above the thumb; the tick leaves 60.4, which
    // rounds to the same 60. At 89 pixels, 62 are left and the bare position stands.
    mouse.dragTo ({trackX, 180 - 91});
    EXPECT_EQ (fader->getPosition(), tick);
    mouse.release ({trackX, 180 - 91});

    // A wheel step of 0.05 from half a pixel below 0.8 ends on the pixel of the 0.85 minor tick
    // and takes that tick's exact position.
    fader->setValue ({0.8 - 0.5 / faderTravel, false}, false);
    mouse.wheel ({trackX, 100}, 1.0f);
    EXPECT_EQ (fader->getPosition(), 0.8 + (double) 0.05f);
}

// A wheel delta of 1 moves the position by 0.05, and by 0.0125 with shift. The last two cases
// would leave the range, 0.99 + 0.05 = 1.04 and 0.01 - 0.05 = -0.04, and stop at 1 and 0.
TEST (Fader, wheelStepsAreAFiftiethOrWithShiftAQuarterOfThatAndStopAtTheEnds)
{
    struct Case
    {
        double from;
        float delta;
        juce::ModifierKeys keys;
        double expected;
    };

    const Case cases[] = {
        {0.3, 1.0f, {}, 0.3 + (double) 0.05f},
        {0.3, -1.0f, {}, 0.3 - (double) 0.05f},
        {0.3, 1.0f, shift, 0.3 + (double) 0.0125f},
        {0.99, 1.0f, {}, 1.0},
        {0.01, -1.0f, {}, 0.0},
    };

    for (const auto& c : cases)
    {
        // A new fader for each case, since a wheel step locks out setValue() and the next starting
        // value would be refused.
        auto fader = makeFader();
        fader->setValue ({c.from, false}, false);
        PeerMouse mouse (*fader);
        mouse.wheel ({trackX, 100}, c.delta, c.keys);
        EXPECT_NEAR (fader->getPosition(), c.expected, 1e-9) << c.from << " " << c.delta;
    }
}

TEST (Fader, aHorizontalFaderLeavesTheWheelToItsParentUnlessAltIsHeldOrItIsAllowed)
{
    Fader::Options options;
    options.vertical = false;

    for (const bool allowed : {false, true})
    {
        auto fader = makeFader (false, options);
        fader->setSize (200, 60);
        fader->wheelOnHorizontal = allowed;
        fader->setValue ({0.5, false}, false);
        PeerMouse mouse (*fader);

        mouse.wheel ({100, 45}, 1.0f);
        EXPECT_EQ (fader->getPosition(), allowed ? 0.5 + (double) 0.05f : 0.5) << allowed;

        fader->setValue ({0.5, false}, false); // refused when the step above moved the thumb
        mouse.wheel ({100, 45}, 1.0f, alt);
        EXPECT_GT (fader->getPosition(), 0.5);
    }
}

TEST (Fader, valuesFromOutsideAreRefusedDuringADragAndForHalfASecondAfterAWheelStep)
{
    auto fader = makeFader();
    PeerMouse mouse (*fader);

    mouse.press ({trackX, 100});
    EXPECT_FALSE (fader->setValue ({0.7, false}, false));
    EXPECT_EQ (fader->getPosition(), 0.0);
    mouse.release ({trackX, 100});
    EXPECT_TRUE (fader->setValue ({0.7, false}, false));
    EXPECT_EQ (fader->getPosition(), 0.7);

    mouse.wheel ({trackX, 100}, 1.0f);
    EXPECT_FALSE (fader->setValue ({0.2, false}, false));
    // The interval shows how long the lock is meant to last; the callback is then called directly,
    // which lifts it without a wait.
    EXPECT_EQ (fader->wheelLockTimer.getTimerInterval(), Fader::wheelLockMs);

    fader->wheelLockTimer.timerCallback();
    EXPECT_TRUE (fader->setValue ({0.2, false}, false));
    EXPECT_EQ (fader->getPosition(), 0.2);
}

TEST (Fader, wheelDoubleClickAndMenuChangesFormOneGestureThatEndsTwoSecondsAfterTheFirst)
{
    auto fader = makeFader (true);
    FaderEvents events (*fader);
    PeerMouse mouse (*fader);

    Fader::popupMenuFinished (2, fader.get()); // the 0.2 label
    EXPECT_EQ (fader->gestureTimer.getTimerInterval(), Fader::gestureGroupMs);
    fader->mouseDoubleClick (mouseEventOn (*fader, {(float) trackX, 100.0f}));
    mouse.wheel ({trackX, 100}, 1.0f);

    EXPECT_EQ (events.events,
               juce::StringArray ({"start", "value 0.200000", "value 0.000000", "value 0.050000"}));
    EXPECT_TRUE (fader->isGestureOpen());

    fader->gestureTimer.timerCallback();
    EXPECT_EQ (events.countOf ("end"), 1);
    EXPECT_EQ (events.countOf ("start"), 1);
    EXPECT_FALSE (fader->isGestureOpen());
}

TEST (Fader, aDragIsOneGestureFromPressToReleaseAndCarriesAnOpenWheelGroupOn)
{
    auto fader = makeFader();
    FaderEvents events (*fader);
    PeerMouse mouse (*fader);

    mouse.press ({trackX, 100});
    mouse.dragTo ({trackX, 90});
    mouse.dragTo ({trackX, 80});
    mouse.release ({trackX, 80});
    const juce::StringArray dragEvents{"start", "value " + juce::String (10.0 / faderTravel, 6),
                                       "value " + juce::String (20.0 / faderTravel, 6), "end"};
    EXPECT_EQ (events.events, dragEvents);

    // A wheel group still open when a drag begins is the drag's gesture.
    events.events.clear();
    // The wheel step opens the gesture, the press takes it over without a second start, and the
    // release ends it instead of the group's timer.
    mouse.wheel ({trackX, 100}, 1.0f);
    mouse.press ({trackX, 100});
    mouse.dragTo ({trackX, 95});
    mouse.release ({trackX, 95});
    EXPECT_EQ (events.countOf ("start"), 1);
    EXPECT_EQ (events.countOf ("end"), 1);
    EXPECT_EQ (events.events[events.events.size() - 1], "end");
}

TEST (Fader, modifiersAtThePressChooseResetDragOrTheTickMenu)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys keys;
        int button;
        bool opensMenu;
        bool drags;
        bool resets;
    };

    const auto left = juce::ModifierKeys::leftButtonModifier, right = juce::ModifierKeys::rightButtonModifier;

    const Case cases[] = {
        {"plain click", {}, left, false, true, false},
        {"alt click", alt, left, false, false, true},
        {"ctrl-alt click", ctrlAlt, left, false, true, false},
        {"ctrl click", ctrl, left, true, false, false},
        {"right click", {}, right, true, false, false},
        {"ctrl right click", ctrl, right, true, false, false},
    };

    for (const auto& c : cases)
    {
        auto fader = makeFader (true);
        fader->setValue ({0.5, false}, false);
        FaderEvents events (*fader);
        PeerMouse mouse (*fader);

        mouse.press ({trackX, 100}, c.keys, c.button);
        EXPECT_EQ (fader->isDragging(), c.drags) << c.what;

        // A single move, because fine mode slows what follows the first move with ctrl held; the
        // ctrl-alt drag therefore covers the full 10 pixels too.
        if (c.drags)
            mouse.dragTo ({trackX, 90}, c.keys);

        mouse.release ({trackX, 90}, c.keys);
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.opensMenu) << c.what;
        // JUCE delivers the closed menu's result through the message loop, so the messages have to
        // run before the position and the events are read.
        ASSERT_TRUE (drainPendingMessages());

        const auto expected = c.resets ? 0.0 : (c.drags ? 0.5 + 10.0 / faderTravel : 0.5);
        EXPECT_NEAR (fader->getPosition(), expected, 1e-12) << c.what;

        // Starts and ends pair up; a click that only opened the menu reports nothing.
        EXPECT_EQ (events.countOf ("start"), events.countOf ("end")) << c.what;
        EXPECT_EQ (events.events.isEmpty(), c.opensMenu) << c.what;
    }
}

// Item ids are one above the label's index, as JUCE reserves 0 for a menu closed without a choice:
// 3 picks the third label, 0.4, and 6 the last, 1. Ids outside 1 to 6 leave the value at 0.5.
TEST (Fader, aMenuResultPicksTheLabelBeforeItAndOtherResultsAreIgnored)
{
    struct Case
    {
        int result;
        double expected;
    };

    const Case cases[] = {{1, 0.0}, {3, 0.2 + 0.2}, {6, 1.0}, {0, 0.5}, {7, 0.5}, {-1, 0.5}};

    for (const auto& c : cases)
    {
        auto fader = makeFader (true);
        fader->setValue ({0.5, false}, false);
        Fader::popupMenuFinished (c.result, fader.get());
        EXPECT_EQ (fader->getPosition(), c.expected) << c.result;
    }

    Fader::popupMenuFinished (2, nullptr);
}

TEST (Fader, aOneCharacterValueIsPaddedInTheBubble)
{
    struct Case
    {
        double position;
        const char* text;
    };

    const Case cases[] = {{0.0, " 0 "}, {1.0, " 1 "}, {0.5, "0.5"}};

    for (const auto& c : cases)
    {
        auto fader = makeFader();
        fader->setValue ({c.position, false}, false);
        PeerMouse mouse (*fader);
        bubbleHolder()->text.clear();

        mouse.move ({trackX, 100});
        EXPECT_TRUE (waitForBubbleText (c.text)) << c.position << " gave \"" << bubbleHolder()->text << "\"";
    }
}

// Here the travel would be 40 - 10 - 39 = -9 pixels, so no pixel distance can be turned into a
// position. The thumb stays at the border, y 5, and a drag reports no value, though its starts and
// ends still pair up.
TEST (Fader, aFaderTooShortForItsThumbKeepsItsThumbAtTheStartAndIgnoresDrags)
{
    auto fader = makeFader();
    fader->setSize (faderWidth, 40); // 2 x 5 + 39 = 49 pixels would be needed
    fader->setValue ({0.5, false}, false);
    FaderEvents events (*fader);
    PeerMouse mouse (*fader);

    EXPECT_EQ (fader->getThumbBounds().getY(), 5);

    mouse.press ({trackX, 20});
    mouse.dragTo ({trackX, 10});
    mouse.dragTo ({trackX, 35});
    mouse.release ({trackX, 35});

    EXPECT_EQ (fader->getPosition(), 0.5);
    EXPECT_EQ (events.countOf ("value"), 0);
    EXPECT_EQ (events.countOf ("start"), events.countOf ("end"));
}

TEST (Fader, zeroAndTinySizesPaintAndTakeEventsWithoutHarm)
{
    for (const auto size : {juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (3, 500)})
    {
        auto fader = makeFader (true);
        fader->setSize (size.x, size.y);
        widgets::render (4, 4, [&] (juce::Graphics& g) { fader->paint (g); });
        fader->mouseWheelMove (mouseEventOn (*fader, {0.0f, 0.0f}), {0.0f, 1.0f, false, false, false});
        fader->mouseDoubleClick (mouseEventOn (*fader, {0.0f, 0.0f}));
        // NaN, which a division by an empty travel could give, fails this comparison as well.
        EXPECT_GE (fader->getPosition(), 0.0);
    }
}

TEST (Fader, aListenerMayDeleteTheFaderDuringItsCall)
{
    struct Deleter : Fader::Listener
    {
        // Destroys the fader while its own wheel handler is still running, so after this call the
        // fader may not touch its members or its list of listeners.
        void faderValueChanged (Fader*) override { owner.reset(); }
        void faderDragStarted (Fader*) override {}
        void faderDragEnded (Fader*) override {}
        std::unique_ptr<Fader>& owner;
        explicit Deleter (std::unique_ptr<Fader>& o)
            : owner (o)
        {
        }
    };

    struct Counter : Fader::Listener
    {
        void faderValueChanged (Fader*) override { ++calls; }
        void faderDragStarted (Fader*) override {}
        void faderDragEnded (Fader*) override {}
        int calls = 0;
    };

    auto fader = makeFader();
    Counter first;
    Deleter last (fader);
    fader->addListener (&first);
    fader->addListener (&last);

    // The last registered is called first; it deletes the fader, so the other is not called.
    fader->mouseWheelMove (mouseEventOn (*fader, {(float) trackX, 100.0f}),
                           {0.0f, 1.0f, false, false, false});
    EXPECT_EQ (fader, nullptr);
    EXPECT_EQ (first.calls, 0);
}

TEST (Fader, destroyingAFaderEndsTheGestureItHoldsOpen)
{
    enum class State
    {
        idle,
        dragging,
        afterWheel,
        afterDoubleClick,
        afterMenuChoice
    };

    for (const auto state :
         {State::idle, State::dragging, State::afterWheel, State::afterDoubleClick, State::afterMenuChoice})
    {
        // The fader sits in a window of its own, so that it can go while the mouse is held.
        juce::Component window;
        window.setSize (faderWidth, faderHeight);
        auto fader = makeFader (true);
        fader->setValue ({0.5, false}, false);
        window.addAndMakeVisible (*fader);
        FaderEvents events (*fader);
        PeerMouse mouse (window);

        if (state == State::dragging)
        {
            mouse.press ({trackX, 100});
            mouse.dragTo ({trackX, 90});
        }
        else if (state == State::afterWheel)
        {
            mouse.wheel ({trackX, 100}, 1.0f);
        }
        else if (state == State::afterDoubleClick)
        {
            fader->mouseDoubleClick (mouseEventOn (*fader, {(float) trackX, 100.0f}));
        }
        else if (state == State::afterMenuChoice)
        {
            Fader::popupMenuFinished (1, fader.get());
        }

        // Has to come before the reset: it stops the recorder's destructor from calling
        // removeListener() on a dead fader. The recorder stays registered, so it still hears the
        // end that the fader sends while it is destroyed.
        events.detach();
        fader.reset();
        mouse.release ({trackX, 90});
        EXPECT_EQ (events.countOf ("start"), events.countOf ("end")) << (int) state;
        EXPECT_EQ (events.countOf ("start"), state == State::idle ? 0 : 1) << (int) state;
    }
}

TEST (Fader, theBubbleLivesInTheEditorAtTheThumbAlsoWhenTheEditorIsZoomed)
{
    for (const auto zoom : {1.0f, 2.0f})
    {
        DecibelProcessor processor;
        TestEditor editor (processor);
        juce::Component zoomed;
        zoomed.setBounds (0, 0, 200, 300);
        zoomed.setTransform (juce::AffineTransform::scale (zoom));
        editor.addAndMakeVisible (zoomed);

        auto fader = makeFader();
        fader->setTopLeftPosition (100, 20);
        fader->setValue ({0.5, false}, false);
        zoomed.addAndMakeVisible (*fader);

        PeerMouse mouse (editor);
        bubbleHolder()->text.clear();
        // The PeerMouse hosts the editor, so the fader's point goes through the position and the
        // zoom: (45, 100) becomes (145, 120), and (290, 240) at zoom 2.
        mouse.move (editor.getLocalPoint (fader.get(), juce::Point<int> (trackX, 100)));
        ASSERT_TRUE (waitForBubbleText ("0.5")) << zoom;

        auto* bubble = bubbleHolder()->bubble.get();
        ASSERT_NE (bubble, nullptr);
        EXPECT_EQ (bubble->getParentComponent(), &editor);
        EXPECT_TRUE (bubble->isVisible());

        // The scale is left of the track, so the bubble sits left of a point 20 pixels left of
        // the thumb's middle, level with it.
        const auto thumb = fader->getThumbBounds();
        // The 20 pixels are taken in the fader's coordinates and then converted, so at zoom 2 the
        // point lies 40 editor pixels left of the thumb's middle.
        const auto target =
            editor.getLocalPoint (fader.get(), juce::Point<int> (thumb.getX() + thumb.getWidth() / 2 - 20,
                                                                 thumb.getY() + thumb.getHeight() / 2));
        EXPECT_LT (bubble->getBounds().getCentreX(), target.x) << zoom;
        EXPECT_LT (bubble->getRight(), editor.getLocalPoint (fader.get(), thumb.getPosition()).x) << zoom;
        EXPECT_NEAR (bubble->getBounds().getCentreY(), target.y, 3) << zoom;
    }
}

TEST (Fader, aBubbleWhoseEditorWasDeletedIsMadeAgainInTheNextEditor)
{
    DecibelProcessor processor;
    auto fader = makeFader();
    juce::Component holder;
    holder.setBounds (0, 0, 100, 250);
    holder.addAndMakeVisible (*fader);

    auto first = std::make_unique<TestEditor> (processor);
    first->addAndMakeVisible (holder);
    fader->mouseEnter (mouseEventOn (*fader, {(float) trackX, 100.0f}));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return bubbleHolder()->bubble != nullptr; }, 2000));
    EXPECT_EQ (bubbleHolder()->bubble->getParentComponent(), first.get());

    first.reset();
    TestEditor second (processor);
    second.addAndMakeVisible (holder);
    // The first bubble belonged to a fader at 0, so waiting for 0.25 proves that the text was set
    // after the editor changed.
    fader->setValue ({0.25, false}, false);
    fader->mouseEnter (mouseEventOn (*fader, {(float) trackX, 100.0f}));
    ASSERT_TRUE (waitForBubbleText ("0.25"));
    EXPECT_EQ (bubbleHolder()->bubble->getParentComponent(), &second);

    // Destroying any fader takes the shared bubble with it.
    fader.reset();
    EXPECT_EQ (bubbleHolder()->bubble, nullptr);
}
