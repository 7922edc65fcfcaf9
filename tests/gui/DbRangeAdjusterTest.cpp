// The automatic dB range of the spectrum display, tick by tick on a stepped clock.

#include "gui/analyzer/DbRangeAdjuster.h"

#include "gui/SpectrumDisplayTestSupport.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using namespace tovi::test::spectrum;

namespace
{
/** What the newest result says of the signal. */
struct Signal
{
    float maxLevelDb = -5.0f;
    float inputPeakDb = -6.0f;
    bool warmingUp = false;
};

/** The adjuster of a display over an idle analyser, ticked by hand 75 ms apart from time 0. */
struct Adjusting
{
    Adjusting (float minDb, float maxDb, const std::vector<Setting>& settings = {})
        : harness (settings)
    {
        harness.analyzer.configuration->setProperty ("DisplayMinDb", minDb);
        harness.analyzer.configuration->setProperty ("DisplayMaxDb", maxDb);
        harness.clock.now = 0.0;
    }

    void receive (Signal signal)
    {
        auto result = makeResult (1000, 250, 1);
        result->maxLevelDb = signal.maxLevelDb;
        result->inputPeakDb = signal.inputPeakDb;
        result->warmingUp = signal.warmingUp;
        harness.show (std::move (result));
    }

    /** Ticks once (75 ms after the previous tick, the first at time 0). */
    void tick()
    {
        adjuster.timerCallback();
        harness.clock.advance (75.0);
    }

    float minDb() const { return harness.analyzer.configuration->getDisplayMinDb(); }
    float maxDb() const { return harness.analyzer.configuration->getDisplayMaxDb(); }

    PainterHarness harness;
    VantLib::DbRangeAdjuster adjuster{*harness.analyzer.configuration, harness.analyzer.thread,
                                      harness.painter, harness.clock.source()};
};
} // namespace

TEST (DbRangeAdjuster, aMaximumAboveTheTopRaisesTheRangeOneDecibelATickUntilItIsNoLongerAbove)
{
    Adjusting a (-72.0f, -12.0f);
    a.receive ({-5.0f});

    const float expectedTops[] = {-11.0f, -10.0f, -9.0f, -8.0f, -7.0f, -6.0f, -5.0f, -5.0f, -5.0f};

    for (const auto top : expectedTops)
    {
        a.tick();
        EXPECT_EQ (a.maxDb(), top);
        EXPECT_EQ (a.minDb(), top - 60.0f) << "the span stays";
    }
}

TEST (DbRangeAdjuster, aMaximumBelowTheMiddleLowersTheRangeOnlyAfterMoreThanTwoSeconds)
{
    Adjusting a (-72.0f, -12.0f);
    a.receive ({-50.0f});

    // 27 ticks 75 ms apart reach 1950 ms below the middle (-42 dB); the 28th reaches 2025 ms.
    for (int tick = 0; tick < 27; ++tick)
    {
        a.tick();
        ASSERT_EQ (a.maxDb(), -12.0f) << "tick " << tick;
    }

    // Then one step a tick until the middle has come down to the maximum.
    for (int step = 1; step <= 8; ++step)
    {
        a.tick();
        EXPECT_EQ (a.maxDb(), -12.0f - (float) step);
        EXPECT_EQ (a.minDb(), -72.0f - (float) step);
    }

    a.tick();
    EXPECT_EQ (a.maxDb(), -20.0f);
}

TEST (DbRangeAdjuster, stepsBeyondTheAllowedLevelsAreRefusedButConsumed)
{
    // At the top of 60 dB an upward request changes nothing, and leaves nothing pending: a press
    // of the lower button afterwards moves the range down at once.
    Adjusting top (0.0f, 60.0f);
    top.receive ({70.0f});
    top.tick();
    EXPECT_EQ (top.maxDb(), 60.0f);
    EXPECT_FALSE (top.adjuster.movedUp);
    EXPECT_FALSE (top.adjuster.movedDown);

    top.receive ({45.0f});
    top.adjuster.manualStep = -1;
    top.tick();
    EXPECT_EQ (top.maxDb(), 59.0f);
    EXPECT_EQ (top.minDb(), -1.0f);

    // Holding the lower button at the bottom of -120 dB keeps saying "down" without moving.
    Adjusting bottom (-120.0f, -60.0f);
    bottom.receive ({-100.0f, -90.0f});
    bottom.adjuster.manualStep = -1;

    for (int tick = 0; tick < 5; ++tick)
    {
        bottom.tick();
        EXPECT_EQ (bottom.minDb(), -120.0f);
        EXPECT_TRUE (bottom.adjuster.movedDown);
        EXPECT_FALSE (bottom.adjuster.movedUp);
    }
}

TEST (DbRangeAdjuster, withTheAutomaticRangeOffOnlyTheButtonsMoveIt)
{
    Adjusting a (-72.0f, -12.0f, {{"AutoAdjustMinMaxDbID", false}});
    a.receive ({-5.0f});

    for (int tick = 0; tick < 5; ++tick)
        a.tick();

    EXPECT_EQ (a.maxDb(), -12.0f);

    a.adjuster.manualStep = 1;

    for (int tick = 1; tick <= 3; ++tick)
    {
        a.tick();
        EXPECT_EQ (a.maxDb(), -12.0f + (float) tick);
        EXPECT_TRUE (a.adjuster.movedUp);
        EXPECT_FALSE (a.adjuster.changedThisTick) << "a button is no request of the automatic rule";
    }

    a.adjuster.manualStep = 0;
    a.tick();
    EXPECT_EQ (a.maxDb(), -9.0f);
    EXPECT_FALSE (a.adjuster.movedUp);
}

TEST (DbRangeAdjuster, withoutARealSignalTheAutomaticRuleWaitsAndKeepsTheTimeBelowTheMiddle)
{
    struct Case
    {
        const char* what;
        Signal silence;
    };

    const Case cases[] = {
        {"a silent input", {-5.0f, -80.0f, false}},
        {"a result still warming up", {-5.0f, -6.0f, true}},
        {"no spectrum maximum", {-10000.0f, -6.0f, false}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Adjusting a (-72.0f, -12.0f);

        // 1425 ms below the middle ...
        a.receive ({-50.0f});

        for (int tick = 0; tick < 20; ++tick)
            a.tick();

        // ... nothing while the signal is not to be trusted, though its maximum is above the top ...
        a.receive (c.silence);

        for (int tick = 0; tick < 20; ++tick)
            a.tick();

        EXPECT_EQ (a.maxDb(), -12.0f);

        // ... and the time below the middle goes on from 1425 ms: 2025 ms after 8 more ticks.
        a.receive ({-50.0f});

        for (int tick = 0; tick < 7; ++tick)
            a.tick();

        EXPECT_EQ (a.maxDb(), -12.0f);
        a.tick();
        EXPECT_EQ (a.maxDb(), -13.0f);
    }
}

TEST (DbRangeAdjuster, withoutARunningAnalysisOrWithoutInputTheAutomaticRuleDoesNothing)
{
    struct Case
    {
        const char* what;
        bool stopAnalysis;
    };

    for (const auto& c : {Case{"the analysis stopped", true}, Case{"no input for two seconds", false}})
    {
        SCOPED_TRACE (c.what);
        Adjusting a (-72.0f, -12.0f);
        a.receive ({-5.0f});
        auto& thread = a.harness.analyzer.thread;

        if (c.stopAnalysis)
            thread.stopAnalysis();
        else
            ASSERT_TRUE (pumpMessagesUntil (
                [&]
                {
                    a.harness.analyzer.inputClock.advance (2000.0);
                    return ! thread.isInputSeen();
                },
                10000));

        for (int tick = 0; tick < 5; ++tick)
            a.tick();

        EXPECT_EQ (a.maxDb(), -12.0f);

        a.adjuster.manualStep = 1;
        a.tick();
        EXPECT_EQ (a.maxDb(), -11.0f) << "the buttons still work";
    }
}

TEST (DbRangeAdjuster, anAutomaticStepKeepsTheAdjusterActiveForHalfASecondAndTellsWhenItStartsAndEnds)
{
    Adjusting a (-72.0f, -12.0f);
    int notices = 0;
    a.adjuster.onActivityChanged = [&] { ++notices; };

    a.receive ({-11.5f});
    a.tick();
    EXPECT_EQ (a.maxDb(), -11.0f);
    EXPECT_TRUE (a.adjuster.changedThisTick);
    EXPECT_TRUE (a.adjuster.movedUp);
    EXPECT_EQ (a.adjuster.holdOffMs, 500);
    EXPECT_EQ (notices, 1) << "became active";

    // The maximum is no longer above the top: the hold-off runs down 75 ms a tick.
    const int expectedHoldOff[] = {425, 350, 275, 200, 125, 50, 0, 0};

    for (const int holdOff : expectedHoldOff)
    {
        a.tick();
        EXPECT_FALSE (a.adjuster.changedThisTick);
        EXPECT_FALSE (a.adjuster.movedUp);
        EXPECT_EQ (a.adjuster.holdOffMs, holdOff);
    }

    EXPECT_EQ (notices, 2) << "became idle once";
    EXPECT_EQ (a.maxDb(), -11.0f);
}
