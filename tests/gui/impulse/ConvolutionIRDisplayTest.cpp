/*
 * Checks the waveform display on three levels: the choice of the thumbnail's resolution as plain
 * arithmetic, the display with its axes, lines and markers over a rendered model, and the drawing
 * of a thumbnail by itself. For the display, a test loads an impulse or none, starts the renderer
 * and then makes the display; painting it can ask the renderer for another resolution, which
 * arrives with a later pass. Tests therefore drain messages after a change of the model and wait
 * for a pass where the thumbnail itself has to change. Expected positions are worked out from the
 * size of the image and compared with single rows, columns or pixel counts.
 */
#include "gui/impulse/ConvolutionIRDisplay.h"

#include "ImpulseViewTestSupport.h"

#include "gui/GuiTestSupport.h"

#include <array>
#include <cmath>
#include <limits>

using namespace tovi::test;
using namespace tovi::test::impulse_views;
using VantLib::AudioThumbnailVant;
using VantLib::ConvolutionIRDisplay;

namespace
{
// Blue and green go into the skin in the fixture, while red is just compared with. The three are
// far enough apart for a pixel to be assigned to the waveform, the grid or a marker.
const juce::Colour waveformBlue (0xff1030c0), gridGreen (0xff00a000), markerRed (0xffff0000);

/** What a test reads of a horizontal line. */
struct HorizontalLine
{
    juce::String label;
    // If normalised, a share of the height with 0 at the top and 1 at the bottom; otherwise a
    // value on the y axis, such as decibels.
    double value;
    bool normalised;
    juce::Colour colour;
    // The row the line is drawn on, or -1 if the display gives it none.
    int pixel;
};

// Copies what it reads, so the result stays usable after the display has rebuilt its lines. Lines
// with an id of 0 or more are left out.
std::vector<HorizontalLine> horizontalLinesOf (const ConvolutionIRDisplay& display)
{
    std::vector<HorizontalLine> lines;

    for (const auto* line : display.getCoordinateLines())
        if (line->horizontal && line->id < 0)
            lines.push_back ({line->label, line->value.getValue(), line->normalised, line->colour,
                              display.getLinePixel (*line).value_or (-1)});

    return lines;
}

// The five lines cut the height into six equal parts, from 1/6 to 5/6, with none on the edges. The
// count is asserted first because the loop indexes five entries.
void expectFiveLabelledLines (const ConvolutionIRDisplay& display, const juce::StringArray& labels)
{
    const auto lines = horizontalLinesOf (display);
    ASSERT_EQ (lines.size(), 5u);

    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (lines[i].label, labels[(int) i]);
        EXPECT_NEAR (lines[i].value, (double) (i + 1) / 6.0, 1e-12);
        EXPECT_TRUE (lines[i].normalised);
    }
}

/** A thumbnail of one sample value per channel, 256 samples per pair. */
AudioThumbnailVant constantThumbnail (std::initializer_list<float> values, int numSamples = 25600)
{
    juce::AudioBuffer<float> buffer ((int) values.size(), numSamples);
    int channel = 0;

    // Each value fills the next channel, so the order of the list is the order of the channels.
    // Within a channel every pair has equal ends, which makes the expected drawing a flat line or
    // an even bar.
    for (const float v : values)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel++), v, numSamples);

    return {buffer, 256};
}

// Draws without the display around it, so no grid, marker or background mixes with the waveform
// and its alpha can be measured.
juce::Image drawThumbnail (const AudioThumbnailVant& thumbnail, int width, int height, bool logarithmic,
                           int channel, float resolution)
{
    return render (width, height,
                   [&] (juce::Graphics& g)
                   {
                       g.setColour (waveformBlue);
                       thumbnail.drawChannels (g, width, height, logarithmic, channel, resolution, 0.0f,
                                               1.0f);
                   });
}

/** Where more than the given alpha was drawn: 0 for any touch, 128 for rows covered more than half. */
juce::Rectangle<int> drawnArea (const juce::Image& image, juce::Rectangle<int> area, int alpha = 128)
{
    // Works on alpha and so needs an image that starts out transparent. A pixel covered by half
    // falls below or right at the default threshold; tests of thin flat lines pass 0 instead.
    return findPixels (image, area, [alpha] (juce::Colour c) { return c.getAlpha() > alpha; });
}

/** The waveform display over a rendered model, in the skin's colours given here. */
struct WaveformDisplay : ::testing::Test, RenderedModel
{
    // Sets just the skin. The tests load their own impulses and start the renderer themselves,
    // because some need one, two or four channels and one needs none. The white background is what
    // the blended colours below are calculated against.
    WaveformDisplay()
    {
        store.setColour ("Diagram_Lines", waveformBlue.getARGB());
        store.setColour ("Diagram_Coordinates", gridGreen.getARGB());
        store.setColour ("Diagram_Background", 0xffffffff);
    }

    // Needs a started renderer. Settings stored before this call are read at construction, later
    // ones arrive as messages.
    void makeDisplay (int width = 400, int height = 200)
    {
        display = std::make_unique<ConvolutionIRDisplay> (mainData, *renderer);
        display->setSize (width, height);
        ASSERT_TRUE (drainPendingMessages());
    }

    // Imitates a repaint of the clip by narrowing the graphics context before the whole display is
    // painted; pixels outside stay transparent. An empty clip paints everything. Painting is also
    // what makes the display ask for a resolution, so several tests call this for that effect and
    // drop the image.
    juce::Image paint (juce::Rectangle<int> clip = {})
    {
        juce::Image image (juce::Image::ARGB, display->getWidth(), display->getHeight(), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);

        if (! clip.isEmpty())
            g.reduceClipRegion (clip);

        display->paintEntireComponent (g, false);
        return image;
    }

    /** Paints until the thumbnail has the resolution the display asks for. */
    void settleResolution()
    {
        // A new thumbnail can lead to another request at the next painting, so this repeats, but
        // at most four times, so that a resolution that keeps changing cannot hang the test.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            // Counted before painting; a pass that finishes between the painting and the wait
            // would otherwise be missed and waited for in vain.
            const int passes = renderer->getNumPasses();
            paint();
            const auto published = renderer->getPublished();

            // samplesPerPoint is what was asked for, and the thumbnail's own value is what it was
            // made with. Without a thumbnail there is nothing to wait for.
            if (published.thumbnail == nullptr ||
                published.thumbnail->getSamplesPerPoint() == published.samplesPerPoint)
                return;

            ASSERT_TRUE (waitForPasses (passes + 1));
        }
    }

    // Both ends are shares of the impulse's length. They are written one after the other and
    // drained together, so the display is read with the final pair.
    void setZoom (double start, double end)
    {
        auto& zoom = mainData.getImpulseZoom();
        zoom.setDouble ("ZoomStartPosition", start);
        zoom.setDouble ("ZoomEndPosition", end);
        ASSERT_TRUE (drainPendingMessages());
    }

    SkinnedStore store;
    // Declared after the store and therefore destroyed before it, and before the model and
    // renderer in the base class that it was built on.
    std::unique_ptr<ConvolutionIRDisplay> display;
};
} // namespace

// The current resolution matters because the answer is kept while enough points are visible. At 64
// and zoom 0.2 the coarsest would leave 750 * 0.2 = 150 points, below the 200 needed for 600
// pixels, so 64 stays; at zoom 1.0 it would leave 750, so 256 is chosen. For 3000 pixels the limit
// is 1000, and 2 * 96000 / 3000 gives 64.
TEST (ConvolutionIRDisplayResolution, followsTheZoomBetweenFourAndTheCoarsestResolution)
{
    struct Case
    {
        int width, numSamples, current;
        double zoomWidth;
        int request;
    };

    // 600 pixels show a third of a point per pixel at 200 points; then about one point per two.
    const std::vector<Case> cases{
        {600, 192000, 256, 0.1, 64},  // 750 points * 0.1 = 75 < 200: 0.1 * 2 * 192000 / 600
        {600, 192000, 64, 1.0, 256},  // zoomed out again: 750 points >= 200
        {600, 192000, 256, 1.0, 256}, // nothing to change
        {600, 192000, 64, 0.2, 64},   // 3000 * 0.2 = 600 points visible: 64 is fine, 256 not yet
        {600, 192000, 256, 0.001, 4}, // never finer than 4
        {3000, 96000, 256, 1.0, 64},  // a wide display: 375 < 1000
        {600, 192000, 0, 1.0, 256},   // no request yet
        {600, 0, 256, 1.0, 4},        // nothing to show: the finest, harmlessly
    };

    for (const auto& c : cases)
        EXPECT_EQ (
            ConvolutionIRDisplay::chooseSamplesPerPoint (c.width, c.numSamples, c.current, c.zoomWidth),
            c.request)
            << c.width << " pixels, " << c.numSamples << " samples at " << c.current << ", zoom "
            << c.zoomWidth;
}

TEST_F (WaveformDisplay, zoomingToATenthAsksForSixtyFourSamplesPerPointAndZoomingOutForTheCoarsest)
{
    // The example: a 4-second impulse at 48 kHz on 600 pixels.
    load (writeImpulse ("Long mono.wav", 1, 4 * 48000));
    startRenderer();
    // The resolutions expected below follow from exactly this length, so the test stops here if
    // the impulse was loaded with another one.
    ASSERT_EQ (renderer->getPublished().numSamples, 192000);
    makeDisplay (600, 200);

    setZoom (0.0, 0.1);
    // The request is made while painting, so the painting itself is the action whose pass is
    // waited for.
    ASSERT_TRUE (afterPass ([this] { paint(); }));
    // First the request, then the thumbnail: the second check shows that the renderer has acted on
    // it.
    EXPECT_EQ (renderer->getPublished().samplesPerPoint, 64);
    EXPECT_EQ (renderer->getPublished().thumbnail->getSamplesPerPoint(), 64);

    setZoom (0.0, 1.0);
    ASSERT_TRUE (afterPass ([this] { paint(); }));
    EXPECT_EQ (renderer->getPublished().samplesPerPoint, 256);
    EXPECT_EQ (renderer->getPublished().thumbnail->getSamplesPerPoint(), 256);
}

TEST_F (WaveformDisplay, aNewInstanceShowsTheFirstChannelAloneOnADecibelScaleDownToMinus120)
{
    loadStereoNoise();
    startRenderer();
    makeDisplay();

    const auto& settings = mainData.getThumbnailSettings();
    EXPECT_EQ (settings.getShowSingleChannel(), 0);
    EXPECT_TRUE (settings.getLogarithmic());
    EXPECT_FLOAT_EQ (settings.getLogResolution(), 120.0f);

    // The decibel axis runs downwards, with 0 at the top and the negative resolution at the
    // bottom.
    EXPECT_DOUBLE_EQ (display->getYAxis().visibleStart, 0.0);
    EXPECT_DOUBLE_EQ (display->getYAxis().visibleEnd, -120.0);
    EXPECT_DOUBLE_EQ (display->getXAxis().rangeEnd, 2.0);

    // Decibel lines only: whole numbers between -120 and 0, none of them normalised.
    const auto lines = horizontalLinesOf (*display);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE (lines.empty());

    for (const auto& line : lines)
    {
        EXPECT_FALSE (line.normalised);
        // A line at the bottom limit is ruled out, while one at 0 dB is allowed.
        EXPECT_GT (line.value, -120.0);
        EXPECT_LE (line.value, 0.0);
        EXPECT_EQ (line.label, juce::String (juce::roundToInt (line.value)));
    }
}

TEST_F (WaveformDisplay, linearAmplitudeLinesCarryOneDecimalAtSixthsOfTheHeight)
{
    loadStereoNoise();
    startRenderer();
    mainData.getThumbnailSettings().setLogarithmic (false);
    makeDisplay();

    // A line at share p of the height stands for the amplitude 1 - 2p: 1/6 gives 0.667 and reads
    // "0.7", 1/3 gives "0.3" and the middle "0.0", with the signs turned below it.
    expectFiveLabelledLines (*display, {"0.7", "0.3", "0.0", "-0.3", "-0.7"});

    for (const auto& line : horizontalLinesOf (*display))
        EXPECT_EQ (line.colour, gridGreen.withAlpha ((juce::uint8) 0x40));
}

TEST_F (WaveformDisplay, withAllChannelsEachLaneIsNumberedAtItsCentreOnATransparentLine)
{
    loadTrueStereoNoise();
    startRenderer();
    mainData.getThumbnailSettings().setShowSingleChannel (-1);
    makeDisplay (400, 200);

    const auto lines = horizontalLinesOf (*display);
    ASSERT_EQ (lines.size(), 4u);

    for (size_t k = 0; k < 4; ++k)
    {
        // Labels count from 1, channel indices from 0. Four lanes share 200 pixels, 50 each, so
        // the third label lies at 2.5 / 4 = 0.625 of the height, row 125.
        EXPECT_EQ (lines[k].label, juce::String ((int) k + 1));
        EXPECT_NEAR (lines[k].value, (k + 0.5) / 4.0, 1e-12);
        // The line is invisible and serves to carry the label, so no stroke crosses the middle of
        // the lane.
        EXPECT_EQ (lines[k].colour.getAlpha(), 0);
        EXPECT_EQ (lines[k].pixel, 25 + 50 * (int) k);
    }
}

TEST_F (WaveformDisplay, aLabelProviderLabelsFiveLinesInEveryView)
{
    loadStereoNoise();
    startRenderer();
    makeDisplay();
    auto& settings = mainData.getThumbnailSettings();

    struct View
    {
        int channel;
        bool logarithmic;
    };

    for (const auto view : {View{-1, false}, View{0, true}, View{0, false}})
    {
        SCOPED_TRACE (juce::String (view.channel) + (view.logarithmic ? " log" : " linear"));
        settings.setShowSingleChannel (view.channel);
        settings.setLogarithmic (view.logarithmic);
        // The provider is handed the line's share of the height, so 1/6 comes out as "at 0.17". It
        // is a plain member, and the lines are rebuilt by the explicit call that follows.
        display->labelProvider = [] (double p) { return "at " + juce::String (p, 2); };
        display->updateCoordinateLines();

        expectFiveLabelledLines (*display, {"at 0.17", "at 0.33", "at 0.50", "at 0.67", "at 0.83"});

        // Without a provider the view's own labels have to come back.
        display->labelProvider = nullptr;
        display->updateCoordinateLines();
        EXPECT_NE (horizontalLinesOf (*display).front().label, "at 0.17");
    }
}

TEST_F (WaveformDisplay, aStoredResolutionOfZeroOrNotANumberDrawsAsSixtyDecibels)
{
    loadStereoNoise();
    startRenderer();
    makeDisplay();
    auto& settings = mainData.getThumbnailSettings();

    // The result has to be 60 dB and not the 120 of a fresh state. NaN needs its own case: every
    // ordering comparison with it is false, so a test for "zero or less" would let it through.
    for (const double stored : {0.0, std::numeric_limits<double>::quiet_NaN(), -30.0})
    {
        SCOPED_TRACE (stored);
        // Written straight into the tree, the way a loaded state could bring it, and not through
        // setLogResolution().
        settings.tree.setProperty ("LogResolution", stored, nullptr);
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_DOUBLE_EQ (display->getYAxis().visibleEnd, -60.0);
        const auto image = paint();
        EXPECT_GT (countPixels (image, image.getBounds(), isColour (waveformBlue, 2)), 1000);

        // A resolution of zero or NaN that got through would spread into the positions of the
        // lines.
        for (const auto& line : horizontalLinesOf (*display))
            EXPECT_TRUE (std::isfinite (line.value));
    }
}

TEST_F (WaveformDisplay, aStateWithoutBeginPositionShowsTheBeginMarkerAtTheLeftAndStoresNothing)
{
    loadStereoNoise();
    startRenderer();
    makeDisplay();
    auto& parameters = mainData.getParameters();

    auto state = parameters.getStateCopy();
    // Removes one position and sets the other, so the fallback for the missing one can be seen
    // beside a stored value.
    state.removeProperty ("BeginPosition", nullptr);
    state.setProperty ("EndPosition", 0.5, nullptr);
    parameters.replaceState (state);
    // Read after the state was replaced but before the display hears of it, so any write the
    // display makes in response shows up as a higher count.
    const int countAfterLoad = parameters.changeCount.load();
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_FALSE (parameters.tree.hasProperty ("BeginPosition"));
    EXPECT_EQ (parameters.changeCount.load(), countAfterLoad);
    EXPECT_EQ (display->getMarkerPixel (ConvolutionIRDisplay::beginMarkerId), 0);
    // 0.5 of the 400 pixels. The missing begin position falls back to 0 and so to the left edge.
    EXPECT_EQ (display->getMarkerPixel (ConvolutionIRDisplay::endMarkerId), 200);

    // The markers are bound to the parameters: a move of one writes its position.
    display->setMarkerPosition (ConvolutionIRDisplay::beginMarkerId, 100);
    // Pixel 100 of 400 is 0.25. The fallback of -1 would show that the property is still missing.
    EXPECT_DOUBLE_EQ (parameters.getDoubleProperty ("BeginPosition", -1.0), 0.25);
}

TEST_F (WaveformDisplay, drawsTheWaveformGridAndMarkersInTheirColours)
{
    loadStereoNoise();
    startRenderer();
    mainData.getThumbnailSettings().setLogarithmic (false);
    mainData.getParameters().setDouble ("BeginPosition", 0.25);
    mainData.getParameters().setDouble ("EndPosition", 0.75);
    makeDisplay (400, 200);

    const auto image = paint();
    takeSnapshot (*display, "linear");

    // The area leaves out the one-pixel outline on each side.
    EXPECT_GT (countPixels (image, {1, 1, 398, 198}, isColour (waveformBlue, 2)), 400) << "the waveform";

    // Above the waveform, which has decayed by 30 dB there.
    EXPECT_EQ (countPixels (image, {100, 1, 1, 40}, isColour (markerRed, 0)), 40) << "the begin marker";
    // The markers stand at 0.25 and 0.75 of 400 pixels, columns 100 and 300. Each of the 40 rows
    // has to be pure red, with no tolerance.
    EXPECT_EQ (countPixels (image, {300, 1, 1, 40}, isColour (markerRed, 0)), 40) << "the end marker";

    // The amplitude lines at a quarter of the green over white, where the waveform leaves them.
    const auto faintGreen = paintedOver (juce::Colours::white, gridGreen.withAlpha ((juce::uint8) 0x40));
    // Row 33 holds the first amplitude line, at 200 / 6. The 50 columns at the far right are where
    // the impulse has decayed and leaves it uncovered.
    EXPECT_GT (countPixels (image, {350, 33, 50, 1}, isColour (faintGreen, 2)), 0);
}

TEST_F (WaveformDisplay, withoutAnImpulseTheGridAndMarkersAreDrawnAndNoWaveform)
{
    mainData.getParameters().setDouble ("BeginPosition", 0.25);
    ASSERT_TRUE (drainPendingMessages());
    startRenderer();
    makeDisplay (400, 200);

    EXPECT_EQ (renderer->getPublished().thumbnail, nullptr);
    // The renderer announces its result even when there is no thumbnail, and does so once.
    EXPECT_EQ (publications->count, 1);
    EXPECT_DOUBLE_EQ (display->getXAxis().rangeEnd, 0.001) << "the shortest length";

    const auto image = paint();
    // The wide tolerance also catches blue blended with the background, so a faint waveform would
    // be counted.
    EXPECT_EQ (countPixels (image, image.getBounds(), isColour (waveformBlue, 40)), 0);
    EXPECT_EQ (countPixels (image, {100, 1, 1, 198}, isColour (markerRed, 0)), 198) << "inside the outline";
    // A quarter of the green over white has about 231 green and 191 red, a difference of 40, while
    // white itself has none.
    EXPECT_GT (countPixels (image, image.getBounds(),
                            [] (juce::Colour c) { return c.getGreen() > c.getRed() + 20; }),
               0)
        << "grid lines";
}

TEST_F (WaveformDisplay, aPartialRepaintDrawsEveryColumnAsTheFullRepaintDoes)
{
    loadTrueStereoNoise();
    startRenderer();
    makeDisplay (400, 200);

    struct Case
    {
        double zoomStart, zoomEnd;
        int channel;
        bool logarithmic;
    };

    for (const auto& c : {Case{0.0, 1.0, -1, false}, Case{0.3, 0.55, -1, false}, Case{0.0, 1.0, 1, true},
                          Case{0.12, 0.2, 2, true}})
    {
        SCOPED_TRACE (juce::String (c.zoomStart) + " to " + juce::String (c.zoomEnd));
        mainData.getThumbnailSettings().setShowSingleChannel (c.channel);
        mainData.getThumbnailSettings().setLogarithmic (c.logarithmic);
        setZoom (c.zoomStart, c.zoomEnd);
        ASSERT_TRUE (wakeWithoutChange());
        // Both pictures have to come from the same thumbnail. If the full painting still asked for
        // another resolution, the partial one could be drawn from a finer or coarser thumbnail and
        // differ for that reason.
        settleResolution();

        const auto full = paint();

        // The clips cover an inner strip over the full height, a small patch, and the first and
        // last columns alone, where a column has no neighbour on one side.
        for (const auto clip : {juce::Rectangle<int> (37, 0, 61, 200), juce::Rectangle<int> (250, 40, 13, 90),
                                juce::Rectangle<int> (0, 0, 1, 200), juce::Rectangle<int> (399, 0, 1, 200)})
        {
            const auto partial = paint (clip);

            // Just the pixels inside the clip are compared, since the rest of the partial image is
            // transparent.
            for (int y = clip.getY(); y < clip.getBottom(); ++y)
                for (int x = clip.getX(); x < clip.getRight(); ++x)
                    ASSERT_EQ (partial.getPixelAt (x, y), full.getPixelAt (x, y)) << x << ", " << y;
        }
    }
}

TEST_F (WaveformDisplay, withTheEarlyOrLatePartModulatedTheOtherHalfIsDrawnAtSixtyPercentOverOneChannel)
{
    // Four constant channels; the one shown is channel 0, its partner channel 2. Full scale is the
    // display's height: 0.255 lies on row 74, 0.755 on row 24 (each a whole row).
    const std::array<float, 4> levels{0.255f, 0.1f, 0.5f, 0.2f};
    load (writeImpulse ("Parts true stereo.wav", 4, 4800,
                        [&levels] (int channel, int) { return levels[(size_t) channel]; }));
    mainData.getThumbnailSettings().setLogarithmic (false);
    ASSERT_TRUE (drainPendingMessages());
    startRenderer();
    makeDisplay (100, 200);

    const auto full = waveformBlue;
    // The layer is blended over white because the rows that are read have no other drawing below
    // it.
    const auto layered = paintedOver (juce::Colours::white, waveformBlue.withAlpha (0.6f));

    struct Case
    {
        int target;
        juce::Colour row24, row74;
    };

    // Target 3: channel 0 as it is, channel 2 (the sum) layered over it. Target 2: channel 0 (the
    // sum) layered, channel 2 as it is (at 0.5, between rows 49 and 50).
    for (const auto& c : {Case{3, layered, full}, Case{2, layered, juce::Colours::white}})
    {
        SCOPED_TRACE (c.target);
        ASSERT_TRUE (
            afterPass ([&] { mainData.getParameters().setIntProperty ("ModulationTarget", c.target); }));
        const auto image = paint();

        // Either side of the time grid's middle line (at x 50).
        for (const int x : {10, 55})
        {
            // The 35 columns end before or start after the middle line at x 50, and the amplitude
            // lines near rows 33 and 66 miss both rows, so every pixel has to match.
            EXPECT_EQ (countPixels (image, {x, 24, 35, 1}, isColour (c.row24, 3)), 35);
            EXPECT_EQ (countPixels (image, {x, 74, 35, 1}, isColour (c.row74, 3)), 35);
        }
    }
}

//==============================================================================
TEST (AudioThumbnailDrawing, theLogarithmicViewRaisesBarsFromTheLaneBottomOverItsResolution)
{
    // One channel over 120 pixels at 60 dB: -30 dB reaches half way, +6 dB is cut at the top.
    struct Case
    {
        float amplitude;
        juce::Rectangle<int> bar;
    };

    // The height of a bar is (dB + 60) / 60 of the 120 pixels: 10^-1.5 is -30 dB and fills 60 of
    // them, from row 60 down. 1.0 is 0 dB and just fills the height, 2.0 would exceed it, and 0.0
    // has no finite level and draws nothing.
    for (const auto& c : {Case{std::pow (10.0f, -1.5f), {0, 60, 50, 60}}, Case{2.0f, {0, 0, 50, 120}},
                          Case{1.0f, {0, 0, 50, 120}}, Case{0.0f, {}}})
    {
        SCOPED_TRACE (c.amplitude);
        const auto image = drawThumbnail (constantThumbnail ({c.amplitude}), 50, 120, true, 0, 60.0f);
        EXPECT_EQ (drawnArea (image, image.getBounds()), c.bar);
    }
}

TEST (AudioThumbnailDrawing, allChannelsShareTheHeightInLanesAndFullScaleFillsALane)
{
    // Two lanes of 50 pixels: full scale fills the first, silence is a line at the second's centre.
    juce::AudioBuffer<float> buffer (2, 2560);
    // A new AudioBuffer has undefined contents. The second channel is not written below, so it
    // stays silent.
    buffer.clear();

    // Alternating signs put both -1 and 1 into each pair of 256 samples, so every column spans the
    // whole lane. The 10 pairs have to be stretched over 40 pixels.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, i % 2 == 0 ? 1.0f : -1.0f);

    const AudioThumbnailVant thumbnail (buffer, 256);
    const auto image = drawThumbnail (thumbnail, 40, 100, false, -1, 60.0f);

    EXPECT_EQ (drawnArea (image, {0, 0, 40, 50}, 0), juce::Rectangle<int> (0, 0, 40, 50));

    // A flat stretch is a 1-pixel line centred on the lane's centre (75): half on each row.
    EXPECT_EQ (drawnArea (image, {0, 50, 40, 50}, 0), juce::Rectangle<int> (0, 74, 40, 2));
    // Two rows of 40 pixels, each at half strength: the line was spread over both and not moved to
    // one.
    EXPECT_EQ (countPixels (image, {0, 74, 40, 2}, isColour (waveformBlue.withAlpha (0.5f), 2)), 80);

    // A channel beyond the last shows the last one, over the whole height: a line at the centre.
    const auto beyond = drawThumbnail (thumbnail, 40, 100, false, 7, 60.0f);
    // Index 7 is taken as index 1, the silent channel. With one lane of 100 pixels the centre is
    // 50, so the line touches rows 49 and 50.
    EXPECT_EQ (drawnArea (beyond, beyond.getBounds(), 0), juce::Rectangle<int> (0, 49, 40, 2));
}

TEST (AudioThumbnailDrawing, columnsWithValuesThatAreNoNumbersAreLeftOut)
{
    juce::AudioBuffer<float> buffer (1, 256 * 10);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, buffer.getNumSamples());
    // Sample 1280 is the first of pair 5, so a single infinite value spoils the whole pair.
    buffer.setSample (0, 256 * 5, std::numeric_limits<float>::infinity());

    // Ten pixels, one pair each: column 5 and column 4 (which shares pair 5 as its boundary) go.
    const auto image = drawThumbnail (AudioThumbnailVant (buffer, 256), 10, 40, false, 0, 60.0f);

    // Any touch counts as drawn, because the flat line at 0.5 lies at y 10 of 40 and covers rows 9
    // and 10 by half each.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ (countPixels (image, {x, 0, 1, 40}, [] (juce::Colour c) { return c.getAlpha() > 0; }) > 0,
                   x != 4 && x != 5)
            << "column " << x;
}
