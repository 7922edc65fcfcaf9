// One meter bar's frame description: which coloured rectangles and markers a level, a hold and an
// RMS value give, for rising bars, bars hanging from the 0 dB line and the non-flat design.

#include "gui/analyzer/MeterTestSupport.h"

#include "gui/WidgetTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tovi::test;
using namespace tovi::test::meters;
using VantLib::VuMeterComponent;
using Rect = juce::Rectangle<float>;

namespace
{
// Builds single meter bars, feeds them values and compares the layers that describe returns with
// rectangles worked out by hand. A value in dB becomes a share of the bar's range, then a whole
// number of rows counted from the bottom, while rectangles are given from the top. Layer order
// matters: an empty layer, the background, the level zones, and then the marks, shadows, outline
// or clip block that apply. Many checks therefore index layers by position. Colours come from the
// skin, so each test makes a SkinStore before its bars.
VuMeterComponent::Options meterBarRange (float from, float to)
{
    VuMeterComponent::Options options;
    options.dbFrom = from;
    options.dbTo = to;
    return options;
}

/** A bar of the array's default range (-60 to +12 dB), w x h pixels. */
std::unique_ptr<VuMeterComponent>
makeLayerBar (int w, int h, VuMeterComponent::Options options = meterBarRange (-60.0f, 12.0f))
{
    // The size has to be set before the bar is described, since the rectangles are worked out from
    // its width and height.
    auto bar = std::make_unique<VuMeterComponent> ("1", options);
    bar->setSize (w, h);
    return bar;
}
} // namespace

TEST (MeterBarLayers, theZeroAndMinusTwelveDecibelLinesLieWhereTheRangePutsThem)
{
    SkinStore store;
    const auto bar = makeLayerBar (10, 100);
    // The range spans 72 dB, so 0 dB lies 60 dB above the bottom, at 60/72, and -12 dB at 48/72.
    EXPECT_NEAR (bar->getZeroDbPosition(), 60.0 / 72.0, 1e-6);
    EXPECT_NEAR (bar->getMinus12DbPosition(), 48.0 / 72.0, 1e-6);
    EXPECT_NEAR (bar->getZeroDbPosition(), 0.8333, 1e-4);
    EXPECT_NEAR (bar->getMinus12DbPosition(), 0.6667, 1e-4);

    // Levels read in dB (20 log10 of the linear value), a linear 0 as the fixed floor.
    bar->setLevel (false, 0.5f, 0.0f);
    // The first argument of setLevel says whether the values are in dB. Here it is false, so 0.5
    // becomes -6.02 dB and lies at 53.98/72, about 0.75.
    EXPECT_NEAR (bar->getLevelPosition(), (20.0 * std::log10 (0.5) + 60.0) / 72.0, 1e-6);
    // Positions are not clamped to the bar: the floor gives a position of about -1.39e9, far below
    // 0.
    EXPECT_EQ (bar->getHoldPosition(), (float) ((-99999997952.0 + 60.0) / 72.0));
}

TEST (MeterBarLayers, aRisingBarFillsTheZonesUpToItsLevel)
{
    SkinStore store;
    const MeterColours c (store);
    const float w = 10.0f;

    struct Case
    {
        const char* what;
        float levelDb;
        // Yellow runs on behind red. At +6 dB the level is 66/72 of 100, cut to 91 rows: yellow
        // takes 91 - 66 = 25 rows and red the top 91 - 83 = 8 of the same rows, both starting at
        // row 9.
        std::vector<Rect> green, yellow, red;
    };

    // 100 rows: the -12 dB line at 66 rows, the 0 dB line at 83 rows from the bottom.
    const Case cases[] = {
        {"-30 dB: green only", -30.0f, {{0, 59, w, 41}}, {}, {}},
        {"-6 dB: green to the -12 dB line, then yellow", -6.0f, {{0, 34, w, 66}}, {{0, 25, w, 9}}, {}},
        {"exactly 0 dB: no red", 0.0f, {{0, 34, w, 66}}, {{0, 17, w, 17}}, {}},
        {"+6 dB: red from the 0 dB line", 6.0f, {{0, 34, w, 66}}, {{0, 9, w, 25}}, {{0, 9, w, 8}}},
        {"above the top: full", 20.0f, {{0, 34, w, 66}}, {{0, 0, w, 34}}, {{0, 0, w, 17}}},
        {"-infinity: nothing", -std::numeric_limits<float>::infinity(), {}, {}, {}},
        {"not a number: nothing", std::numeric_limits<float>::quiet_NaN(), {}, {}, {}},
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.what);
        const auto bar = makeLayerBar ((int) w, 100);
        // The hold lies below the range, so no hold mark mixes with the zone rectangles.
        bar->setLevel (true, t.levelDb, -100.0f);
        const auto layers = describe (*bar);

        // The range that starts two layers in is valid only if both of these layers exist.
        ASSERT_GE (layers.size(), 2u);
        EXPECT_EQ (layers[0].rectangles.size(), 0u) << "layer 0 stays empty";
        EXPECT_EQ (layers[1].colour, c.background);
        EXPECT_EQ (layers[1].rectangles, std::vector<Rect> ({{0, 0, w, 100}}));

        // The background is drawn first and is its own layer: skip it when looking for zones.
        std::vector<LayerShapes> zones (layers.begin() + 2, layers.end());
        // For -6 dB the level is 54/72 of the bar, 75 rows. Green keeps its 66 rows from row 34
        // down, and yellow fills the 9 rows from row 25.
        EXPECT_EQ (rectanglesIn (zones, c.green), t.green);
        EXPECT_EQ (rectanglesIn (zones, c.yellow), t.yellow);
        EXPECT_EQ (rectanglesIn (zones, c.red), t.red);
    }
}

TEST (MeterBarLayers, aLinearZeroOrNaNLevelDrawsNoLevelRectangle)
{
    SkinStore store;
    const MeterColours c (store);

    // A linear 0 has no finite logarithm and NaN compares false with everything, so both need a
    // defined result: no rectangle in the green or yellow zone.
    for (const float level : {0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        const auto bar = makeLayerBar (10, 100);
        bar->setLevel (false, level, 0.0f);
        std::vector<LayerShapes> zones;
        const auto layers = describe (*bar);
        zones.assign (layers.begin() + 2, layers.end());
        EXPECT_TRUE (rectanglesIn (zones, c.green).empty()) << level;
        EXPECT_TRUE (rectanglesIn (zones, c.yellow).empty()) << level;
    }
}

TEST (MeterBarLayers, theHoldMarkTakesTheMaxColourOrTheColourOfItsZone)
{
    SkinStore store;
    const MeterColours c (store);
    const float w = 12.0f;

    struct Case
    {
        const char* what;
        float holdDb;
        juce::Colour maxColour;
        juce::Colour expectedColour;
        std::vector<Rect> mark;
    };

    // The max colour's alpha decides the case: with alpha 0 the mark takes the colour of the zone
    // it lies in, while opaque white replaces it.
    const juce::Colour white (0xffffffff), transparent (0x00ffffff);
    const Case cases[] = {
        {"in the green zone", -30.0f, transparent, c.green, {{0, 59, w, 2}}},
        {"in the yellow zone", -6.0f, transparent, c.yellow, {{0, 25, w, 2}}},
        {"in the red zone", 6.0f, transparent, c.red, {{0, 9, w, 2}}},
        {"an opaque max colour", -30.0f, white, white, {{0, 59, w, 2}}},
        {"at the bottom: drawn below the bar", -60.0f, transparent, c.green, {{0, 100, w, 2}}},
        {"above the top: none", 20.0f, transparent, c.red, {}},
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.what);
        widgets::setSkinColour (store, "FlatDesign_Level_Meter_Max", t.maxColour);
        const auto bar = makeLayerBar ((int) w, 100);
        // The level is below the range, but its empty green layer is still there, which puts the
        // hold mark at index 3.
        bar->setLevel (true, -100.0f, t.holdDb);
        const auto layers = describe (*bar);
        ASSERT_EQ (layers.size(), 4u) << "empty, background, green level, hold";
        EXPECT_EQ (layers[3].colour, t.expectedColour);
        // The mark is two rows high and starts at the hold's row: -6 dB is 75 rows up, so it
        // begins at row 25. At -60 dB it is 0 rows up and begins at row 100, just past the last
        // row.
        EXPECT_EQ (layers[3].rectangles, t.mark);
    }

    // Below the bottom of the range there is no hold layer at all.
    const auto bar = makeLayerBar ((int) w, 100);
    // One dB under the bottom drops the layer, whereas -60 dB itself still had one.
    bar->setLevel (true, -100.0f, -61.0f);
    EXPECT_EQ (describe (*bar).size(), 3u);
    widgets::setSkinColour (store, "FlatDesign_Level_Meter_Max", transparent);
}

TEST (MeterBarLayers, theRmsMarkIsALineWithADiamondAsWideAsTheBarAllows)
{
    SkinStore store;
    const MeterColours c (store);

    struct Case
    {
        // The diamond measures 0.4 of the width, up to 7 pixels: 10 gives 4, 17 gives 6.8, and 18
        // would give 7.2 but is held at 7.
        int width;
        float rmsDb;
        float markerSize; // 0: no mark
        juce::Colour colour;
    };

    // -24 dB: 50 rows up; +6 dB: 91 rows up, above the 0 dB line on the red zone.
    const auto onRed = c.red.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
    // On the red zone a red mark would not stand out, so black or white is expected there,
    // whichever contrasts with the skin's red. Minus infinity and 13 dB both fall outside -60 to
    // +12 dB and give no mark.
    const Case cases[] = {
        {10, -24.0f, 4.0f, c.red}, {17, -24.0f, 6.8f, c.red},
        {18, -24.0f, 7.0f, c.red}, {40, -24.0f, 7.0f, c.red},
        {10, 6.0f, 4.0f, onRed},   {10, -std::numeric_limits<float>::infinity(), 0.0f, c.red},
        {10, 13.0f, 0.0f, c.red},
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (juce::String (t.width) + " px, " + juce::String (t.rmsDb) + " dB");
        const auto bar = makeLayerBar (t.width, 100);
        bar->setRmsDb (t.rmsDb);
        const auto layers = describe (*bar);

        // Empty, background, the (empty) green level layer, then the RMS mark.
        if (t.markerSize == 0.0f)
        {
            EXPECT_EQ (layers.size(), 3u);
            continue;
        }

        const float w = (float) t.width;
        // The cast drops the fraction: +6 dB lies at 0.9167 and gives row 91.
        const int r = (int) (100.0f * bar->getRmsPosition());
        ASSERT_EQ (layers.size(), 4u);
        const auto& mark = layers[3];
        EXPECT_EQ (mark.colour, t.colour);
        // The line is three rows high around the value's row: for r = 50 it covers rows 49 to 51.
        EXPECT_EQ (mark.rectangles, std::vector<Rect> ({{0, 100.0f - (float) r - 1.0f, w, 3}}));
        const float k = t.markerSize;
        ASSERT_EQ (mark.diamonds.size(), 1u);
        EXPECT_NEAR (mark.diamonds[0].getWidth(), k, 1e-5);
        EXPECT_NEAR (mark.diamonds[0].getHeight(), k, 1e-5);
        EXPECT_NEAR (mark.diamonds[0].getX(), w / 2 - k / 2, 1e-5);
        // The diamond is centred on the middle of that row: with r = 50 and a size of 4 its top is
        // at 50.5 - 2 = 48.5.
        EXPECT_NEAR (mark.diamonds[0].getY(), 100.0f - (float) r + 0.5f - k / 2, 1e-5);
    }
}

TEST (MeterBarLayers, aBarHangingFromTheZeroLineGrowsDownwardsWithItsReduction)
{
    SkinStore store;
    const MeterColours c (store);
    const float w = 8.0f;
    auto options = meterBarRange (-30.0f, 0.0f);
    // With this set, green is measured from the top down to the reduction, and yellow fills what
    // is left above the -12 dB line.
    options.hangsFromZero = true;

    struct Case
    {
        float reductionDb;
        std::vector<Rect> green, yellow;
    };

    // -30..0 dB on 100 rows: the 0 dB line is the top, the -12 dB line 60 rows up.
    const Case cases[] = {
        {0.0f, {{0, 0, w, 1}}, {{0, 0, w, 40}}},
        {-6.0f, {{0, 0, w, 20}}, {{0, 20, w, 20}}},
        {-15.0f, {{0, 0, w, 50}}, {}},
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.reductionDb);
        const auto bar = makeLayerBar ((int) w, 100, options);
        // A hold and an RMS value of 1 dB lie above the range's top at 0 dB, so neither adds a
        // layer to the zones counted below.
        bar->setLevel (true, t.reductionDb, 1.0f);
        bar->setRmsDb (1.0f);
        const auto layers = describe (*bar);
        std::vector<LayerShapes> zones (layers.begin() + 2, layers.end());
        // At -6 dB the position is 24/30, or 80 rows up, so green takes the top 20 rows and yellow
        // the next 20, down to row 40. At -15 dB green reaches row 50, past the -12 dB line, and
        // no yellow is left.
        EXPECT_EQ (rectanglesIn (zones, c.green), t.green);
        EXPECT_EQ (rectanglesIn (zones, c.yellow), t.yellow);
        EXPECT_TRUE (rectanglesIn (zones, c.red).empty());
        EXPECT_EQ (zones.size(), t.yellow.empty() ? 1u : 2u) << "no hold and no RMS mark above the range";
    }
}

TEST (MeterBarLayers, theNonFlatDesignHasRowsAndAShadowAlongTheLeftAndTopEdges)
{
    SkinStore store;
    auto options = meterBarRange (-60.0f, 12.0f);
    options.flatDesign = false;
    // A bar of 6 x 5 pixels keeps the row patterns short enough to list in full.
    const auto bar = makeLayerBar (6, 5, options);
    const auto layers = describe (*bar);

    const auto black = [] (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); };
    ASSERT_EQ (layers.size(), 7u) << "empty, two background layers, the level, three shadow layers";
    EXPECT_EQ (layers[1].colour, juce::Colour (56, 56, 56));
    EXPECT_EQ (layers[1].rectangles, std::vector<Rect> ({{0, 0, 6, 5}}));
    EXPECT_EQ (layers[2].colour, juce::Colour (85, 85, 85));
    EXPECT_EQ (layers[2].rectangles, std::vector<Rect> ({{0, 0, 6, 1}, {0, 2, 6, 1}, {0, 4, 6, 1}}));
    EXPECT_EQ (layers[4].colour, black (0x73));
    // The strongest shadow darkens the odd rows between the grey ones, the left column and the top
    // row. The top row starts at column 1 because the left column already covers the corner.
    EXPECT_EQ (layers[4].rectangles,
               std::vector<Rect> ({{0, 1, 6, 1}, {0, 3, 6, 1}, {0, 0, 1, 5}, {1, 0, 5, 1}}));
    EXPECT_EQ (layers[5].colour, black (0x4c));
    // The next two columns fade the shadow out, from alpha 0x73 to 0x4c and 0x26, and start at row
    // 1, below the shaded top row.
    EXPECT_EQ (layers[5].rectangles, std::vector<Rect> ({{1, 1, 1, 4}}));
    EXPECT_EQ (layers[6].colour, black (0x26));
    EXPECT_EQ (layers[6].rectangles, std::vector<Rect> ({{2, 1, 1, 4}}));
}

TEST (MeterBarLayers, aHoldAboveFullScaleShowsTheClipBlockAndAnOpaqueOutlineFramesTheBar)
{
    SkinStore store;
    const MeterColours c (store);
    auto options = meterBarRange (-60.0f, 12.0f);
    options.clipIndicatorEnabled = true;
    const auto bar = makeLayerBar (10, 100, options);

    bar->setLevel (false, 0.5f, 1.0f);
    EXPECT_FALSE (bar->isClipped()) << "full scale itself does not clip";
    // A linear 1.5 is about +3.5 dB, above full scale but still inside the bar's range of up to
    // +12 dB.
    bar->setLevel (false, 0.5f, 1.5f);
    EXPECT_TRUE (bar->isClipped());

    auto layers = describe (*bar);
    EXPECT_EQ (layers.back().colour, c.red);
    // The block spans the width and the top 14 rows; as the last layer it is drawn over the level.
    EXPECT_EQ (layers.back().rectangles, std::vector<Rect> ({{0, 0, 10, 14}}));

    const juce::Colour outline (0xff123456);
    widgets::setSkinColour (store, "FlatDesign_Level_Meter_Outline", outline);
    layers = describe (*bar);
    ASSERT_GE (layers.size(), 2u);
    // The outline goes in just before the clip block, which stays last. The same bar is described
    // again without a new level, so the colour is read from the skin when the frame is described.
    EXPECT_EQ (layers[layers.size() - 2].colour, outline);
    EXPECT_EQ (layers[layers.size() - 2].rectangles,
               std::vector<Rect> ({{0, 0, 10, 1}, {0, 99, 10, 1}, {0, 0, 1, 100}, {9, 0, 1, 100}}));
    // Alpha 0 turns the outline off again.
    widgets::setSkinColour (store, "FlatDesign_Level_Meter_Outline", juce::Colour (0x00000000));
}

TEST (MeterBarLayers, steadyBarsDescribeTheirFramesWithoutAllocating)
{
    SkinStore store;
    std::vector<std::unique_ptr<VuMeterComponent>> bars;

    for (int i = 0; i < 16; ++i)
    {
        auto options = meterBarRange (-60.0f, 12.0f);
        // Even bars are flat and odd ones are not, so both kinds of layer list are covered.
        options.flatDesign = (i % 2) == 0;
        options.clipIndicatorEnabled = true;
        bars.push_back (makeLayerBar (20, 200, options));
        // Linear levels run from 0.3 to 1.05, about -10.5 to +0.4 dB, so the last bar passes the 0
        // dB line. The hold of 1.2 is over full scale and brings in the clip block.
        bars.back()->setLevel (false, 0.3f + 0.05f * (float) i, 1.2f);
        bars.back()->setRmsDb (-10.0f);
        bars.back()->buildFrame (400, 300); // the first frame makes the layers
    }

    // Made after the first frames, so the allocations that build the layers are not counted.
    AllocationCounter counter;

    // The frame size is the same as in the first call and no level changes, so the layers made
    // there can be reused.
    for (int frame = 0; frame < 3; ++frame)
        for (auto& bar : bars)
            bar->buildFrame (400, 300);

    EXPECT_EQ (counter.getAllocations(), 0);
}
