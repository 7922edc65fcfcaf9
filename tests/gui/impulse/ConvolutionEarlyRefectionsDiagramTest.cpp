/*
 * Checks what the early reflections panel draws and how it follows its parameters: the layout, the
 * time axis, the markers and the gain envelope. The fixture loads an impulse of a few spikes at
 * known times and starts the renderer; a test then builds the panel and compares painted pixels
 * with places computed by pixelX() and pixelY(). Parameter changes reach the panel through
 * messages, so the helpers drain these before anything is read, and changes that need a new render
 * go through afterPass(). The expected channel colours come from a colour conversion written out
 * here, so that the view is not checked against itself.
 */
#include "gui/impulse/ConvolutionEarlyRefectionsDiagram.h"

#include "ImpulseViewTestSupport.h"

#include "gui/GuiTestSupport.h"
#include "parameters/AudioParameterFloatWithChangeBroadcoaster.h"
#include "parameters/AudioProcessorParameterDB.h"

#include <cmath>

using namespace tovi::test;
using namespace tovi::test::impulse_views;
using VantLib::ConvolutionEarlyRefectionsDiagram;
using VantLib::ConvolutionEarlyReflectionDisplay;
using VantLib::Envelope;

namespace
{
constexpr double spikeRate = 44100.0; // the analysis rate: the peaks are the spikes themselves

/** Channel 0: 1.0 at 10 ms, 0.5 at 50 ms, 0.1 at 100 ms; channel 1: 0.8 at 20 ms, 0.25 at 80 ms. */
float reflectionSpikes (int channel, int i)
{
    // A time in seconds times 44100 gives the index: 441 is 10 ms, 2205 is 50 ms and 4410 is 100
    // ms, and in the other channel 882 is 20 ms and 3528 is 80 ms. The weakest spike, 0.1, is -20
    // dB and so still within the view's range down to -39 dB.
    if (channel == 0)
        return i == 441 ? 1.0f : (i == 2205 ? 0.5f : (i == 4410 ? 0.1f : 0.0f));

    return i == 882 ? 0.8f : (i == 3528 ? 0.25f : 0.0f);
}

//==============================================================================
// An independent sRGB <-> CIE L*a*b* (D65) round trip in double precision.
double toLinearLight (double c)
{
    // Takes a component from 0 to 1. Near black the curve is a straight line; 0.04045 / 12.92 =
    // 0.0031308 is the point where fromLinearLight() changes branch, so the two undo each other.
    return c > 0.04045 ? std::pow ((c + 0.055) / 1.055, 2.4) : c / 12.92;
}

double fromLinearLight (double c)
{
    return c > 0.0031308 ? 1.055 * std::pow (c, 1.0 / 2.4) - 0.055 : 12.92 * c;
}

double labF (double t)
{
    // The straight piece replaces the cube root near zero, where the root gets too steep. Both
    // give about 0.2069 at the limit, so there is no jump.
    return t > 0.008856 ? std::cbrt (t) : 7.787 * t + 16.0 / 116.0;
}

double labFInverse (double f)
{
    // The cube of f is the value labF() started from, so testing it against the same limit picks
    // the matching branch.
    return f * f * f > 0.008856 ? f * f * f : (f - 16.0 / 116.0) / 7.787;
}

// Replaces the lightness and keeps a and b. The colour goes to linear light, to XYZ and to a and
// b, and then back with the new lightness; its old lightness is never needed, since a and b depend
// only on differences.
juce::Colour withLabLightness (juce::Colour colour, double lightness)
{
    const double r = toLinearLight (colour.getRed() / 255.0), g = toLinearLight (colour.getGreen() / 255.0),
                 b = toLinearLight (colour.getBlue() / 255.0);
    // The divisors are the white point, so that white gives 1 for x, y and z and therefore 0 for a
    // and b.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const double a = 500.0 * (labF (x) - labF (y)), bb = 200.0 * (labF (y) - labF (z));

    // The lightness alone fixes Y: 65 gives fy = 81 / 116 = 0.698 and Y = 0.34. X and Z then
    // follow from fy and the kept a and b.
    const double fy = (lightness + 16.0) / 116.0;
    const double X = labFInverse (fy + a / 500.0) * 0.95047, Y = labFInverse (fy),
                 Z = labFInverse (fy - bb / 200.0) * 1.08883;
    // A strong hue at a new lightness can lie outside sRGB. A negative linear value takes the
    // straight branch of fromLinearLight(), which avoids a power of a negative number, and is then
    // cut to 0.
    const auto toByte = [] (double linear)
    { return (juce::uint8) std::lround (juce::jlimit (0.0, 1.0, fromLinearLight (linear)) * 255.0); };

    return juce::Colour (toByte (3.2406 * X - 1.5372 * Y - 0.4986 * Z),
                         toByte (-0.9689 * X + 1.8758 * Y + 0.0415 * Z),
                         toByte (0.0557 * X - 0.2040 * Y + 1.0570 * Z));
}

//==============================================================================
/** The panel at 400 x 260 over an impulse of spikes, with the processor's dry, wet and pre-delay
    parameters; the view is then 375 x 200 at (20, 15). */
struct EarlyReflections : ::testing::Test, RenderedModel
{
    EarlyReflections()
    {
        store.setColour ("Diagram_Background", 0xffffffff);
        mainData.switches.analyse = true;
        // mainData gets only the addresses; the parameters themselves are members of the fixture.
        mainData.dryGainParameter = &dry;
        mainData.wetGainParameter = &wet;
        mainData.preDelayParameter = &preDelay;
        load (writeImpulse ("Spikes.wav", 2, 22050, reflectionSpikes, spikeRate));
        startRenderer();
    }

    ~EarlyReflections() override
    {
        // The panel was built on *renderer, so it has to go before the renderer is stopped.
        panel.reset();
        stopRenderer();
    }

    // Called by the tests and not by the constructor, so that a test can change the model before
    // the panel first reads it.
    void makePanel (int width = 400, int height = 260)
    {
        panel = std::make_unique<ConvolutionEarlyRefectionsDiagram> (mainData, *renderer);
        panel->setSize (width, height);
        panel->setEnvelopeScale();
        // Works off the messages posted while the panel was being built, so that the checks start
        // from a settled panel.
        ASSERT_TRUE (drainPendingMessages());
    }

    ConvolutionEarlyReflectionDisplay& view() { return panel->getView(); }

    juce::Image paintView()
    {
        return render (view().getWidth(), view().getHeight(),
                       [this] (juce::Graphics& g) { view().paintEntireComponent (g, false); });
    }

    /** One marker drawn alone in black on the view's area. */
    juce::Image drawMarker (float amplitude, float gain, double time, double preDelaySeconds = 0.0)
    {
        return render (view().getWidth(), view().getHeight(),
                       [&] (juce::Graphics& g)
                       {
                           g.setColour (juce::Colours::black);
                           view().drawReflectionMarker (g, preDelaySeconds, amplitude, gain, time);
                       });
    }

    /** The pixel x of a time (seconds) and y of a level (dB) in the view. */
    double pixelX (double seconds) const
    {
        // The axis is read anew on each call, so the same time can give another pixel after a
        // pre-delay or window change. With the axis from -0.05 to 0.3 s, time 0 lies at 375 * 0.05
        // / 0.35 = 53.6.
        const auto& axis = panel->getView().getXAxis();
        return 375.0 * (seconds - axis.visibleStart) / (axis.visibleEnd - axis.visibleStart);
    }

    // The top edge is +3 dB and the bottom edge -39 dB, so -18 dB lies at 200 * -21 / -42 = 100,
    // halfway down.
    static double pixelY (double decibels) { return 200.0 * (decibels - 3.0) / -42.0; }

    void setDryDecibels (float decibels)
    {
        // The range of -120 to 24 dB spans 144 dB, so 0 dB is 120 / 144 = 0.833. At -120 the
        // normalised value is 0, which the parameter takes as minus infinity; tests use this to
        // switch the dry marker off.
        dry.setValueNotifyingHost ((decibels + 120.0f) / 144.0f);
        ASSERT_TRUE (drainPendingMessages());
    }

    void setPreDelayMs (float ms)
    {
        preDelay.setValueNotifyingHost (preDelay.convertTo0to1 (ms));
        ASSERT_TRUE (drainPendingMessages());
    }

    VantLib::AudioProcessorParameterDB dry{"Dry Gain", -120.0, 24.0, 0.0};
    VantLib::AudioProcessorParameterDB wet{"Wet Gain", -120.0, 24.0, 0.0};
    VantLib::AudioParameterFloatWithChangeBroadcoaster preDelay{
        juce::ParameterID ("PREDELAY", 1), "Pre-Delay", juce::NormalisableRange<float> (0.0f, 2000.0f, 0.1f),
        0.0f};
    SkinnedStore store;
    std::unique_ptr<ConvolutionEarlyRefectionsDiagram> panel;
};

juce::Rectangle<int> markerArea (const juce::Image& image)
{
    // Only pixels more than half opaque count, so the soft edge of a marker does not widen the
    // measured area.
    return findPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 128; });
}
} // namespace

TEST (ConvolutionEarlyReflectionDisplay, channelColoursAreRedTurnedByQuartersAtLightness65)
{
    for (int channel = 0; channel < 8; ++channel)
    {
        // Channel 0 already has a quarter turn, 0.25 * (0 + 1). Channel 4 has 1.25 turns and so
        // comes back to the hue of channel 0.
        const auto expected =
            withLabLightness (juce::Colour (0xffff0000).withRotatedHue (0.25f * (float) (channel + 1)), 65.0);
        EXPECT_TRUE (coloursNear (ConvolutionEarlyReflectionDisplay::getChannelColour (channel), expected, 1))
            << channel;
    }

    EXPECT_EQ (ConvolutionEarlyReflectionDisplay::getChannelColour (4),
               ConvolutionEarlyReflectionDisplay::getChannelColour (0));
    EXPECT_NE (ConvolutionEarlyReflectionDisplay::getChannelColour (1),
               ConvolutionEarlyReflectionDisplay::getChannelColour (0));
}

TEST_F (EarlyReflections, laysOutTheFrameTheZoomBarAndTheGainEditorOverTheView)
{
    makePanel();

    EXPECT_EQ (panel->getAxesFrame().getBounds(), juce::Rectangle<int> (0, 0, 395, 230));
    EXPECT_EQ (view().getBounds(), juce::Rectangle<int> (20, 15, 375, 200));
    EXPECT_EQ (panel->getZoomBar().getBounds(), juce::Rectangle<int> (20, 235, 375, 25));
    // The editor reaches 5 pixels beyond the view on each side: from (20, 15) back to (15, 10),
    // and from 375 x 200 up to 385 x 210.
    EXPECT_EQ (panel->getGainEnvelopeEditor().getBounds(), juce::Rectangle<int> (15, 10, 385, 210));
    EXPECT_FALSE (panel->getGainEnvelopeEditor().showValueReadout);
    EXPECT_EQ (panel->getGainEnvelopeEditor().envelopeColour, juce::Colour (0xffff0000));
}

TEST_F (EarlyReflections, theTimeAxisRunsFromFiftyMillisecondsBeforeTheImpulseToTheEndOfTheWindow)
{
    makePanel();
    auto& parameters = mainData.getParameters();

    struct Case
    {
        const char* what;
        std::function<void()> change;
        double start, end;
    };

    // The changes build on one another, so their order matters: the pre-delay is added to the
    // window of 120 ms set before it. It moves both ends, -50 + 20 = -30 ms and 120 + 20 = 140 ms.
    // A missing window counts as 300 ms and a window of 0 as 1 ms.
    const std::vector<Case> cases{
        {"missing window", [&] { parameters.replaceState (juce::ValueTree ("Parameters")); }, -0.05, 0.3},
        {"window 0", [&] { parameters.setDouble ("EarlyReflectionsAnalysisWindowSizeMs", 0.0); }, -0.05,
         0.001},
        {"window 120 ms", [&] { parameters.setDouble ("EarlyReflectionsAnalysisWindowSizeMs", 120.0); },
         -0.05, 0.12},
        {"pre-delay 20 ms", [&] { setPreDelayMs (20.0f); }, -0.03, 0.14},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        ASSERT_TRUE (drainPendingMessages());

        EXPECT_NEAR (view().getXAxis().visibleStart, c.start, 1e-6);
        EXPECT_NEAR (view().getXAxis().visibleEnd, c.end, 1e-6);
        // The whole range equals the visible part, so the view is not zoomed in after any of these
        // changes.
        EXPECT_NEAR (view().getXAxis().rangeStart, c.start, 1e-6);
        EXPECT_NEAR (view().getXAxis().rangeEnd, c.end, 1e-6);
        EXPECT_DOUBLE_EQ (view().getYAxis().visibleStart, 3.0);
        EXPECT_DOUBLE_EQ (view().getYAxis().visibleEnd, -39.0);
    }

    // The missing window was written as 300 without counting.
    EXPECT_TRUE (parameters.tree.hasProperty ("EarlyReflectionsAnalysisWindowSizeMs"));
}

TEST_F (EarlyReflections, markersGrowFromFivePixelsAtMinus39ToTenAtPlus3AndThoseFarOutsideAreLeftOut)
{
    makePanel();

    struct Case
    {
        double decibels;
        int diameter; // 0: not drawn
    };

    // The view is 200 pixels high: -39 dB lies on the bottom edge, +3 dB on the top one.
    for (const auto c : {Case{-18.0, 15}, Case{3.0, 20}, Case{-39.0, 10}, Case{-39.3, 10}, Case{-41.0, 0},
                         Case{3.3, 20}, Case{4.0, 0}})
    {
        // The diameter is 10 + 10 * (dB + 39) / 42, so -18 dB gives 10 + 10 * 21 / 42 = 15.
        // Outside the range it stays at 10 or 20. A centre 0.3 dB beyond an edge is 1.4 pixels out
        // and still drawn, while 1 dB, or 4.8 pixels, is too far.
        SCOPED_TRACE (c.decibels);
        const auto image = drawMarker ((float) std::pow (10.0, c.decibels / 20.0), 1.0f, 0.1);
        const auto area = markerArea (image);

        if (c.diameter == 0)
        {
            EXPECT_TRUE (area.isEmpty());
            continue;
        }

        EXPECT_NEAR (area.getWidth(), c.diameter, 1);
        EXPECT_NEAR (area.getCentreX(), pixelX (0.1), 1);

        // At the top and bottom edges the image cuts the circle, so the centre of what is left is
        // not the marker's own. Only -18 dB lies far enough inside to compare the height.
        if (c.decibels > -30.0 && c.decibels < 0.0)
        {
            EXPECT_NEAR (area.getCentreY(), pixelY (c.decibels), 1);
        }
    }

    // Off to the sides by more than 2 pixels: left out.
    EXPECT_TRUE (markerArea (drawMarker (0.5f, 1.0f, -0.2)).isEmpty());
    EXPECT_TRUE (markerArea (drawMarker (0.5f, 1.0f, 0.4)).isEmpty());
}

TEST_F (EarlyReflections, aGainOfZeroDrawsACrossAtTheRawLevelAndAHalfGainACircleSixDecibelsLower)
{
    makePanel();
    const float amplitude = (float) std::pow (10.0, -18.0 / 20.0);
    const int x = juce::roundToInt (pixelX (0.1)), y = juce::roundToInt (pixelY (-18.0));

    // r = 7.5: the diagonals are drawn, the inside of the would-be circle is not.
    const auto cross = drawMarker (amplitude, 0.0f, 0.1);
    // Looks at the 3 x 3 pixels around the point, because a thin diagonal can pass between pixel
    // centres.
    const auto touched = [&cross] (int px, int py)
    {
        return findPixels (cross, {px - 1, py - 1, 3, 3}, [] (juce::Colour c) { return c.getAlpha() > 100; })
                   .isEmpty() == false;
    };

    EXPECT_TRUE (touched (x + 4, y + 4));
    EXPECT_TRUE (touched (x - 4, y + 4));
    EXPECT_TRUE (touched (x + 4, y - 4));
    EXPECT_TRUE (touched (x, y));
    EXPECT_EQ (cross.getPixelAt (x + 5, y).getAlpha(), 0);
    EXPECT_EQ (cross.getPixelAt (x, y - 5).getAlpha(), 0);
    EXPECT_NEAR (markerArea (cross).getCentreY(), y, 1);

    const auto full = markerArea (drawMarker (amplitude, 1.0f, 0.1));
    const auto half = markerArea (drawMarker (amplitude, 0.5f, 0.1));
    // Half the gain is 20 * log10 (0.5) = -6.02 dB, which on 200 pixels for 42 dB is 28.7 pixels
    // further down.
    EXPECT_NEAR (half.getCentreY() - full.getCentreY(), 200.0 * 6.0206 / 42.0, 1.0);
}

TEST_F (EarlyReflections, drawsTheReflectionsOfTheRenderedChannelsInTheirColours)
{
    makePanel();
    // Two rendered channels and two peak lists are needed first; otherwise a colour not found
    // below would say nothing about the drawing.
    ASSERT_EQ (renderer->getNumChannels(), 2);
    ASSERT_EQ (mainData.getAnalysis().getPeakList()->size(), 2u);
    // Takes the dry marker out of the picture, leaving only the reflections.
    setDryDecibels (-120.0f);

    const auto image = paintView();
    const auto red = ConvolutionEarlyReflectionDisplay::getChannelColour (0);
    const auto green = ConvolutionEarlyReflectionDisplay::getChannelColour (1);

    // Channel 0's loudest reflection at 10 ms, 0 dB; channel 1's at 20 ms, -1.9 dB.
    EXPECT_TRUE (coloursNear (
        image.getPixelAt (juce::roundToInt (pixelX (0.01)), juce::roundToInt (pixelY (0.0))), red, 2));
    EXPECT_TRUE (coloursNear (image.getPixelAt (juce::roundToInt (pixelX (0.02)),
                                                juce::roundToInt (pixelY (20.0 * std::log10 (0.8)))),
                              green, 2));
    EXPECT_EQ (countPixels (image, image.getBounds(), isColour (red, 2)) > 0, true);
}

TEST_F (EarlyReflections, onlyAsManyListsAreDrawnAsTheRenderedImpulseHasChannelsAndTheReverse)
{
    makePanel();
    setDryDecibels (-120.0f);

    struct Case
    {
        int layoutCode;
        int renderedChannels;
        bool secondColourShown;
    };

    // One impulse channel in use: one of the two lists. Four named, two in the file: both lists.
    for (const auto c : {Case{2500, 1, false}, Case{4000, 4, true}, Case{3000, 2, true}})
    {
        SCOPED_TRACE (c.layoutCode);
        ASSERT_TRUE (afterPass ([&] { mainData.getParameters().setChannelLayout (c.layoutCode); }));
        // The smaller number decides how many lists are drawn. The file has two: with one rendered
        // channel only the first is shown, with four or two both are.
        ASSERT_EQ (renderer->getNumChannels(), c.renderedChannels);

        const auto image = paintView();
        EXPECT_GT (countPixels (image, image.getBounds(),
                                isColour (ConvolutionEarlyReflectionDisplay::getChannelColour (0), 2)),
                   0);
        EXPECT_EQ (countPixels (image, image.getBounds(),
                                isColour (ConvolutionEarlyReflectionDisplay::getChannelColour (1), 2)) > 0,
                   c.secondColourShown);
    }
}

TEST_F (EarlyReflections, theDryMarkerSitsAtTimeZeroInAColourThatStandsOutFromTheBackground)
{
    makePanel();
    // This layout renders one channel, as in the test above, so the second channel's reflections
    // stay out of the picture.
    mainData.getParameters().setChannelLayout (2500);
    ASSERT_TRUE (afterPass ([] {}));
    setDryDecibels (-6.0f);
    const int x = juce::roundToInt (pixelX (0.0));
    // The level is read back from the parameter instead of taken as -6, so that rounding on the
    // way through the normalised value does not shift the expected pixel.
    const int y = juce::roundToInt (pixelY (dry.getDecibels()));

    struct Case
    {
        juce::uint32 background;
        juce::Colour marker;
    };

    for (const auto c : {Case{0xffffffff, juce::Colours::black}, Case{0xff202830, juce::Colours::white},
                         Case{0xffc0c0c0, juce::Colours::black}})
    {
        // No messages are drained between this and the painting, so the marker has to follow the
        // background at the next paint. The light grey still gets a black marker; only the dark
        // background gets a white one.
        store.setColour ("Diagram_Background", c.background);
        EXPECT_EQ (paintView().getPixelAt (x, y), c.marker)
            << juce::String::toHexString ((juce::int64) c.background);
    }

    // Switched off: no dry marker; the reflections stay.
    store.setColour ("Diagram_Background", 0xffffffff);
    // A normalised 0 is the bottom of the range, -120 dB, which counts as minus infinity and not
    // as a very quiet level.
    dry.setValueNotifyingHost (0.0f);
    ASSERT_TRUE (drainPendingMessages());
    ASSERT_TRUE (dry.isMinusInfinity());
    const auto off = paintView();
    EXPECT_NE (off.getPixelAt (x, y), juce::Colours::black);
    EXPECT_GT (countPixels (off, off.getBounds(),
                            isColour (ConvolutionEarlyReflectionDisplay::getChannelColour (0), 2)),
               0);
}

TEST_F (EarlyReflections, aPreDelayMovesTheReflectionsButNotTheDryMarker)
{
    makePanel();
    mainData.getParameters().setChannelLayout (2500);
    ASSERT_TRUE (afterPass ([] {}));
    setDryDecibels (-20.0f);

    // The dry marker (black) lies about 110 pixels down; the 0 dB reflection at 10 ms near the top.
    const auto dryAt = [] (const juce::Image& image) {
        return findPixels (image, {0, 90, 375, 40}, isColour (juce::Colours::black, 2));
    };
    const auto reflectionAt = [] (const juce::Image& image)
    {
        // The strip ends at -3 dB, about 29 pixels down. The reflection at 50 ms has its centre at
        // 43 pixels and a radius of about 9, so it stays below the strip and cannot shift the
        // measured centre.
        return findPixels (image, {0, 0, 375, juce::roundToInt (pixelY (-3.0))},
                           isColour (ConvolutionEarlyReflectionDisplay::getChannelColour (0), 2));
    };

    const auto before = paintView();
    // These are kept before the pre-delay changes, since pixelX() would then use the moved axis.
    const double dryBefore = pixelX (0.0), reflectionBefore = pixelX (0.01);
    setPreDelayMs (20.0f);
    const auto after = paintView();

    // The time axis now starts at -30 ms: the reflection (now at 30 ms) keeps its pixel, the dry
    // marker (still at 0 s) moves 20 ms to the left.
    EXPECT_NEAR (pixelX (0.03), reflectionBefore, 1e-9);
    EXPECT_NEAR (reflectionAt (before).getCentreX(), reflectionBefore, 1);
    EXPECT_NEAR (reflectionAt (after).getCentreX(), reflectionBefore, 1);
    EXPECT_NEAR (dryAt (before).getCentreX(), dryBefore, 1);
    EXPECT_NEAR (dryAt (after).getCentreX(), pixelX (0.0), 1);
    // The span stays 350 ms because both ends move together, so 20 ms is 375 * 0.02 / 0.35 = 21.4
    // pixels.
    EXPECT_NEAR (dryBefore - pixelX (0.0), 375.0 * 0.02 / 0.35, 1e-6);
}

TEST_F (EarlyReflections, theGainEnvelopeGoesToTheParametersAndAStateLoadReloadsTheEditor)
{
    makePanel();
    auto& parameters = mainData.getParameters();
    auto& editor = panel->getGainEnvelopeEditor();
    EXPECT_TRUE (editor.envelope.equals (Envelope (parameters.getEarlyReflectionsGainEnvelope())));

    // An edit: stored.
    editor.envelope.addPoint (false, false, 0.4, 0.9);
    // Editing the envelope object alone tells nobody. This message makes the panel store it, and
    // it arrives only when the queue is drained.
    editor.sendChangeMessage();
    ASSERT_TRUE (drainPendingMessages());
    EXPECT_TRUE (Envelope (parameters.getEarlyReflectionsGainEnvelope()).equals (editor.envelope));

    // A state load with another envelope: the editor shows it.
    Envelope loaded;
    loaded.addPoint (true, false, 0.0, 0.1);
    loaded.addPoint (false, false, 0.7, 0.3);
    loaded.addPoint (false, true, 1.0, 0.2);
    // The new envelope is put into a copy, so the parameters change in a single step at
    // replaceState(), as they do when a state is loaded.
    auto state = parameters.getStateCopy();
    // The old envelope is removed first, so that the loaded one is the only child left to read.
    state.getChildWithName ("EarlyReflectionsGainEnvelope").removeAllChildren (nullptr);
    state.getChildWithName ("EarlyReflectionsGainEnvelope").appendChild (loaded.toValueTree(), nullptr);
    parameters.replaceState (state);
    ASSERT_TRUE (drainPendingMessages());

    EXPECT_TRUE (editor.envelope.equals (loaded));
}

TEST_F (EarlyReflections, snapshotOfThePanel)
{
    // Set before the panel exists, so the gain editor has to pick the envelope up while it is
    // being built and not through a change message.
    mainData.getParameters().setEarlyReflectionsGainEnvelope (
        []
        {
            Envelope e;
            e.addPoint (true, false, 0.0, 0.5);
            e.addPoint (false, false, 0.3, 0.8);
            e.addPoint (false, true, 1.0, 0.3);
            return e.toValueTree();
        }());
    ASSERT_TRUE (afterPass ([] {}));
    makePanel();
    setDryDecibels (-6.0f);

    const auto image = takeSnapshot (*panel, "panel");
    // The view's bounds can be used directly on the panel's image, because the frame starts at the
    // panel's origin. The limit also keeps anything drawn outside the view from being counted.
    EXPECT_GT (countPixels (image, view().getBounds(),
                            isColour (ConvolutionEarlyReflectionDisplay::getChannelColour (0), 2)),
               0);
    EXPECT_GT (countPixels (image, view().getBounds(),
                            isColour (ConvolutionEarlyReflectionDisplay::getChannelColour (1), 2)),
               0);
}
