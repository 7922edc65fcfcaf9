// A loaded state settles: the load's own changes keep coming for a while and are none of the
// user's, so the preset-modified flag a save stores meanwhile counts only the user's changes, and
// those outlast the settling. A host's value that moves a parameter away from the loaded one is
// the user's change; one that sends the loaded value back is none.

#include "support/HostSave.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using tovi::test::pumpMessagesUntil;
using tovi::test::savedPresetModifiedFlag;
using tovi::test::SteppedClock;
using tovi::test::TestProcessor;

namespace
{
/** A knob turned in the editor: its control opens a change gesture around the new value. */
void turnKnob (juce::AudioParameterFloat& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

/** What a load announces after the values are in, or a host sends back: the values the
    processor holds, without a gesture. */
void announceAsTheLoad (TestProcessor& processor)
{
    juce::AudioProcessorParameter& mix = *processor.mix;
    mix.sendValueChangedMessageToListeners (mix.getValue());
    juce::AudioProcessorParameter& gain = *processor.gain;
    gain.setValueNotifyingHost (gain.getValue());
}

struct Case
{
    const char* what;
    std::function<void (TestProcessor&)> changes;
    bool modified;
};

const Case cases[] = {
    {"nothing", [] (TestProcessor&) {}, false},
    {"the load's announcements", announceAsTheLoad, false},
    {"a knob turned", [] (TestProcessor& p) { turnKnob (*p.gain, 0.7f); }, true},
    {"a knob turned amid the load's announcements",
     [] (TestProcessor& p)
     {
         announceAsTheLoad (p);
         turnKnob (*p.gain, 0.7f);
         announceAsTheLoad (p);
     },
     true},
    {"a gesture that ended before the load's announcements",
     [] (TestProcessor& p)
     {
         p.gain->beginChangeGesture();
         p.gain->endChangeGesture();
         p.gain->endChangeGesture(); // an unmatched end counts for nothing
         announceAsTheLoad (p);
     },
     false},
};

/** Ends the settling by a step of its own timer, as its tick at the end would. */
void settle (TestProcessor& processor, SteppedClock& clock)
{
    clock.advance (2000.0);
    processor.getPresetSettleTimer().timerCallback();
    EXPECT_FALSE (processor.isPresetSettling());
    EXPECT_FALSE (processor.getPresetSettleTimer().isTimerRunning());
}

juce::MemoryBlock chunkWithModifiedFlag (bool modified)
{
    TestProcessor source;
    source.setActivePreset ("Hall.Tovi3Preset");
    source.setActivePresetModified (modified);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    return chunk;
}
} // namespace

TEST (ProcessorPresetSettling, aSaveWhileAPresetSettlesStoresOnlyTheUsersChangesAndTheyOutlastIt)
{
    for (const auto& c : cases)
    {
        TestProcessor processor;
        SteppedClock clock;
        processor.getPresetSettleTimer().setClock (clock.function());
        processor.setActivePresetModified (true); // the preset before was changed

        processor.beginPresetSettling (3000);
        EXPECT_FALSE (processor.isActivePresetModified()) << c.what;
        clock.advance (1000.0);
        c.changes (processor);

        EXPECT_TRUE (processor.isPresetSettling()) << c.what;
        EXPECT_EQ (processor.isActivePresetModified(), c.modified) << c.what;
        EXPECT_EQ (savedPresetModifiedFlag (processor), c.modified) << c.what << ", saved 1 s after the pick";

        settle (processor, clock);
        EXPECT_EQ (processor.isActivePresetModified(), c.modified) << c.what << ", settled";
        EXPECT_EQ (savedPresetModifiedFlag (processor), c.modified) << c.what << ", saved settled";

        // Settled, every change counts again.
        announceAsTheLoad (processor);
        EXPECT_TRUE (processor.isActivePresetModified()) << c.what;
    }
}

TEST (ProcessorPresetSettling, theFlagSetOutrightWhileSettlingIsTheFlagAfterIt)
{
    // The box saved the settling preset as a new one, or put the flag of a failed load back.
    for (const bool set : {false, true})
    {
        TestProcessor processor;
        SteppedClock clock;
        processor.getPresetSettleTimer().setClock (clock.function());

        processor.beginPresetSettling (3000);
        turnKnob (*processor.gain, 0.7f);
        announceAsTheLoad (processor);
        processor.setActivePresetModified (set);
        announceAsTheLoad (processor);

        EXPECT_EQ (processor.isActivePresetModified(), set);
        EXPECT_EQ (savedPresetModifiedFlag (processor), set);
        processor.endPresetSettling();
        EXPECT_FALSE (processor.isPresetSettling());
        EXPECT_EQ (processor.isActivePresetModified(), set);
        EXPECT_FALSE (processor.getPresetSettleTimer().isTimerRunning());
    }
}

TEST (ProcessorPresetSettling, aHostsChunkKeepsItsFlagThroughTheChangesItsLoadBrings)
{
    // A host that opens a project loads the chunk and sends the parameters' values back.
    for (const bool stored : {false, true})
    {
        for (const auto& c : cases)
        {
            TestProcessor processor;
            SteppedClock clock;
            processor.getPresetSettleTimer().setClock (clock.function());
            const auto chunk = chunkWithModifiedFlag (stored);
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

            EXPECT_TRUE (processor.isPresetSettling()) << c.what;
            EXPECT_EQ (processor.getActivePreset(), "Hall.Tovi3Preset") << c.what;
            c.changes (processor);
            const auto expected = stored || c.modified;

            EXPECT_EQ (savedPresetModifiedFlag (processor), expected) << c.what << ", stored " << stored;
            settle (processor, clock);
            EXPECT_EQ (processor.isActivePresetModified(), expected) << c.what << ", stored " << stored;
        }
    }
}

namespace
{
/** The test product with a stepped parameter as well, a choice of four. */
struct ProcessorWithChoice : public TestProcessor
{
    ProcessorWithChoice()
    {
        addParameter (choice = new juce::AudioParameterChoice (juce::ParameterID ("CHOICE", 1), "Choice",
                                                               {"A", "B", "C", "D"}, 0));
    }

    juce::AudioParameterChoice* choice = nullptr;
};

/** A host's setParameter: the index of the parameter and the normalised value. */
struct HostValue
{
    int index;
    float value;
};

using HostValues = std::vector<HostValue>;

HostValues send (juce::AudioProcessorParameter& parameter, float value)
{
    return {{parameter.getParameterIndex(), value}};
}

/** Every parameter's value as the processor reports it, which is what a host like Qtractor sends
    back after each load; kept through text with six decimals when asked, as a host's project may
    keep it. */
HostValues reportedValues (ProcessorWithChoice& processor, bool throughText)
{
    HostValues values;

    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        values.push_back (
            {parameter->getParameterIndex(), throughText ? juce::String (value, 6).getFloatValue() : value});
    }

    return values;
}

/** Whether an audio thread's guard saw nothing but JUCE's own notification of each value: it
    locks the parameter's listener list once (the processor's listeners run after the lock). */
bool sawOnlyTheNotifications (const tovi::test::RealtimeGuard& guard, size_t numValues)
{
    using Guard = tovi::test::RealtimeGuard;
    const auto notificationLocks = Guard::seesBlockingCalls() ? (int64_t) numValues : 0;

    if (guard.getBlockingLocks() != notificationLocks)
        return false;

    for (int k = 0; k < Guard::numKinds; ++k)
    {
        const auto kind = (Guard::Kind) k;

        if (kind != Guard::Kind::blockingLock && kind != Guard::Kind::tryLock && guard.getCount (kind) != 0)
            return false;
    }

    return true;
}

/** The chunk of a project saved with an unmodified preset selected: values apart from the
    defaults everywhere, a gain that no text of six decimals holds exactly. */
juce::MemoryBlock unmodifiedPresetChunk()
{
    ProcessorWithChoice source;
    source.gain->setValueNotifyingHost (0.123456789f);
    source.mix->setValueNotifyingHost (0.3f);
    source.plain->setValue (0.6f);
    *source.choice = 2;
    source.setActivePreset ("Club small.Tovi3Preset");
    source.setActivePresetModified (false);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    return chunk;
}
} // namespace

TEST (ProcessorPresetSettling, aHostsValueWhileAHostsChunkSettlesMarksThePresetModifiedWhenItMovesAValue)
{
    // A VST 2 host sets parameters without a gesture, from its own control, a mapped controller
    // or automation, or to send the loaded values back.
    struct Case
    {
        const char* what;
        std::function<HostValues (ProcessorWithChoice&)> values;
        bool modified;
    };

    const Case cases[] = {
        {"every value sent back as reported",
         [] (ProcessorWithChoice& p) { return reportedValues (p, false); }, false},
        {"every value sent back through text",
         [] (ProcessorWithChoice& p) { return reportedValues (p, true); }, false},
        {"the stepped value sent within its step",
         [] (ProcessorWithChoice& p) { return send (*p.choice, 2.0f / 3.0f + 0.1f); }, false},
        {"the gain moved", [] (ProcessorWithChoice& p) { return send (*p.gain, 0.7f); }, true},
        {"the gain moved back to its value before the load, 0.5",
         [] (ProcessorWithChoice& p) { return send (*p.gain, 0.5f); }, true},
        {"the gain moved and back",
         [] (ProcessorWithChoice& p)
         {
             const auto index = p.gain->getParameterIndex();
             return HostValues{{index, 0.7f}, {index, p.gain->convertTo0to1 (p.gain->get())}};
         },
         true},
        {"the stepped value moved a step",
         [] (ProcessorWithChoice& p) { return send (*p.choice, 1.0f / 3.0f); }, true},
        {"the parameter without an identifier moved to the chunk's value, which the load settled away from",
         [] (ProcessorWithChoice& p) { return send (*p.plain, 0.6f); }, true},
    };

    const auto chunk = unmodifiedPresetChunk();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorWithChoice processor;
        SteppedClock clock;
        processor.getPresetSettleTimer().setClock (clock.function());

        // The plug-in settles a value of its own during the load: the loaded state holds it.
        processor.duringLoad = [&processor] { processor.plain->setValue (0.9f); };

        tovi::test::callOnHostThread (
            [&] { processor.setStateInformation (chunk.getData(), (int) chunk.getSize()); });
        ASSERT_TRUE (processor.isPresetSettling());
        ASSERT_EQ (processor.getActivePreset(), "Club small.Tovi3Preset");
        ASSERT_EQ (processor.choice->getIndex(), 2);
        ASSERT_EQ (processor.plain->getValue(), 0.9f);
        clock.advance (1000.0);

        const auto values = c.values (processor);
        std::string realtimeFailure;

        // As a VST3 host's automation comes: on its audio thread, where the processor's part
        // allocates nothing and takes no lock. JUCE's notification locks the parameter's
        // listener list once per value.
        tovi::test::callOnHostThread (
            [&]
            {
                tovi::test::RealtimeGuard guard;

                for (const auto& value : values)
                    processor.getParameters()[value.index]->setValueNotifyingHost (value.value);

                const tovi::test::RealtimeGuard::ScopedPause pause;

                if (! sawOnlyTheNotifications (guard, values.size()))
                    realtimeFailure = guard.describe();
            });

        EXPECT_TRUE (realtimeFailure.empty()) << realtimeFailure;
        EXPECT_EQ (savedPresetModifiedFlag (processor), c.modified) << "saved 1 s after the load";

        settle (processor, clock);
        EXPECT_EQ (processor.isActivePresetModified(), c.modified) << "settled";
        EXPECT_EQ (savedPresetModifiedFlag (processor), c.modified) << "saved settled";
    }
}
