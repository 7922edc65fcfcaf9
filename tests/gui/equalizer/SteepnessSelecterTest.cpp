// The slope chooser: its grid at each size, the "more" menu with the rebuild order, the writes
// of a slope choice, and the job that writes the order again on the audio thread 50 ms later.

#include "gui/equalizer/BandPanelTestSupport.h"

#include "equalizer/SetParameterAsOriginalValueNotifyingHostJob.h"

#include "support/ComponentSnapshot.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace tovi::test;
using namespace tovi::test::equalizer_editor;
using VantLib::Equalizer::bypassField;
using VantLib::Equalizer::orderField;
using widgets::ProcessorEvents;

namespace
{
/** A Butterworth high cut of order 4 on band 0 with its panel open. */
struct SlopeFixture
{
    // The panel is opened last, when the band already has its type and order. Orders are
    // normalised as (order - 1) / 49, so 3 / 49 is order 4. A failed EXPECT does not leave a
    // constructor, hence the null checks below and the ASSERT_NE on the chooser with which each
    // test starts.
    explicit SlopeFixture (int type = butterworthHighCut)
    {
        configureLikeProduct (editor.base);
        editor.processor.setBand (0, type, 1000.0);
        hostWrites (editor, 0, orderField, 3.0f / 49.0f);
        panel = openPanel (editor, 0);
        EXPECT_NE (panel, nullptr);
        auto* control = panel != nullptr ? panel->getFieldControl (orderField) : nullptr;
        EXPECT_TRUE (control != nullptr && control->isOrderControl());
        chooser = control != nullptr ? &control->getSteepnessSelecter() : nullptr;
    }

    float value (int field) { return editor.processor.parameter (0, field).getValue(); }

    EqualizerEditor editor;
    FilterBandParameterPanel* panel = nullptr;
    SteepnessSelecter* chooser = nullptr;
};

juce::StringArray textsOfShownButtons (SteepnessSelecter& chooser)
{
    juce::StringArray texts;

    for (auto* child : visibleChildren (chooser))
        texts.add (dynamic_cast<juce::Button*> (child)->getButtonText());

    return texts;
}

// Flattens a menu to one string per entry: "-" for a separator, otherwise the text followed by "
// (disabled)" and then "*" for a tick. An expected list without a star therefore also demands that
// nothing is ticked.
juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.isSeparator
                       ? juce::String ("-")
                       : item.text + (item.isEnabled ? "" : " (disabled)") + (item.isTicked ? "*" : ""));
    }

    return texts;
}

/** The host: counts the order writes it is told of, from any thread, into room made beforehand. */
struct OrderWrites : public juce::AudioProcessorListener
{
    explicit OrderWrites (int watchedIndex)
        : index (watchedIndex)
    {
    }

    // Can run on the audio thread under a RealtimeGuard, so it touches two atomics and nothing
    // else. The value is stored before the count goes up, so a reader that sees the new count does
    // not get the value from before it.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float value) override
    {
        if (parameterIndex == index)
        {
            lastValue = value;
            ++count;
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    const int index;
    std::atomic<int> count{0};
    std::atomic<float> lastValue{-1.0f};
};

/** Runs a block of the given length on a thread of its own, as the host's audio thread. */
void runAudioBlockOf (EqualizerEditorProcessor& processor, int samples)
{
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, samples);
            buffer.clear();
            processor.runBlock (buffer);
        });
    audio.join();
}
} // namespace

TEST (EqualizerSlopeChooser, theGridHasTwoColumnsUpTo100PixelsAndThreeAboveWithJoinedEdges)
{
    struct Case
    {
        int w, h;
        const char* texts;
        int columns;
    };

    SlopeFixture f;
    ASSERT_NE (f.chooser, nullptr);

    // One pixel either side of both limits: the width of 100 or 101 picks the columns, the height
    // of 40 or 41 how many slopes are shown before "more".
    for (const auto& c :
         {Case{100, 40, "Off 6 12 18 24 more", 2}, Case{101, 40, "Off 6 12 18 24 more", 3},
          Case{100, 41, "Off 6 12 18 24 30 36 more", 2}, Case{101, 41, "Off 6 12 18 24 30 36 42 more", 3}})
    {
        f.chooser->setSize (c.w, c.h);
        const auto what = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (textsOfShownButtons (*f.chooser).joinIntoString (" "), c.texts) << what;

        const auto shown = visibleChildren (*f.chooser);
        const int v = (int) shown.size();
        // The buttons fill whole rows: at 101 x 41 nine of them in three columns give 3 rows and
        // cells of 101 / 3 = 33 by 41 / 3 = 13 pixels. The remainders stay unused at the right and
        // at the bottom.
        const int rows = v / c.columns;
        const int cellW = c.w / c.columns, cellH = c.h / rows;

        for (int i = 0; i < v; ++i)
        {
            auto* button = dynamic_cast<juce::Button*> (shown[(size_t) i]);
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getBounds(),
                       juce::Rectangle<int> (i % c.columns * cellW, i / c.columns * cellH, cellW, cellH))
                << what << ", " << button->getButtonText();

            // A side is joined where a neighbour exists. With six buttons in two columns, button 5
            // has a left and an upper neighbour, and 5 < 6 - 2 fails, so it is not joined at the
            // bottom.
            int edges = 0;
            edges |= i % c.columns > 0 ? juce::Button::ConnectedOnLeft : 0;
            edges |= i % c.columns < c.columns - 1 ? juce::Button::ConnectedOnRight : 0;
            edges |= i >= c.columns ? juce::Button::ConnectedOnTop : 0;
            edges |= i < v - c.columns ? juce::Button::ConnectedOnBottom : 0;
            EXPECT_EQ (button->getConnectedEdgeFlags(), edges) << what << ", " << button->getButtonText();
        }
    }

    // The band's order 4 is "24", toggled; the chooser of a 40-pixel panel sits under no label.
    f.chooser->setSize (100, 40);
    // A button's index is its order, with 0 for "Off", and its caption is six times that: button 4
    // reads "24".
    EXPECT_TRUE (f.chooser->getButton (4).getToggleState());
    EXPECT_EQ (f.chooser->getSelection(), 4);
    // The maximum is exclusive: the menu ends at 102 dB, which is order 17.
    EXPECT_EQ (f.chooser->getMaximum(), 18);
    EXPECT_EQ (f.panel->getFieldControl (orderField)->getSteepnessSelecter().getY(), 0);

    const auto picture = takeSnapshot (*f.chooser, "slope chooser 100 x 40");
    EXPECT_EQ (picture.getWidth(), 100);
}

TEST (EqualizerSlopeChooser, moreListsTheHiddenSlopesThen48To102AndTheRebuildOrderOfTheType)
{
    struct Case
    {
        int type;
        const char* rebuildItem;
    };

    for (const auto& c : {Case{butterworthBandPass, ">= 18dB crossfade-automation-mode (disabled)"},
                          Case{butterworthBandShelf, ">= 42dB crossfade-automation-mode (disabled)"},
                          Case{butterworthHighCut, ">= 54dB crossfade-automation-mode (disabled)"},
                          Case{besselLowCut, nullptr}})
    {
        SlopeFixture f (c.type);
        ASSERT_NE (f.chooser, nullptr);
        f.chooser->setSize (100, 40);

        // At 100 x 40 the grid stops at "24", so orders 5 to 7 move into the menu, ahead of the
        // range from 48 that the loop adds.
        juce::StringArray expected{"30db", "36db", "42db"};

        for (int slope = 48; slope <= 102; slope += 6)
            expected.add (juce::String (slope) + "db");

        if (c.rebuildItem != nullptr)
        {
            expected.add ("-");
            expected.add (c.rebuildItem);
        }

        EXPECT_EQ (menuTexts (f.chooser->createMoreMenu()), expected) << "type " << c.type;
    }
}

TEST (EqualizerSlopeChooser, aSlopeOnABypassedBandWritesTheOrderQueuesOneJobAndSwitchesTheBandOn)
{
    SlopeFixture f;
    ASSERT_NE (f.chooser, nullptr);
    hostWrites (f.editor, 0, bypassField, 1.0f);
    EXPECT_EQ (f.chooser->getSelection(), 0) << "a bypassed order band shows \"Off\"";
    EXPECT_TRUE (f.chooser->getButton (0).getToggleState());

    ProcessorEvents order (f.editor.processor, f.editor.processor.parameterIndex (0, orderField));
    ProcessorEvents bypass (f.editor.processor, f.editor.processor.parameterIndex (0, bypassField));

    // triggerClick posts the click as a message, so nothing is written until the messages are
    // delivered.
    f.chooser->getButton (2).triggerClick(); // "12"
    ASSERT_TRUE (deliverPendingMessages());

    // The click writes order 2 as 1 / 49 = 0.0204 once, after the start of a gesture. The job is
    // still queued here; had it run, a second value would follow in this list.
    EXPECT_EQ (order.events.joinIntoString (" "), "begin " + juce::String (1.0f / 49.0f, 4));
    EXPECT_EQ (bypass.events.joinIntoString (" "), "begin 0.0000");
    EXPECT_EQ (f.chooser->getSelection(), 2);

    // The queued job writes order 2 again: one write, whatever the value meanwhile.
    hostWrites (f.editor, 0, orderField, 9.0f / 49.0f);
    // Cleared after the host's write of 9 / 49, so what is left to record is the job's own write.
    // That one comes without "begin" and carries the order chosen at the click, not the value
    // found when the job runs.
    order.events.clear();
    f.editor.processor.runQueuedJobs();
    EXPECT_EQ (order.events.joinIntoString (" "), juce::String (1.0f / 49.0f, 4));
}

TEST (EqualizerSlopeChooser, offBypassesAnActiveBandOnlyAndADismissedOrForeignMenuResultChangesNothing)
{
    SlopeFixture f;
    ASSERT_NE (f.chooser, nullptr);
    const float orderBefore = f.value (orderField);
    ProcessorEvents order (f.editor.processor, f.editor.processor.parameterIndex (0, orderField));
    ProcessorEvents bypass (f.editor.processor, f.editor.processor.parameterIndex (0, bypassField));

    // None of these is a slope the menu offers: 0 is JUCE's result for a dismissed menu, 2 is a
    // slope of the grid and 18 is the exclusive maximum. The call after the loop has a valid 9 but
    // a null pointer for its target.
    for (const int ignored : {0, 1000, 2, 18, -3})
        SteepnessSelecter::moreMenuChosen (ignored, &f.editor.base, 0, 18);

    SteepnessSelecter::moreMenuChosen (9, nullptr, 0, 18);
    EXPECT_EQ (order.events.size() + bypass.events.size(), 0);

    // Order 0 stands for "Off" and goes to the bypass parameter alone. The order keeps its value,
    // so the band can return to the same slope when the bypass ends.
    SteepnessSelecter::applySteepness (f.editor.base, 0, 0);
    EXPECT_EQ (bypass.events.joinIntoString (" "), "begin 1.0000");
    EXPECT_FLOAT_EQ (f.value (orderField), orderBefore);

    SteepnessSelecter::applySteepness (f.editor.base, 0, 0);
    EXPECT_EQ (bypass.events.size(), 2) << "\"Off\" on a bypassed band writes nothing";
    EXPECT_EQ (order.events.size(), 0);

    // Menu results are orders: 9 means 9 x 6 = 54 dB and is written as 8 / 49. As with a click in
    // the grid, choosing a slope also ends the bypass.
    SteepnessSelecter::moreMenuChosen (9, &f.editor.base, 0, 18);
    EXPECT_FLOAT_EQ (f.value (orderField), 8.0f / 49.0f) << "54 dB from the menu";
    EXPECT_FLOAT_EQ (f.value (bypassField), 0.0f);
}

TEST (EqualizerSlopeChooser, hostBypassShowsOffAndBackOnTheBandsOrder)
{
    SlopeFixture f;
    ASSERT_NE (f.chooser, nullptr);
    EXPECT_EQ (f.chooser->getSelection(), 4);

    hostWrites (f.editor, 0, bypassField, 1.0f);
    EXPECT_EQ (f.chooser->getSelection(), 0);
    EXPECT_TRUE (f.chooser->getButton (0).getToggleState());
    EXPECT_FALSE (f.chooser->getButton (4).getToggleState());

    hostWrites (f.editor, 0, bypassField, 0.0f);
    EXPECT_EQ (f.chooser->getSelection(), 4);
    EXPECT_TRUE (f.chooser->getButton (4).getToggleState());
}

TEST (EqualizerSlopeChooser,
      theJobWritesTheOrderAgainAfterFiftyMillisecondsOfAudioRealtimeSafeAndTheHostHearsOnTheMessageThread)
{
    SlopeFixture f;
    ASSERT_NE (f.chooser, nullptr);
    auto& processor = f.editor.processor;
    constexpr double sampleRate = 48000.0;
    constexpr int due = 2400; // floor (48000 x 0.05)
    processor.prepareLikeHost (sampleRate, 4096);

    OrderWrites host (processor.parameterIndex (0, orderField));
    processor.addListener (&host);

    // Warm-up: the job pool fills as finished jobs come back.
    for (int round = 0; round < 3; ++round)
    {
        // Each round queues one job and then plays one sample more than its delay, so that job is
        // due before the next one is made.
        SteepnessSelecter::applySteepness (f.editor.base, 3, 0);
        runAudioBlockOf (processor, due + 1);
    }

    // Lets the host notifications of the warm-up arrive before writesBefore is read; otherwise
    // they could be counted as the job's.
    ASSERT_TRUE (pumpMessagesPastTimerInterval (VantLib::Equalizer::Core::deferredMessageIntervalMs));
    SteepnessSelecter::applySteepness (f.editor.base, 2, 0);
    ASSERT_TRUE (deliverPendingMessages());
    hostWrites (f.editor, 0, orderField, 9.0f / 49.0f); // meanwhile, another value
    const int writesBefore = host.count.load();
    auto& orderParameter = processor.parameter (0, orderField);
    auto order = [&orderParameter] { return orderParameter.getValue(); };

    std::thread audio (
        [&]
        {
            // The buffers are made before the guard starts, since allocating them would count as
            // heap use. 2399 samples stop one short of the delay, and the single sample after them
            // completes the 2400.
            juce::AudioBuffer<float> upToTheDueSample (2, due - 1), oneSample (2, 1);
            upToTheDueSample.clear();
            oneSample.clear();
            RealtimeGuard guard;

            processor.runBlock (upToTheDueSample);
            const float beforeDue = order();
            processor.runBlock (oneSample);
            const float atDue = order();
            // A further block in which a repeated write or a direct call to the host would still
            // be noticed.
            processor.runBlock (oneSample);
            const int hostCallsInBlocks = host.count.load() - writesBefore;
            std::string inBlocks;

            {
                // Describing the findings builds a string, which itself needs the heap. The inner
                // scope ends this pause, so the guard watches again when the pooled job is made
                // below.
                const RealtimeGuard::ScopedPause pause;

                if (! guard.isClean())
                    inBlocks = guard.describe();
            }

            // A pooled job is made and deleted on this thread too, without reaching the heap.
            delete new VantLib::Equalizer::Core::SetParameterAsOriginalValueNotifyingHostJob (
                processor, processor.parameterIndex (0, orderField), 2.0f, processor.core, 0);

            // Failure messages may allocate, so the guard is paused for the checks. The heap count
            // read here covers both the blocks and the pooled job.
            const RealtimeGuard::ScopedPause pause;
            EXPECT_TRUE (inBlocks.empty()) << inBlocks;
            EXPECT_EQ (guard.getHeapCalls(), 0) << guard.describe();
            EXPECT_FLOAT_EQ (beforeDue, 9.0f / 49.0f) << "not before 2400 samples have passed";
            EXPECT_FLOAT_EQ (atDue, 1.0f / 49.0f) << "once the 2400th sample has passed";
            EXPECT_EQ (hostCallsInBlocks, 0) << "the host is told on the message thread";
        });
    audio.join();

    // The deferred notification is delivered from a timer on the message thread, so the one call
    // that is still owed to the host has to arrive during this wait.
    ASSERT_TRUE (pumpMessagesPastTimerInterval (VantLib::Equalizer::Core::deferredMessageIntervalMs));
    processor.removeListener (&host);
    EXPECT_EQ (host.count.load(), writesBefore + 1) << "once";
    EXPECT_FLOAT_EQ (host.lastValue.load(), 1.0f / 49.0f) << "order 2, as chosen";
    EXPECT_FLOAT_EQ (order(), 1.0f / 49.0f);
}
