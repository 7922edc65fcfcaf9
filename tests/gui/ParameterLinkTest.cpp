/*
 * Checks how a link between two parameters carries a move of one over to the other. The link
 * compares the present values with those it last remembered: if exactly one parameter has moved,
 * the other follows by the same distance or its mirror image, held within 0 to 1. The tests
 * therefore set a value first and call the link afterwards, as a control would during a drag. Mode
 * changes and preparations of the processor are observed separately, through the link's change
 * broadcasts.
 */
#include "gui/widgets/AudioProcessorParameterLink.h"

#include "WidgetTestSupport.h"

#include "support/ChangeCounter.h"
#include "support/TestProcessor.h"

using namespace tovi::test;
using namespace tovi::test::widgets;
using VantLib::AudioProcessorParameterLink;

namespace
{
/** A processor with two parameters (gain first, mix second) and a link between them. */
struct LinkedPair
{
    LinkedPair (int mode, float firstValue, float secondValue)
    {
        // The values are set before the link exists, so it starts out remembering them and the
        // first move is measured from here.
        gain.setValue (firstValue);
        mix.setValue (secondValue);
        link = std::make_unique<AudioProcessorParameterLink> (processor, processor.gain, processor.mix);
        link->setLinkedValue (mode);
    }

    /** What a control does: sets one parameter as a host-visible edit, then asks the link. */
    void moveSecond (float value)
    {
        // The order matters: the link finds the move by comparing values, so it has to be asked
        // after the parameter has changed.
        processor.mix->setValueNotifyingHost (value);
        link->applyValueToParameter();
    }

    void moveFirst (float value)
    {
        processor.gain->setValueNotifyingHost (value);
        link->applyValueToParameter();
    }

    float first() const { return gain.getValue(); }
    float second() const { return mix.getValue(); }

    // The processor is declared first because the two references are initialised from it, and the
    // link last so that it is destroyed before the processor it refers to.
    TestProcessor processor;
    juce::AudioProcessorParameter& gain = *processor.gain;
    juce::AudioProcessorParameter& mix = *processor.mix;
    std::unique_ptr<AudioProcessorParameterLink> link;
};
} // namespace

TEST (ParameterLink, theOtherParameterFollowsByTheRuleOfTheMode)
{
    struct Case
    {
        const char* what;
        int mode;
        float first, second;
        bool movesSecond;
        float movedTo;
        float expectedFirst, expectedSecond;
    };

    // From 0.3 and 0.5, moving the second to 0.6 is a step of +0.1: the first goes to 0.4 in the
    // same direction and to 0.2 in the opposite one. The last two cases overshoot: 0.9 + 0.3 = 1.2
    // stops at 1, and 0.1 - 0.3 = -0.2 stops at 0.
    const Case cases[] = {
        {"independent: nothing follows", 1, 0.3f, 0.5f, true, 0.6f, 0.3f, 0.6f},
        {"same direction keeps the offset", 2, 0.3f, 0.5f, true, 0.6f, 0.4f, 0.6f},
        {"same direction the other way round", 2, 0.3f, 0.5f, false, 0.1f, 0.1f, 0.3f},
        {"opposite direction mirrors the move", 3, 0.3f, 0.5f, true, 0.6f, 0.2f, 0.6f},
        {"opposite direction the other way round", 3, 0.3f, 0.5f, false, 0.4f, 0.4f, 0.4f},
        {"the follower stops at 1", 2, 0.9f, 0.5f, true, 0.8f, 1.0f, 0.8f},
        {"the follower stops at 0", 3, 0.1f, 0.5f, true, 0.8f, 0.0f, 0.8f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LinkedPair pair (c.mode, c.first, c.second);

        if (c.movesSecond)
            pair.moveSecond (c.movedTo);
        else
            pair.moveFirst (c.movedTo);

        EXPECT_NEAR (pair.first(), c.expectedFirst, 1.0e-6f);
        EXPECT_NEAR (pair.second(), c.expectedSecond, 1.0e-6f);
    }
}

TEST (ParameterLink, theFollowerIsSetInsideAHeldGestureThatTheHostSees)
{
    LinkedPair pair (AudioProcessorParameterLink::sameDirection, 0.3f, 0.5f);
    // Only the follower, gain, is watched. The edit of mix itself does not show up in these
    // events.
    ProcessorEvents host (pair.processor, pair.processor.gain->getParameterIndex());

    pair.moveSecond (0.6f);

    ASSERT_EQ (host.events, juce::StringArray ({"begin", "0.4000"}));

    // The gesture stays open for ten ticks of the processor's gesture timer.
    for (int tick = 0; tick < 9; ++tick)
        pair.processor.tickGestureTimer();

    // Nine ticks leave the gesture open; the tenth below closes it.
    EXPECT_EQ (host.events.size(), 2);

    pair.processor.tickGestureTimer();
    EXPECT_EQ (host.events, juce::StringArray ({"begin", "0.4000", "end"}));
}

TEST (ParameterLink, equalValuesStayExactlyEqual)
{
    LinkedPair pair (AudioProcessorParameterLink::sameDirection, 0.5f, 0.5f);

    pair.moveSecond (0.7f);

    // The comparison is exact on purpose: parameters that start equal may not drift apart even by
    // a rounding error.
    EXPECT_EQ (pair.first(), 0.7f);
}

TEST (ParameterLink, aClampedFollowerStartsTheNextMoveFromWhereItStopped)
{
    LinkedPair pair (AudioProcessorParameterLink::sameDirection, 0.9f, 0.5f);

    pair.moveSecond (0.8f);
    ASSERT_EQ (pair.first(), 1.0f);

    // The offset is now 0.2, not the 0.4 of the start.
    pair.moveSecond (0.6f);
    // The step is 0.6 - 0.8 = -0.2, so the follower goes from 1.0 to 0.8. Had the old offset of
    // 0.4 survived the clamping, it would have stayed at 1.0.
    EXPECT_NEAR (pair.first(), 0.8f, 1.0e-6f);
}

TEST (ParameterLink, movesOfBothOrOfNeitherCoupleNothing)
{
    LinkedPair pair (AudioProcessorParameterLink::sameDirection, 0.3f, 0.5f);

    pair.processor.gain->setValueNotifyingHost (0.35f);
    pair.processor.mix->setValueNotifyingHost (0.45f);
    // Both values differ from the remembered ones, so there is no single leader and neither is
    // adjusted.
    pair.link->applyValueToParameter();

    EXPECT_EQ (pair.first(), 0.35f);
    EXPECT_EQ (pair.second(), 0.45f);

    // Nothing has changed since the last call, so this one has no move to pass on.
    pair.link->applyValueToParameter();

    EXPECT_EQ (pair.first(), 0.35f);
    EXPECT_EQ (pair.second(), 0.45f);
}

TEST (ParameterLink, automationBeforeADragIsNotTakenForAMove)
{
    LinkedPair pair (AudioProcessorParameterLink::sameDirection, 0.3f, 0.5f);

    // The host automates the first parameter; a drag then starts on the second.
    pair.processor.gain->setValueNotifyingHost (0.2f);
    // This makes 0.2 the new starting value of the first parameter, so the drag of +0.1 takes it
    // to 0.3. Without the call both parameters would count as moved and the first would stay at
    // 0.2.
    pair.link->rememberCurrentValues();
    pair.moveSecond (0.6f);

    EXPECT_NEAR (pair.first(), 0.3f, 1.0e-6f);
}

TEST (ParameterLink, onlyANewValidModeChangesTheModeAndBroadcasts)
{
    LinkedPair pair (AudioProcessorParameterLink::independent, 0.3f, 0.5f);
    ChangeCounter changes (*pair.link);

    // The valid modes are 1 to 3. These values lie just outside on both sides, plus a negative
    // one, and leave the mode as it was.
    for (const auto invalid : {0, 4, -1})
    {
        pair.link->setLinkedValue (invalid);
        EXPECT_EQ (pair.link->getLinkedValue(), AudioProcessorParameterLink::independent);
    }

    pair.link->setLinkedValue (AudioProcessorParameterLink::independent);
    ASSERT_TRUE (drainPendingMessages());
    // The counter was attached before the invalid values and the repeated mode, so this zero
    // covers them all.
    EXPECT_EQ (changes.dispatch(), 0);

    pair.link->setLinkedValue (AudioProcessorParameterLink::oppositeDirection);
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (changes.dispatch(), 1);
    EXPECT_EQ (pair.link->getLinkedValue(), AudioProcessorParameterLink::oppositeDirection);
}

TEST (ParameterLink, broadcastsAfterEveryPreparationOfTheProcessor)
{
    LinkedPair pair (AudioProcessorParameterLink::independent, 0.3f, 0.5f);
    ChangeCounter changes (*pair.link);

    pair.processor.prepareLikeHost (48000.0, 256);
    ASSERT_TRUE (drainPendingMessages());

    // The mode has not changed here: the preparation alone causes the broadcast.
    EXPECT_EQ (changes.dispatch(), 1);
}

TEST (ParameterLink, aLinkWithAMissingParameterDoesNothing)
{
    TestProcessor processor;
    AudioProcessorParameterLink link (processor, processor.gain, nullptr);
    link.setLinkedValue (AudioProcessorParameterLink::sameDirection);

    processor.gain->setValueNotifyingHost (0.9f);
    // With no partner there is nothing to move. The parameter that exists keeps the value it was
    // given.
    link.applyValueToParameter();

    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (processor.gain)->getValue(), 0.9f);
}
