// A loaded state settles: the load's own changes keep coming for a while and are none of the
// user's, so the preset-modified flag a save stores meanwhile counts only the user's changes, and
// those outlast the settling.

#include "support/HostSave.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <functional>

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

/** What a load announces after the values are in, or a host sends back: values without a gesture. */
void announceAsTheLoad (TestProcessor& processor)
{
    processor.mix->setValueNotifyingHost (0.4f);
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
