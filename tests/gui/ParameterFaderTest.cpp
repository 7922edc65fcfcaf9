/*
 * Plays mouse input and host automation against a fader bound to a processor parameter, and checks
 * the events that the host sees and the position that the fader shows. User input runs from the
 * mouse through the inner fader to the parameter as a begin, values and an end. Automation runs
 * back through the message queue, but is held off while the user has the fader, and a retry timer
 * then shows the latest value. Tests call the timer callbacks by hand where the order matters,
 * instead of waiting in real time.
 */
#include "gui/widgets/AudioProcessorParameterFader.h"

#include "FaderTestSupport.h"

using namespace tovi::test;
using namespace tovi::test::faders;
using namespace tovi::test::widgets;
using namespace VantLib;

namespace
{
// The x of every mouse position in these tests, inside the 60 wide component.
constexpr int parameterTrackX = 45;

/** A plain vertical fader 60 x 200 on the processor's "Wet Gain", without ticks. */
std::unique_ptr<AudioProcessorParameterFader> makeParameterFader (DecibelProcessor& processor,
                                                                  Fader::Options options = {},
                                                                  int index = DecibelProcessor::wetGainIndex)
{
    auto fader = std::make_unique<AudioProcessorParameterFader> (
        processor, index, juce::String(), juce::String(), std::move (options), nullptr);
    // The size must be set before any mouse event, as the tests address points between y = 100 and
    // 150.
    fader->setSize (60, 200);
    return fader;
}

bool endsPaired (const juce::StringArray& events)
{
    // Exactly one begin, first, and exactly one end, last. "begin 0.5 end" passes and "begin end
    // begin end" fails. An empty list fails at the first test, before events[size - 1] is read.
    return events.indexOf ("begin") == 0 && events[events.size() - 1] == "end" &&
           events.indexOf ("begin", false, 1) < 0 && events.indexOf ("end") == events.size() - 1;
}
} // namespace

TEST (ParameterFader, theHostSeesADragAsBeginValuesAndEndAtMouseUp)
{
    DecibelProcessor processor;
    auto fader = makeParameterFader (processor);
    ProcessorEvents events (processor, DecibelProcessor::wetGainIndex);
    PeerMouse mouse (*fader);

    mouse.press ({parameterTrackX, 100});
    mouse.dragTo ({parameterTrackX, 120});
    mouse.dragTo ({parameterTrackX, 140});
    EXPECT_FALSE (events.events.contains ("end"));
    mouse.release ({parameterTrackX, 140});

    EXPECT_TRUE (endsPaired (events.events)) << events.events.joinIntoString (" ");
    // The begin, one value for each of the two drags, and the end.
    EXPECT_EQ (events.events.size(), 4);

    // The parameter has the fader's value, in tenths of a decibel.
    const auto level = processor.wetGain->getDecibels();
    // Ten times the level must be nearly whole: -12.3 dB gives -123. The tolerance covers float
    // rounding.
    EXPECT_NEAR (level * 10.0f, std::round (level * 10.0f), 1e-3f);
    EXPECT_NEAR (fader->getFader()->getPosition(), processor.wetGain->getValue(), 1e-6);
}

TEST (ParameterFader, theHostSeesAWheelStepAsAGestureThatEndsTwoSecondsLater)
{
    DecibelProcessor processor;
    auto fader = makeParameterFader (processor);
    ProcessorEvents events (processor, DecibelProcessor::wetGainIndex);
    PeerMouse mouse (*fader);
    auto& group = fader->getFader()->gestureTimer;

    mouse.wheel ({parameterTrackX, 100}, 1.0f);
    mouse.wheel ({parameterTrackX, 100}, 1.0f);
    // One begin and two values: the second wheel step joins the open gesture instead of starting
    // another.
    ASSERT_EQ (events.events.size(), 3);
    EXPECT_EQ (events.events[0], "begin");
    EXPECT_EQ (group.getTimerInterval(), Fader::gestureGroupMs);

    // Stands in for the two seconds passing, so the test does not have to wait.
    group.timerCallback();
    EXPECT_TRUE (endsPaired (events.events)) << events.events.joinIntoString (" ");
}

TEST (ParameterFader, automationDuringADragWaitsAndTheLastValueShowsSoonAfterRelease)
{
    DecibelProcessor processor;
    auto fader = makeParameterFader (processor);
    PeerMouse mouse (*fader);

    mouse.press ({parameterTrackX, 100});
    mouse.dragTo ({parameterTrackX, 110});
    const auto held = fader->getFader()->getPosition();

    // Two values arrive during the drag, so the end of the test can tell the last from the first.
    for (auto level : {-30.0, -40.0})
    {
        processor.wetGain->setValue (DecibelProcessor::valueOf (level));
        ASSERT_TRUE (drainPendingMessages());
        EXPECT_EQ (fader->getFader()->getPosition(), held);
    }

    mouse.release ({parameterTrackX, 110});
    EXPECT_EQ (fader->getTimerInterval(), AudioProcessorParameterFader::retryMs);
    // The retry reads the parameter as it is now, so it shows -40 and never the skipped -30.
    fader->timerCallback();
    EXPECT_NEAR (fader->getFader()->getPosition(), DecibelProcessor::valueOf (-40.0), 1e-6);
    EXPECT_FALSE (fader->isTimerRunning()) << "the retry ends once it has shown the value";
}

TEST (ParameterFader, automationAfterAWheelStepIsTakenByTheRetryAfterHalfASecond)
{
    DecibelProcessor processor;
    auto fader = makeParameterFader (processor);
    PeerMouse mouse (*fader);
    auto& lock = fader->getFader()->wheelLockTimer;
    lock.setClock ([] { return 0.0; }); // held still: only the step below ends the lock

    mouse.wheel ({parameterTrackX, 100}, -1.0f);
    // The position after the wheel step, which automation must not move while the lock holds.
    const auto stepped = fader->getFader()->getPosition();

    for (auto level : {-50.0, -20.0})
    {
        processor.wetGain->setValue (DecibelProcessor::valueOf (level));
        ASSERT_TRUE (drainPendingMessages());
    }

    // A refused retry leaves the fader alone; the next call to this callback succeeds.
    fader->timerCallback();
    EXPECT_EQ (fader->getFader()->getPosition(), stepped) << "a retry within the half second";
    EXPECT_EQ (lock.getTimerInterval(), Fader::wheelLockMs);

    // The lock has to end before the retry runs, otherwise the retry would be refused again.
    lock.timerCallback();
    fader->timerCallback();
    EXPECT_NEAR (fader->getFader()->getPosition(), DecibelProcessor::valueOf (-20.0), 1e-6);
    EXPECT_FALSE (fader->isTimerRunning());
}

TEST (ParameterFader, aDisabledParentDimsTheFaderAndTakesItsMouse)
{
    DecibelProcessor processor;
    juce::Component parent;
    parent.setSize (60, 200);
    auto fader = makeParameterFader (processor);
    parent.addAndMakeVisible (*fader);
    ProcessorEvents events (processor, DecibelProcessor::wetGainIndex);
    // The mouse acts on the parent, so the events reach the fader only if the parent passes them
    // on.
    PeerMouse mouse (parent);

    parent.setEnabled (false);
    EXPECT_FLOAT_EQ (fader->getAlpha(), 0.4f);
    mouse.press ({parameterTrackX, 100});
    mouse.dragTo ({parameterTrackX, 150});
    mouse.release ({parameterTrackX, 150});
    mouse.wheel ({parameterTrackX, 100}, 1.0f);
    EXPECT_TRUE (events.events.isEmpty());

    parent.setEnabled (true);
    EXPECT_FLOAT_EQ (fader->getAlpha(), 1.0f);
    // The same wheel step that was ignored above now has an effect, so the silence came from the
    // disabled parent and not from a missed position.
    mouse.wheel ({parameterTrackX, 100}, 1.0f);
    EXPECT_FALSE (events.events.isEmpty());
}

TEST (ParameterFader, theNameTakesItsSideAndANameLargerThanTheComponentLeavesNoFader)
{
    struct Case
    {
        bool vertical, showName;
        int nameSize;
        juce::Rectangle<int> faderBounds;
    };

    // A name of 300 is cut to the 200 height or the 60 width, which puts the fader at the far edge
    // with no extent. With the name hidden, its size of 20 takes nothing.
    const Case cases[] = {
        {true, false, 20, {0, 0, 60, 200}},  {true, true, 20, {0, 20, 60, 180}},
        {true, true, 300, {0, 200, 60, 0}},  {false, true, 30, {30, 0, 30, 200}},
        {false, true, 300, {60, 0, 0, 200}},
    };

    DecibelProcessor processor;

    for (const auto& c : cases)
    {
        Fader::Options options;
        options.vertical = c.vertical;
        options.showName = c.showName;
        options.nameSize = c.nameSize;
        auto fader = makeParameterFader (processor, std::move (options));

        EXPECT_EQ (fader->getFader()->getBounds(), c.faderBounds) << c.vertical << c.nameSize;
        const auto image = takeSnapshot (*fader, "name " + juce::String (c.nameSize));
        // Something is still drawn even when the fader has no area left.
        EXPECT_EQ (isTransparent (image), false);
    }
}

TEST (ParameterFader, anIndexOutOfRangeGivesAnEmptyComponentThatPaintsNothing)
{
    DecibelProcessor processor;

    // One index below the range and two above it.
    for (const int index : {-1, 4, 1000})
    {
        auto fader = makeParameterFader (processor, {}, index);
        EXPECT_EQ (fader->getFader(), nullptr);
        EXPECT_EQ (fader->getParameter(), nullptr);
        EXPECT_TRUE (isTransparent (takeSnapshot (*fader, "empty")));

        PeerMouse mouse (*fader);
        mouse.press ({parameterTrackX, 100});
        mouse.dragTo ({parameterTrackX, 150});
        mouse.release ({parameterTrackX, 150});
        mouse.wheel ({parameterTrackX, 100}, 1.0f);
        // Called directly, these callbacks have to cope with having neither a fader nor a
        // parameter.
        fader->changeListenerCallback (nullptr);
        fader->timerCallback();
    }
}

TEST (ParameterFader, destroyingTheFaderInAnyStateLeavesNoGestureOpen)
{
    enum class State
    {
        idle,
        dragging,
        afterWheel,
        afterAltClick,
        afterMenuChoice
    };

    for (const auto state :
         {State::idle, State::dragging, State::afterWheel, State::afterAltClick, State::afterMenuChoice})
    {
        DecibelProcessor processor;
        ProcessorEvents events (processor, DecibelProcessor::wetGainIndex);
        // Holds the fader and outlives it, so the mouse release after the fader's destruction
        // still has a component to go to.
        juce::Component window;
        window.setSize (60, 200);
        Fader::Options options;
        auto fader = std::make_unique<AudioProcessorParameterFader> (
            processor, DecibelProcessor::wetGainIndex, "0 -12", juce::String(), options, nullptr);
        fader->setSize (60, 200);
        window.addAndMakeVisible (*fader);
        PeerMouse mouse (window);

        if (state == State::dragging)
        {
            mouse.press ({parameterTrackX, 100});
            mouse.dragTo ({parameterTrackX, 130});
        }
        else if (state == State::afterWheel)
        {
            mouse.wheel ({parameterTrackX, 100}, -1.0f);
        }
        else if (state == State::afterAltClick)
        {
            processor.wetGain->setValue (DecibelProcessor::valueOf (-12.0));
            // Lets the fader take over the new value before the click.
            ASSERT_TRUE (drainPendingMessages());
            mouse.press ({parameterTrackX, 100}, alt);
        }
        else if (state == State::afterMenuChoice)
        {
            // Hands a menu result straight to the callback, so no menu has to open.
            Fader::popupMenuFinished (2, fader->getFader());
        }

        // Destroyed before the button is released and without firing the gesture timer, so the end
        // event cannot come from either.
        fader.reset();
        mouse.release ({parameterTrackX, 130});
        // The processor may close the gesture some time after the fader is gone, so the wait lasts
        // until no ticks are pending.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return processor.getPendingGestureTicks() == 0; }, 60000));

        // Every state but idle must have begun a gesture; otherwise the pairing check below would
        // pass without testing anything.
        EXPECT_EQ (events.events.contains ("begin"), state != State::idle) << (int) state;
        EXPECT_EQ (events.events.indexOf ("begin") < 0 || endsPaired (events.events), true)
            << (int) state << ": " << events.events.joinIntoString (" ");
    }
}
