// The meter array: how many bars it creates and shows, where it lays them out, its dB range and
// scale, and the levels it takes from a level analyser, down to a real processor's.

#include "gui/analyzer/MeterTestSupport.h"
#include "gui/analyzer/VuMeterArrayComponent.h"

#include "reverb/ChainTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace tovi::test;
using namespace tovi::test::meters;
using VantLib::AudioLevelAnalyzer;
using VantLib::VuMeterArrayComponent;

namespace
{
// Constructor settings that differ between the layout tests. The defaults describe a flat array
// without a scale whose bars end 5 pixels above the lower edge, so an array 300 pixels high gives
// bars of 295.
struct ArrayShape
{
    bool flat = true;
    bool scale = false;
    int top = 0, bottom = 5;
};

// The size is set before any bar exists. Bars appear only once a test calls setNumVuVisible or
// setLevels, so callers must do one of these before they use getBar.
std::unique_ptr<VuMeterArrayComponent> makeMeterArray (int w, int h, ArrayShape shape = {})
{
    auto array = std::make_unique<VuMeterArrayComponent> (
        false, shape.top, shape.bottom, juce::Colours::black, shape.flat, shape.scale, nullptr, true, false);
    array->setSize (w, h);
    return array;
}

/** One block of a full-scale square wave (amplitude a) on every channel of the analyser. */
void measureSquareOnMeters (AudioLevelAnalyzer& analyzer, int channels, float a)
{
    juce::AudioBuffer<float> block (channels, 480);

    // The sign flips on every sample while the magnitude stays at a, so the peak is a and the mean
    // square is exactly a * a, whatever the block length.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < 480; ++i)
            block.setSample (c, i, (i % 2) == 0 ? a : -a);

    analyzer.process (block, channels, 48000.0);
}
} // namespace

TEST (VuMeterArray, barsAreLaidOutAcrossTheWidthOrPackedAtTheirLargestWidth)
{
    SkinStore store;

    struct Case
    {
        const char* what;
        int w, h, n;
        ArrayShape shape;
        std::vector<juce::Rectangle<int>> bars;
    };

    // Where the bars fill the width they share four fifths of it and the gaps share the rest: 100
    // pixels give two bars of 40 and a gap of 20. Beside the scale 216 - 16 = 200 pixels remain,
    // so three bars get 160 / 3 = 53.3 each with gaps of 20, and their left edges 16, 89.3 and
    // 162.7 round to 16, 89 and 163. At 600 pixels the share would be 240 per bar, which the limit
    // of 50 cuts down.
    const Case cases[] = {
        {"tall, two bars, no scale", 100, 300, 2, {}, {{0, 0, 40, 295}, {60, 0, 40, 295}}},
        {"wide: bars 50 wide, 16 apart", 600, 100, 2, {}, {{0, 0, 50, 95}, {66, 0, 50, 95}}},
        {"one bar", 100, 300, 1, {}, {{0, 0, 80, 295}}},
        {"three bars beside a scale",
         216,
         300,
         3,
         {true, true, 10, 0},
         {{16, 10, 53, 290}, {89, 10, 53, 290}, {163, 10, 53, 290}}},
        {"two bars keep the scale between them",
         100,
         300,
         2,
         {true, true, 0, 5},
         {{0, 0, 40, 295}, {60, 0, 40, 295}}},
        {"non-flat bars are inset", 100, 300, 2, {false, false, 0, 5}, {{2, 1, 36, 293}, {62, 1, 36, 293}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto array = makeMeterArray (c.w, c.h, c.shape);
        array->setNumVuVisible (c.n);
        // Asserted rather than expected, because the loop below dereferences one bar per requested
        // channel.
        ASSERT_EQ (array->getNumBars(), c.n);

        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ (array->getBar (i)->getBounds(), c.bars[(size_t) i]) << "bar " << i;
    }
}

TEST (VuMeterArray, theBarCountFollowsTheMeasuredChannelsAndKeepsHiddenBars)
{
    SkinStore store;
    const auto array = makeMeterArray (300, 200);

    struct Step
    {
        const char* what;
        int requested;
        int created, visible;
    };

    // The steps run on one array, so each starts from what the previous one left: after eight then
    // two, the six surplus bars stay created but hidden, and zero or a negative count keeps that
    // state.
    const Step steps[] = {{"eight channels", 8, 8, 8},
                          {"then two", 2, 8, 2},
                          {"zero changes nothing", 0, 8, 2},
                          {"negative too", -4, 8, 2},
                          {"600 gives 500", 600, 500, 500}};

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        array->setNumVuVisible (s.requested);
        EXPECT_EQ (array->getNumBars(), s.created);
        EXPECT_EQ (array->getNumVisible(), s.visible);

        // Counted from the components themselves, so that getNumVisible cannot agree with the
        // expectation while the bars' own visibility says something else.
        int shown = 0;

        for (int i = 0; i < array->getNumBars(); ++i)
            shown += array->getBar (i)->isVisible() ? 1 : 0;

        EXPECT_EQ (shown, s.visible);
    }

    // Names count from 1 while indices count from 0, so bar 0 is called "1". By now this also
    // covers the bars added by the last step.
    for (int i = 0; i < array->getNumBars(); ++i)
        EXPECT_EQ (array->getBar (i)->getBarName(), juce::String (i + 1));
}

TEST (VuMeterArray, measuringEightChannelsThenTwoLeavesEightBarsTwoOfThemShown)
{
    SkinStore store;
    const auto array = makeMeterArray (300, 200);
    AudioLevelAnalyzer analyzer;

    measureSquareOnMeters (analyzer, 8, 0.5f);
    array->setLevels (analyzer, 8);
    measureSquareOnMeters (analyzer, 2, 0.5f);
    array->setLevels (analyzer, 2);

    EXPECT_EQ (array->getNumBars(), 8);
    EXPECT_EQ (array->getNumVisible(), 2);
}

TEST (VuMeterArray, anAnalyserThatMeasuredNothingOnlySetsTheBarCount)
{
    SkinStore store;
    const auto array = makeMeterArray (300, 200);
    AudioLevelAnalyzer analyzer;

    // The channel count alone creates the bars. With nothing measured no level reaches them, so
    // they still hold the values they started with.
    array->setLevels (analyzer, 3);

    ASSERT_EQ (array->getNumVisible(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (array->getBar (i)->getLevelPosition(), -9999.0f) << "no level given";
        EXPECT_EQ (array->getBar (i)->getRmsPosition(), 0.0f);
    }
}

TEST (VuMeterArray, levelsArePeakAndHoldInDecibelsAndTheMeanSquareAsRms)
{
    SkinStore store;
    const auto array = makeMeterArray (300, 200);
    AudioLevelAnalyzer analyzer;
    measureSquareOnMeters (analyzer, 2, 0.25f);
    array->setLevels (analyzer, 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto* bar = array->getBar (i);
        // -12.04 dB in -60..+12 dB; the mean square of a square wave is its amplitude squared.
        const double peakDb = 20.0 * std::log10 (0.25);
        EXPECT_NEAR (bar->getLevelPosition(), (peakDb + 60.0) / 72.0, 1e-5);
        EXPECT_NEAR (bar->getHoldPosition(), (peakDb + 60.0) / 72.0, 1e-5);
        // A mean square is already a power, hence the factor 10 where the peak takes 20. For
        // amplitude 0.25 it is 0.0625, or -12.04 dB, which puts the RMS at the same position as
        // the peak, about 0.666.
        const double rmsDb = 10.0 * std::log10 ((double) analyzer.getMeanSquare (i));
        EXPECT_NEAR (bar->getRmsPosition(), (rmsDb + 60.0) / 72.0, 1e-5);
    }

    // One bar set directly; indices outside the bars are ignored.
    array->setBarLevel (1, true, -30.0f, -36.0f, -24.0f);
    // The three decibel arguments are level, RMS and hold, in that order: -30, -36 and -24 dB lie
    // 30, 24 and 36 dB above the lower end of the 72 dB range.
    EXPECT_NEAR (array->getBar (1)->getLevelPosition(), 30.0 / 72.0, 1e-6);
    EXPECT_NEAR (array->getBar (1)->getRmsPosition(), 24.0 / 72.0, 1e-6);
    EXPECT_NEAR (array->getBar (1)->getHoldPosition(), 36.0 / 72.0, 1e-6);

    // One below the first bar, one past the last of the two, and one far outside.
    for (const int index : {-1, 2, 1000})
        array->setBarLevel (index, true, 0.0f, 0.0f, 0.0f);

    EXPECT_NEAR (array->getBar (1)->getLevelPosition(), 30.0 / 72.0, 1e-6);
}

TEST (VuMeterArray, aNewRangeRebuildsTheBarsAndTheSameOrAnEmptyRangeChangesNothing)
{
    SkinStore store;
    const auto array = makeMeterArray (300, 200);
    // Repaint requests of a hidden component never reach the counter, so the array has to be shown
    // before counting starts.
    array->setVisible (true);
    array->setNumVuVisible (3);
    // Kept for comparing addresses only. The last step replaces the bars, after which this pointer
    // must not be dereferenced.
    auto* firstBar = array->getBar (0);
    auto& repaints = countRepaints (*array);

    struct Step
    {
        const char* what;
        float from, to;
        bool rebuilds;
    };

    // The accepted range has to come last, since every step is compared with the bar from before
    // the loop. The NaN case matters because NaN compares false with everything, so a plain "from
    // >= to" check would let it through.
    const Step steps[] = {
        {"the current range", -60.0f, 12.0f, false},
        {"lower bound at the upper", 12.0f, 12.0f, false},
        {"lower bound above the upper", 20.0f, 12.0f, false},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 12.0f, false},
        {"a new range", -30.0f, 0.0f, true},
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        repaints.requests = 0;
        array->setDbRange (s.from, s.to);
        EXPECT_EQ (array->getBar (0) != firstBar, s.rebuilds);
        EXPECT_EQ (repaints.requests > 0, s.rebuilds);
    }

    EXPECT_EQ (array->getNumBars(), 3);
    EXPECT_EQ (array->getNumVisible(), 3);
    // In the range -30..0 dB, 0 dB sits at 30 / 30 = 1 and -12 dB at 18 / 30 = 0.6. Reading them
    // from the last bar shows that the new range reached more than the first one.
    EXPECT_EQ (array->getBar (2)->getZeroDbPosition(), 1.0f);
    EXPECT_NEAR (array->getBar (2)->getMinus12DbPosition(), 0.6f, 1e-6);
    EXPECT_EQ (array->getBar (2)->getBounds().getWidth(), array->getBar (0)->getBounds().getWidth());
}

TEST (VuMeterArray, theScaleOfTheReductionRangeNumbersEveryThirdDecibelBelowZero)
{
    SkinStore store;

    struct Case
    {
        const char* what;
        int height;
        std::vector<float> numbers;
    };

    // A 16-pixel margin gives 8-pixel numbers: 20 pixels per interval at least.
    const Case cases[] = {
        {"tall: ten intervals", 300, {-30, -27, -24, -21, -18, -15, -12, -9, -6, -3}},
        {"short: intervals halved", 170, {-30, -24, -18, -12, -6}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A top margin of 20 and no bottom margin leave bars of 280 and 150 pixels. Ten intervals
        // are 28 pixels each in the first, but only 15 in the second, below the minimum of 20, so
        // five intervals of 30 pixels remain, 6 dB apart.
        VuMeterArrayComponent array (false, 20, 0, juce::Colours::black, true, true, nullptr, false, false);
        array.setHangsFromZero (true);
        array.setDbRange (-30.0f, 0.0f);
        array.setNumVuVisible (1);
        // The size comes after the bar here, so the bar and scale positions read below depend on
        // the array laying itself out again when it is resized.
        array.setSize (40, c.height);

        const auto bar = array.getBar (0)->getBounds();
        ASSERT_EQ (bar.getX(), 16);
        std::vector<float> numbers;

        for (const auto& n : array.getScaleNumbers())
            numbers.push_back (n.decibels);

        // The lower end of the range carries a number and 0 dB at the top does not, so there are
        // as many numbers as intervals.
        EXPECT_EQ (numbers, c.numbers);

        // Ticks from the bottom up, evenly spaced; the lowest on the bar's last row.
        const int intervals = (int) c.numbers.size();
        const int sectionHeight = bar.getHeight();

        for (int i = 0; i < intervals; ++i)
        {
            // The offset of the tick from the bar's bottom, in whole pixels. In the tall case the
            // bar ends at 300: tick 0 has offset 0 and row 299, tick 1 has 280 / 10 - 1 = 27 and
            // row 272.
            int t = juce::jmin ((i * sectionHeight) / intervals, sectionHeight - 1);
            t -= i == 0 ? 0 : 1;
            EXPECT_EQ (array.getScaleNumbers()[(size_t) i].row, bar.getBottom() - t - 1) << i;
        }

        // Everything of the scale lies in the margin left of the bar, the numbers centred on their
        // ticks (the lowest reaching a little below the bar).
        const auto shapes = array.getScalePath().getBounds();
        EXPECT_GE (shapes.getX(), 0.0f);
        EXPECT_LE (shapes.getRight(), 16.0f);
        EXPECT_GE (shapes.getY(), (float) bar.getY() - 20.0f);
        EXPECT_LE (shapes.getBottom(), (float) bar.getBottom() + 20.0f);
    }
}

TEST (VuMeterArray, afterTheFirstFrameSettingLevelsAllocatesNothing)
{
    SkinStore store;
    const auto array = makeMeterArray (600, 200);
    AudioLevelAnalyzer analyzer;
    measureSquareOnMeters (analyzer, 16, 0.5f);
    // Creates the sixteen bars and may allocate, so it has to happen before the counter exists.
    array->setLevels (analyzer, 16);

    AllocationCounter counter;

    for (int tick = 0; tick < 10; ++tick)
    {
        {
            // Measuring builds its own audio buffer, which must not count against setLevels. The
            // amplitude falls with each tick, so the bars receive new values instead of repeats.
            const AllocationCounter::ScopedPause pause;
            measureSquareOnMeters (analyzer, 16, 0.5f - 0.01f * (float) tick);
        }

        array->setLevels (analyzer, 16);
    }

    EXPECT_EQ (counter.getAllocations(), 0);
}

TEST (VuMeterArray, aFullScaleSineThroughTheProcessorPutsThePeakOnTheZeroDecibelRow)
{
    SkinStore store;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    IdentityReverb reverb (rate, blockSize,
                           [] (ReverbUnderTest& p) { tovi::test::setDecibels (p, "Dry Gain", 0.0f); });
    reverb->editorOpened();

    // At 48 samples per period, sample 12 falls exactly on the crest, so the measured peak is 1.0
    // and not slightly less.
    const auto sine = tovi::test::makeSignal (
        2, blockSize,
        [] (int i) { return (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate); });
    tovi::test::renderInBlocks (*reverb, sine, blockSize);

    const auto array = makeMeterArray (100, 300);
    array->setLevels (reverb->getDryLevelAnalyzer(), reverb->getTotalNumInputChannels());
    ASSERT_EQ (array->getNumVisible(), 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto* bar = array->getBar (i);
        const int h = bar->getHeight();
        // Both positions go through the same truncation to a row, so they are compared as pixels.
        // With a bar of 295 pixels, 0 dB lies at 60 / 72 of the height: 245.8 becomes 245, and 295
        // - 245 is row 50.
        const int levelRow = h - (int) ((float) h * bar->getLevelPosition());
        const int zeroRow = h - (int) ((float) h * bar->getZeroDbPosition());
        EXPECT_EQ (levelRow, zeroRow) << "bar " << i;
        EXPECT_EQ (zeroRow, 50);
    }

    reverb->editorClosed();
}

TEST (VuMeterArray, aBarCountSetOnAnotherThreadArrivesThroughTheMessageThread)
{
    SkinStore store;
    auto array = makeMeterArray (300, 200);

    // Joining guarantees that the call has returned before the check. The count still reads 0,
    // because the change waits as a message until this thread drains its queue.
    std::thread ([&] { array->setNumVuVisible (4); }).join();
    EXPECT_EQ (array->getNumVisible(), 0) << "not yet";
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_EQ (array->getNumVisible(), 4);

    // A call posted for an array that is gone by the time it arrives is dropped.
    std::thread ([&] { array->setNumVuVisible (6); }).join();
    // Destroyed before the queue is drained, so the pending call finds its target gone.
    array.reset();
    EXPECT_TRUE (drainPendingMessages());
}
