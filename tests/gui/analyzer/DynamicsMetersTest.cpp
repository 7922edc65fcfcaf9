// The dynamics section's meters with their timers stepped: the gate lamp's light and fade, and the
// gain-reduction bar, polling stub dynamics objects only while shown.

#include "gui/analyzer/DynamicLEDMeter.h"
#include "gui/analyzer/DynamicReductionMeter.h"
#include "gui/analyzer/MeterTestSupport.h"

#include <gtest/gtest.h>

using namespace tovi::test;
using namespace tovi::test::meters;

namespace
{
// Steps the meters by calling their timerCallback directly, so results depend on the number of
// calls and not on elapsed time. A test changes a stub's field, lets the meter poll it, then reads
// the lamp's colour or the bar's layers. Two timers take part in the lamp: the meter's own polls
// the gate, while the LED's runs the fade and is stepped separately. Each test first makes a
// SkinStore, which the colours are looked up in.
struct StubGateForLamp
{
    bool open = false;
    bool isOpen() const noexcept { return open; }
};

struct StubCompressorForMeter
{
    float gain = 0.0f;
    float getGainDb() const noexcept { return gain; }
};

using GateLamp = VantLib::DynamicLEDMeter<StubGateForLamp>;
using ReductionMeter = VantLib::DynamicReductionMeter<StubCompressorForMeter>;

const juce::Identifier lampColourId ("FlatDesign_Level_Meter_Green");

/** The colour a fade of the given share shows: each channel that share of the way from black. */
juce::Colour lampColourAt (juce::Colour lit, float share)
{
    // Rounding here may differ by one from the lamp's own blending, so results are compared
    // through nearLampColour. The three-channel constructor gives an opaque colour.
    return juce::Colour ((juce::uint8) juce::roundToInt (lit.getRed() * share),
                         (juce::uint8) juce::roundToInt (lit.getGreen() * share),
                         (juce::uint8) juce::roundToInt (lit.getBlue() * share));
}

// Channels may differ by one step, but alpha must be equal.
bool nearLampColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1 &&
           std::abs (a.getBlue() - b.getBlue()) <= 1 && a.getAlpha() == b.getAlpha();
}
} // namespace

TEST (DynamicsMeters, theLampFadesFromItsColourToBlackInTenSteps)
{
    SkinStore store;
    const juce::Colour lit (shownColour (*store, lampColourId));
    VantLib::LEDComponent lamp (lampColourId);
    EXPECT_EQ (lamp.getFillColour(), juce::Colour (0xff000000)) << "dark at start";

    lamp.light();
    EXPECT_TRUE (nearLampColour (lamp.getFillColour(), lit));
    EXPECT_FALSE (lamp.isTimerRunning());

    lamp.goOut();
    EXPECT_TRUE (lamp.isTimerRunning());
    // Ten steps of 40 ms make a fade of 400 ms.
    EXPECT_EQ (lamp.getTimerInterval(), 40);

    for (int step = 1; step <= 10; ++step)
    {
        lamp.timerCallback();
        // The lit share after a step is (10 - step) / 10: step 3 leaves 0.7 of the colour, step 10
        // leaves exact black.
        EXPECT_EQ (lamp.getFillColour(),
                   juce::Colour (0xff000000).interpolatedWith (lit, (float) (10 - step) / 10.0f))
            << step;

        if (step == 5)
        {
            // Checks the halfway colour by plain channel arithmetic, without relying on
            // interpolatedWith.
            EXPECT_TRUE (nearLampColour (lamp.getFillColour(), lampColourAt (lit, 0.5f))) << "halfway";
        }
    }

    EXPECT_FALSE (lamp.isTimerRunning());
    EXPECT_EQ (lamp.getFillColour(), juce::Colour (0xff000000));
}

TEST (DynamicsMeters, theGateLampLightsAtOnceAndAGateThatStaysOpenCausesNoRepaint)
{
    SkinStore store;
    const juce::Colour lit (shownColour (*store, lampColourId));
    StubGateForLamp gate;
    GateLamp meter (gate, lampColourId);
    meter.setSize (12, 12);
    meter.setVisible (true);
    EXPECT_EQ (meter.getLED().getBounds(), juce::Rectangle<int> (0, 0, 12, 12));
    // Counting starts after the sizing and showing, so the first request expected below comes from
    // the gate opening.
    auto& repaints = countRepaints (meter.getLED());

    gate.open = true;
    meter.timerCallback();
    EXPECT_TRUE (meter.getLED().isLit());
    EXPECT_EQ (repaints.requests, 1);

    for (int tick = 0; tick < 5; ++tick)
        meter.timerCallback();

    EXPECT_EQ (repaints.requests, 1) << "no repaint while the gate stays open";

    // Closed: the fade starts; opened again in the middle of it: full colour at once.
    gate.open = false;
    // This poll only starts the fade; the steps run on the LED's own timer.
    meter.timerCallback();
    EXPECT_TRUE (meter.getLED().isTimerRunning());

    // Four of the ten steps leave 0.6 of the colour: a channel of 200 would show 120, well outside
    // the tolerance.
    for (int step = 0; step < 4; ++step)
        meter.getLED().timerCallback();

    EXPECT_FALSE (nearLampColour (meter.getLED().getFillColour(), lit));
    gate.open = true;
    meter.timerCallback();
    EXPECT_TRUE (nearLampColour (meter.getLED().getFillColour(), lit));
    // A fade timer left running would darken the lamp again while the gate is open.
    EXPECT_FALSE (meter.getLED().isTimerRunning());
}

TEST (DynamicsMeters, hiddenMetersStopPollingAndPollAgainWhenShown)
{
    SkinStore store;
    StubGateForLamp gate;
    StubCompressorForMeter compressor;
    GateLamp lamp (gate, lampColourId);
    ReductionMeter reduction (compressor, juce::Colours::white);

    // Refers to one meter through both of its bases, so two unrelated template types can share the
    // same checks.
    struct Case
    {
        juce::Timer& timer;
        juce::Component& component;
        int interval;
    };

    for (const auto& c : {Case{lamp, lamp, 25}, Case{reduction, reduction, 50}})
    {
        SCOPED_TRACE (c.interval);
        EXPECT_FALSE (c.timer.isTimerRunning());
        c.component.setVisible (true);
        EXPECT_TRUE (c.timer.isTimerRunning());
        EXPECT_EQ (c.timer.getTimerInterval(), c.interval);
        c.component.setVisible (false);
        EXPECT_FALSE (c.timer.isTimerRunning());
        c.component.setVisible (true);
        EXPECT_TRUE (c.timer.isTimerRunning());
    }
}

TEST (DynamicsMeters, theReductionBarHangsFromTheZeroDecibelLine)
{
    SkinStore store;
    const MeterColours colours (store);
    StubCompressorForMeter compressor;
    ReductionMeter meter (compressor, juce::Colours::white);
    meter.setSize (40, 300);

    ASSERT_EQ (meter.getNumVisible(), 1);
    EXPECT_EQ (meter.getDbFrom(), -30.0f);
    EXPECT_EQ (meter.getDbTo(), 0.0f);
    auto* bar = meter.getBar (0);
    // The bar's 280 rows are what the reduction below is measured in.
    ASSERT_EQ (bar->getBounds(), juce::Rectangle<int> (16, 20, 19, 280));

    // -6 dB of reduction: a fifth of the bar, from its top (the 0 dB line) down.
    compressor.gain = -6.0f;
    meter.timerCallback();
    // The range is -30 to 0 dB, so -6 dB lies at (-6 + 30) / 30 = 0.8; the remaining 0.2 of 280
    // rows gives the 56 rows expected below.
    EXPECT_NEAR (bar->getLevelPosition(), 0.8f, 1e-6);

    const auto layers = describe (*bar);
    const std::vector<juce::Rectangle<float>> fromTheTop{{0, 0, 19, 56}};
    ASSERT_GE (layers.size(), 3u);
    EXPECT_EQ (layers[2].colour, colours.green);
    EXPECT_EQ (layers[2].rectangles, fromTheTop);

    // No reduction: one row at the 0 dB line.
    compressor.gain = 0.0f;
    meter.timerCallback();
    EXPECT_EQ (describe (*bar)[2].rectangles, (std::vector<juce::Rectangle<float>>{{0, 0, 19, 1}}));
}
