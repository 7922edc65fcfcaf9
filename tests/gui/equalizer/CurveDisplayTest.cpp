// The equaliser's curve display over the spectrum display: curves against analytic responses,
// the knobs' places and looks, the grid, the gain range and the read-out.

#include "gui/equalizer/EqualizerEditorTestSupport.h"

#include "support/ComponentSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace tovi::test;
using namespace tovi::test::equalizer_editor;

namespace
{
/** A band's curve value at a frequency's column, in dB. */
double curveDbAt (CurveDisplay& display, int curve, double hz)
{
    // Vertices sit at the middle of their columns, and pathLevelAt accepts an x only within 0.25
    // of the one asked for, so the half pixel is needed to find any vertex at all.
    const auto level = pathLevelAt (display.getCurves().getReference (curve), (float) columnOf (hz) + 0.5f);
    EXPECT_TRUE (level.has_value()) << hz << " Hz";
    // A missing vertex returns an absurd level, so the caller's own comparison fails too and the
    // empty optional is never dereferenced.
    return level.has_value() ? levelToDb (*level) : 1.0e9;
}

/** Analytic magnitude in dB of the cookbook peaking equaliser. */
double peakingDb (double hz, double centre, double gainDb, double q, double rate)
{
    // The square root of the linear gain: the response at the centre is a squared. For 6 dB, a is
    // about 1.413 and a * a about 1.995, which reads back as 6 dB.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * juce::MathConstants<double>::pi * centre / rate;
    const double alpha = std::sin (w0) / (2.0 * q);
    // The one-sample delay at hz, a point on the unit circle, so the powers of z below are the
    // filter's delays.
    const std::complex<double> z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate);
    // Numerator and denominator differ only in alpha * a against alpha / a. At 0 dB a is 1, both
    // are equal and the result is 0 dB at every frequency.
    const auto h = (1.0 + alpha * a - 2.0 * std::cos (w0) * z + (1.0 - alpha * a) * z * z) /
                   (1.0 + alpha / a - 2.0 * std::cos (w0) * z + (1.0 - alpha / a) * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

// True when every start and line vertex lies within 0.001 of y. A path without such vertices gives
// false, so a curve that was never built can't pass as a flat one.
bool allPointsAt (const juce::Path& path, float y)
{
    juce::Path::Iterator it (path);
    bool any = false;

    while (it.next())
    {
        // Other element types, such as the closing of a sub-path, carry no vertex of the curve to
        // judge.
        if (it.elementType != juce::Path::Iterator::startNewSubPath &&
            it.elementType != juce::Path::Iterator::lineTo)
            continue;

        any = true;

        if (std::abs (it.y1 - y) > 1.0e-3f)
            return false;
    }

    return any;
}

// Counts the start of a sub-path as well as the line ends, and only those strictly left of x. With
// one vertex per column this is the number of columns drawn before x.
int verticesBefore (const juce::Path& path, float x)
{
    juce::Path::Iterator it (path);
    int count = 0;

    while (it.next())
        if ((it.elementType == juce::Path::Iterator::startNewSubPath ||
             it.elementType == juce::Path::Iterator::lineTo) &&
            it.x1 < x)
            ++count;

    return count;
}

// Looks at the first point of each element, which is the whole vertex for starts and lines. An
// empty path passes, so this check alone does not prove that a curve exists.
bool isFinitePath (const juce::Path& path)
{
    juce::Path::Iterator it (path);

    while (it.next())
        if (! std::isfinite (it.x1) || ! std::isfinite (it.y1))
            return false;

    return true;
}
} // namespace

TEST (EqualizerCurveDisplay, curvesReadTheAnalyticResponsesOfBellShelfAndButterworthCut)
{
    struct Case
    {
        const char* what;
        int type;
        double frequency, gain, q;
        // Separate from the band's frequency because a shelf shows its full gain far from it: the
        // 2000 Hz low shelf is read at 20 Hz.
        double readAt;
        double expectedDb;
    };

    // A Butterworth filter has half power at its cut-off whatever its order, so the last row
    // expects 20 * log10 (sqrt (0.5)), about -3.01 dB, without having to know the order in use.
    const Case cases[] = {
        {"bell +6 dB at its centre", standardBell, 1000.0, 6.0, 1.0, 1000.0, 6.0},
        {"low shelf +9 dB on its plateau", standardLowShelf, 2000.0, 9.0, 0.7, 20.0, 9.0},
        {"Butterworth high cut at its cut-off", butterworthHighCut, 3000.0, 0.0, 0.7, 3000.0,
         20.0 * std::log10 (std::sqrt (0.5))},
    };

    for (const auto& c : cases)
    {
        // A fresh editor per case, so that no band of the case before adds to the curve.
        EqualizerEditor editor;
        editor.processor.setBand (0, c.type, c.frequency, c.gain, c.q);
        editor.curves().updateCurves();

        // One pixel of 300 is 0.2 dB at +/- 30 dB.
        EXPECT_NEAR (curveDbAt (editor.curves(), 0, c.readAt), c.expectedDb, 0.2) << c.what;
    }

    // The bell beside its centre follows the cookbook formula.
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 6.0, 1.0);
    editor.curves().updateCurves();
    // 400 Hz falls on column 428, whose left edge is at about 401.0 Hz. The formula is evaluated
    // there rather than at 400 Hz, so that rounding to a column does not count as an error of the
    // curve.
    const double at = frequencyOfColumn (columnOf (400.0));
    EXPECT_NEAR (curveDbAt (editor.curves(), 0, 400.0), peakingDb (at, 1000.0, 6.0, 1.0, 48000.0), 0.2);
}

TEST (EqualizerCurveDisplay, aBandOfAllChannelsMovesEveryCurveInUseAndAMidBandOnlyTheMidCurve)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardLowShelf, 2000.0, 9.0);
    editor.processor.setBand (1, standardBell, 1000.0, 6.0, 1.0);
    // Mode 1 is mid. Band 0 keeps the default of all channels, so it belongs in curve 0 and also
    // in the mid curve.
    editor.processor.band (1).setMsMode (1);
    editor.curves().updateCurves();

    const auto& curves = editor.curves().getCurves();
    // The array keeps its full size whatever the bands do. A curve not in use is an empty path at
    // its own index, which is why the checks below can index without searching.
    ASSERT_EQ (curves.size(), CurveDisplay::numCurves);
    EXPECT_FALSE (curves.getReference (1).isEmpty()) << "the mid curve is in use";
    EXPECT_TRUE (curves.getReference (2).isEmpty()) << "no band works on the side";

    for (int k = 3; k < CurveDisplay::numCurves; ++k)
        EXPECT_TRUE (curves.getReference (k).isEmpty()) << k;

    // The shelf lifts both curves on its plateau; the bell adds to the mid curve only.
    EXPECT_NEAR (curveDbAt (editor.curves(), 0, 20.0), 9.0, 0.2);
    EXPECT_NEAR (curveDbAt (editor.curves(), 1, 20.0), 9.0, 0.2);
    // At 1000 Hz the 2000 Hz shelf is off its plateau, but it is in both curves and cancels in the
    // difference, leaving the bell's 6 dB. Two readings, each good to 0.2 dB, give the tolerance
    // of 0.4.
    EXPECT_NEAR (curveDbAt (editor.curves(), 1, 1000.0) - curveDbAt (editor.curves(), 0, 1000.0), 6.0, 0.4);
}

TEST (EqualizerCurveDisplay, nothingAboveHalfTheRateIsEvaluatedAndTheCurvesRunFlatToTheEdge)
{
    EqualizerEditor editor;
    // Half of 32000 Hz is 16000 Hz, below the display's right edge at 22050 Hz, so the last
    // columns lie where the filter has no response to evaluate.
    editor.processor.core.prepare (512, 2, 32000.0);
    editor.processor.setBand (0, standardBell, 10000.0, 12.0, 0.5);
    editor.curves().updateCurves();

    // Ends as the number of columns whose frequency is at most 16000 Hz. Column 954 is the last of
    // them, so the count is 955.
    int evaluated = 0;

    while (frequencyOfColumn (evaluated) <= 16000.0)
        ++evaluated;

    const auto& all = editor.curves().getCurves().getReference (0);
    // The closing vertex lies at 1000.5, right of the limit, and is not counted. The equality
    // therefore says one vertex per evaluated column and none in between up to the edge.
    EXPECT_EQ (verticesBefore (all, (float) diagramWidth), evaluated);

    // The last evaluated column has index evaluated - 1, so its vertex is at x = 954.5.
    const auto lastEvaluated = pathLevelAt (all, (float) (evaluated - 1) + 0.5f);
    const auto edge = pathLevelAt (all, (float) diagramWidth + 0.5f);
    ASSERT_TRUE (lastEvaluated.has_value() && edge.has_value());
    // Compared exactly, because the edge has to repeat the last level and not a newly computed
    // one.
    EXPECT_EQ (*edge, *lastEvaluated);
}

TEST (EqualizerCurveDisplay, aRateThatIsNotPositiveAndFiniteGivesFlatCurvesFromTheLeftEdge)
{
    for (const double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN()})
    {
        EqualizerEditor editor;
        editor.processor.setBand (0, standardBell, 1000.0, 6.0, 1.0);
        // The editor's constructor has already prepared the core at 48000 Hz, so this replaces a
        // usable rate with the bad one while a band with a 6 dB bell is in place.
        editor.processor.core.prepare (512, 2, rate);
        editor.curves().updateCurves();

        const auto& all = editor.curves().getCurves().getReference (0);
        // Half the height is 0 dB, so the bell must have no effect on the curve.
        EXPECT_TRUE (allPointsAt (all, diagramHeight / 2.0f)) << rate;
        // JUCE begins an empty path at the origin when its first call is lineTo. A left bound of
        // 0.5 shows that the curve was started at the middle of column 0 instead.
        EXPECT_EQ (all.getBounds().getX(), 0.5f) << "no line from the origin";
        EXPECT_TRUE (isFinitePath (editor.curves().getPhaseCurve()));
    }
}

TEST (EqualizerCurveDisplay, aBandWhoseOutputWasNotANumberContributesNothing)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 6.0, 1.0);
    editor.curves().updateCurves();
    // Shows that the band does shape the curve at first. Without this, the flat curve at the end
    // could come from a band that never worked.
    EXPECT_NEAR (curveDbAt (editor.curves(), 0, 1000.0), 6.0, 0.2);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    // A single bad sample in one of the two channels is enough to mark the band's output as
    // invalid.
    block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    editor.processor.core.processBlock (2, VantLib::AudioView (block));
    // The rest of the test means something only once the band carries the mark, hence the fatal
    // assertion.
    ASSERT_TRUE (editor.processor.band (0).isOutputInvalid());

    // The band's settings are untouched. It is this update that reads the mark and leaves the band
    // out.
    editor.curves().updateCurves();
    EXPECT_TRUE (allPointsAt (editor.curves().getCurves().getReference (0), diagramHeight / 2.0f));
}

TEST (EqualizerCurveDisplay, knobsSitAtTheBandsGainAndClampToTrianglesOutsideTheRange)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 5.0);
    editor.processor.setBand (1, standardBell, 200.0, 40.0);
    editor.processor.setBand (2, standardBell, 5000.0, -40.0);
    editor.curves().updateCurves();

    // Leads from a knob's top left corner to its centre pixel, the point that marks frequency and
    // gain.
    const int knobHalf = (Knob::knobSize - 1) / 2;
    const auto* plus5 = editor.knob (0);
    ASSERT_NE (plus5, nullptr);
    // 5 dB is a twelfth of the 60 dB span, so the centre lies 25 pixels above the middle of the
    // 300 pixel display.
    EXPECT_EQ (plus5->getY() + knobHalf, (int) (diagramHeight * (0.5 - 5.0 / 60.0)));
    // The place on the logarithmic axis from 20 to 22050 Hz, about 0.558 for 1000 Hz. Knobs are
    // spread over width - 1 pixels and rounded, which gives x = 558.
    const double position = std::log (1000.0 / 20.0) / std::log (22050.0 / 20.0);
    EXPECT_EQ (plus5->getX() + knobHalf, (int) (position * (diagramWidth - 1) + 0.5));
    EXPECT_EQ (plus5->getClampState(), 0);

    // Both gains of 40 dB lie outside +/- 30 dB. The state is -1 for a knob held at the top edge
    // and 1 for one held at the bottom, and the whole knob stays within the display's height.
    EXPECT_EQ (editor.knob (1)->getClampState(), -1);
    EXPECT_EQ (editor.knob (1)->getY(), 0);
    EXPECT_EQ (editor.knob (2)->getClampState(), 1);
    EXPECT_EQ (editor.knob (2)->getBottom(), diagramHeight);

    // The shapes: a disc is filled at its top and bottom middle, an upward triangle only at the
    // top, a downward one only at the bottom.
    struct Shape
    {
        int band;
        bool top, bottom;
    };

    for (const auto shape : {Shape{0, true, true}, Shape{1, true, false}, Shape{2, false, true}})
    {
        // Taken from the knob itself at scale 1, so the pixel positions below are the knob's own
        // coordinates: column 6 with a row near the top and one near the bottom.
        const auto image =
            editor.knob (shape.band)
                ->createComponentSnapshot (editor.knob (shape.band)->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getPixelAt (6, 1).getAlpha() > 128, shape.top) << shape.band;
        EXPECT_EQ (image.getPixelAt (6, 11).getAlpha() > 128, shape.bottom) << shape.band;
    }
}

TEST (EqualizerCurveDisplay, aBypassedBandsKnobFadesABandWithoutADesignHasNoneAndModesAreLabelled)
{
    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 5.0);
    editor.processor.setBand (1, standardBell, 3000.0, 5.0);
    editor.processor.band (1).setBypass (true);
    editor.curves().updateCurves();

    EXPECT_FLOAT_EQ (editor.knob (0)->getAlpha(), 1.0f);
    // JUCE keeps a component's opacity in 8 bits, so it reads back as a whole number of 255ths,
    // here about 0.302.
    EXPECT_NEAR (editor.knob (1)->getAlpha(), 77.0f / 255.0f, 1.0e-6f);
    EXPECT_EQ (editor.knob (2), nullptr) << "a band that is off has no design";

    // Modes 5 to 10 show the channel number, which is the mode minus 2: mode 7 gives "5". Mode 0
    // covers all channels and has no label, and neither has 11, just past the last labelled mode.
    const struct
    {
        int mode;
        const char* label;
    } labels[] = {{0, ""}, {1, "M"}, {2, "S"}, {3, "L"}, {4, "R"}, {5, "3"}, {7, "5"}, {10, "8"}, {11, ""}};

    for (const auto& l : labels)
        EXPECT_EQ (Knob::getModeLabel (l.mode), juce::String (l.label)) << l.mode;

    // The label is drawn: the knob of mode 7 differs from the same knob in mode 0.
    auto* k = editor.knob (0);
    // Taken before the mode changes. The same pointer is used again after updateCurves, so the
    // test also relies on the band keeping its knob component through an update.
    const auto unlabelled = k->createComponentSnapshot (k->getLocalBounds(), true, 1.0f);
    editor.processor.band (0).setMsMode (7);
    editor.curves().updateCurves();
    const auto labelled = k->createComponentSnapshot (k->getLocalBounds(), true, 1.0f);
    EXPECT_FALSE (samePixels (unlabelled, labelled));
}

TEST (EqualizerCurveDisplay, theGridLabelsTheDecadesAndKeepsLabels27PixelsApart)
{
    EqualizerEditor editor;
    const juce::StringArray expected ({"20",   "30",   "40",   "50",   "60",   "70",    "80",
                                       "90",   "100",  "200",  "300",  "400",  "500",   "600",
                                       "700",  "800",  "900",  "1.0k", "2.0k", "3.0k",  "4.0k",
                                       "5.0k", "6.0k", "7.0k", "8.0k", "9.0k", "10.0k", "20.0k"});

    // At width 1000 the lines of 20 and 30 Hz are about 58 pixels apart and both labels fit. At
    // width 200 they are about 12 apart, so some labels have to give way.
    for (const int width : {diagramWidth, 200})
    {
        editor.diagram->setSize (width, diagramHeight);
        juce::StringArray labels;
        // Far enough to the left that the first label shown always passes the distance check.
        double lastShown = -1000.0;

        for (const auto* line : editor.curves().getCoordinateLines())
        {
            if (line->horizontal)
                continue;

            // Added whether the label is shown or not: a narrow display hides labels but keeps
            // every line and its text, so the same list is expected at both widths.
            labels.add (line->label);

            if (line->showLabel)
            {
                // The value of a vertical line is a fraction of the width. The lines come in
                // rising frequency, so the distance to the last label shown is the one that
                // matters.
                const double pixel = (double) line->value.getValue() * width;
                EXPECT_GT (pixel - lastShown, 27.0) << line->label << " at width " << width;
                lastShown = pixel;
            }
        }

        EXPECT_EQ (labels, expected) << width;
    }

    // +/- 30 dB from the analyser's default -72 ... -12 dB.
    EXPECT_EQ (editor.curves().getYAxis().visibleStart, 30.0);
    EXPECT_EQ (editor.curves().getYAxis().visibleEnd, -30.0);
}

TEST (EqualizerCurveDisplay, theGainRangeIsHalfTheAnalysersLevelSpanAndItsGridFollowsIt)
{
    // The levels are set before the editor is built, so this checks the range taken at
    // construction: half of 80 dB. The changes further down check that a running display follows.
    EqualizerEditor editor ({{"DisplayMinDb", -100.0}, {"DisplayMaxDb", -20.0}});
    EXPECT_EQ (editor.curves().getGainRange(), 40.0);

    // The gain lines lie within the range, 0 dB among them.
    const auto gainLines = [&editor]
    {
        // A horizontal line holds its value in dB, unlike the vertical lines, whose values are
        // fractions of the width.
        juce::Array<double> values;

        for (const auto* line : editor.curves().getCoordinateLines())
            if (line->horizontal)
                values.add ((double) line->value.getValue());

        return values;
    };

    auto& configuration = *editor.analyzer.configuration;
    configuration.setProperty ("DisplayMinDb", -90.0);
    configuration.setProperty ("DisplayMaxDb", -30.0);
    // The display follows the configuration through messages, so its range may be read only after
    // they are delivered. Both limits are set first; the span is then 60 dB and the range 30.
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (editor.curves().getGainRange(), 30.0);
    EXPECT_EQ (editor.curves().getYAxis().visibleStart, 30.0);
    EXPECT_EQ (editor.curves().getYAxis().visibleEnd, -30.0);
    const auto linesAt30 = gainLines();
    EXPECT_TRUE (linesAt30.contains (0.0));

    // Strictly inside: a line at exactly +/- 30 dB would lie on the display's edge.
    for (const auto v : linesAt30)
        EXPECT_TRUE (v > -30.0 && v < 30.0) << v;

    // Both limits move by 10 dB but the span stays at 60 dB. The gain grid depends on the span
    // alone, so its lines must come out the same.
    configuration.setProperty ("DisplayMinDb", -80.0);
    configuration.setProperty ("DisplayMaxDb", -20.0);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (editor.curves().getGainRange(), 30.0) << "the same span";
    EXPECT_EQ (gainLines(), linesAt30);

    // A span of 0 or less keeps the smallest range: no division by zero, the knobs stay on the
    // display.
    configuration.setProperty ("DisplayMaxDb", -80.0);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (editor.curves().getGainRange(), CurveDisplay::minGainRange);
    editor.processor.setBand (0, standardBell, 1000.0, 3.0);
    editor.curves().updateCurves();
    ASSERT_NE (editor.knob (0), nullptr);
    // At the smallest range a gain of 3 dB already puts the knob against the top edge, where it
    // stays visible.
    EXPECT_EQ (editor.knob (0)->getY(), 0);
    EXPECT_TRUE (isFinitePath (editor.curves().getCurves().getReference (0)));
}

TEST (EqualizerCurveDisplay, theSnapshotShowsKnobColoursTheMidCurveAndTheSelectedBandsFill)
{
    // Declared before the editor so that it is destroyed after it, and filled before any component
    // is built and painted.
    SkinStore store;
    widgets::setSkinColour (store, "Spectrum_Display_Lines_and_Text", juce::Colour (0xffe0e0e0));

    EqualizerEditor editor;
    editor.processor.setBand (0, standardBell, 1000.0, 6.0, 1.0);
    editor.processor.setBand (1, standardLowShelf, 100.0, -6.0);
    editor.processor.setBand (2, butterworthHighCut, 12000.0);
    editor.processor.setBand (3, standardBell, 4000.0, -9.0, 2.0);
    // Only the mid curve gets this -9 dB bell, so near 4000 Hz it runs clear of the all-channel
    // curve. All four bands have a design, which the loop over the knobs below relies on.
    editor.processor.band (3).setMsMode (1);
    editor.base.selectBand (0);
    editor.curves().updateCurves();

    takeSnapshot (*editor.diagram, "diagram");
    const auto curveImage = takeSnapshot (editor.curves(), "curves");

    // Each knob's middle row is the knob colour, red turned by 0.18 per band (left of the label).
    for (int band = 0; band < numEditorBands; ++band)
    {
        const auto colour = juce::Colour (0xffff0000).withRotatedHue (0.18f * (float) band);
        const auto knobBounds = editor.knob (band)->getBounds();
        EXPECT_TRUE (
            isNear (curveImage.getPixelAt (knobBounds.getX() + 2, knobBounds.getY() + 6), colour, 16))
            << band;
    }

    // The selected bell's area: band 0's colour at alpha 0x54, between the curve and 0 dB.
    const int column = columnOf (1000.0) + 10;
    const int insideArea = juce::roundToInt (dbToLevel (2.0));
    const auto fill = curveImage.getPixelAt (column, insideArea);
    EXPECT_NEAR (fill.getAlpha(), 0x54, 2);
    // The colour is compared with its opacity forced to full, because opacity was checked on its
    // own just above.
    EXPECT_TRUE (isNear (fill.withAlpha ((juce::uint8) 0xff), juce::Colour (0xffff0000), 3));

    // The mid curve: in the line colour where it runs apart from the all-channel curve.
    const int midColumn = columnOf (4000.0) + 20; // beside band 3's knob
    const auto midLevel =
        pathLevelAt (editor.curves().getCurves().getReference (1), (float) midColumn + 0.5f);
    ASSERT_TRUE (midLevel.has_value());
    // Makes sure that the two curves are well apart at this column, about 4.6 kHz, so that the
    // pixels counted next belong to the mid curve.
    EXPECT_LT (levelToDb (*midLevel), -3.0);
    // Three by three pixels, since smoothing spreads the stroke over neighbouring rows and its
    // level is rounded to a whole pixel here.
    const juce::Rectangle<int> aroundMid (midColumn - 1, juce::roundToInt (*midLevel) - 1, 3, 3);
    EXPECT_GT (countPixels (curveImage, aroundMid,
                            [] (juce::Colour c) {
                                return c.getAlpha() > 100 && std::abs (c.getRed() - 0xe0) < 24 &&
                                       std::abs (c.getGreen() - 0xe0) < 24;
                            }),
               0);
}

TEST (EqualizerCurveDisplay, theReadoutIsHalfTransparentAndKeeps50PixelsFromTheEdgesOfWideDisplays)
{
    SkinStore store;
    widgets::setSkinColour (store, "Spectrum_Display_Lines_and_Text", juce::Colour (0xffffffff));

    struct Case
    {
        int width;
        float frequency, gain;
        // The area the text must stay within. It need not fill it, so the test does not depend on
        // the exact size of the font.
        juce::Rectangle<int> box;
    };

    // A gain below 0 dB is read at the top, below the 20 pixels kept free for the frame's header
    // (the panel's top offset), above it at the bottom; 20 Hz lies at x = 0.
    const Case cases[] = {
        {400, 20.0f, -3.0f, {0, 20, 100, 50}},
        {400, 22050.0f, 3.0f, {300, diagramHeight - 50, 100, 50}},
        {100, 20.0f, -3.0f, {0, 20, 50, 50}},
        {400, 1000.0f, -10000.0f, {0, 20, 400, 25}},
    };

    for (const auto& c : cases)
    {
        // No grid, no range buttons; the flat curve along 0 dB is left out of the search.
        EqualizerEditor editor ({{"ShowLevelCoordinates", false}, {"ShowFrequencyCoordinates", false}});
        editor.diagram->getSpectrumDisplay().showDbRangeButtons = false;
        editor.diagram->setSize (c.width, diagramHeight);
        editor.base.setReadout (c.frequency, c.gain);
        const auto image = takeSnapshot (editor.curves(), "readout");
        // The text is white from the skin. Brightness is judged apart from opacity, so
        // half-transparent white still counts.
        const auto isText = [] (juce::Colour p) { return p.getAlpha() > 0 && p.getBrightness() > 0.9f; };
        const int middle = diagramHeight / 2;
        // With the middle at 150, rows 0 to 146 and 154 to 299 are searched. The seven rows
        // between them hold the flat curve, which would otherwise stretch the box found over the
        // full width.
        const auto text = findPixels (image, {0, 0, c.width, middle - 3}, isText)
                              .getUnion (findPixels (image, {0, middle + 4, c.width, middle - 4}, isText));

        // Fatal, because an empty box says nothing about where the text was placed.
        ASSERT_FALSE (text.isEmpty()) << c.width << " " << c.frequency;
        EXPECT_TRUE (c.box.contains (text)) << text.toString() << " in " << c.box.toString();

        // Smoothed glyph edges are fainter than the text's own opacity, so only the strongest
        // pixel can be compared with 0x80.
        int strongest = 0;

        for (int y = text.getY(); y < text.getBottom(); ++y)
            for (int x = text.getX(); x < text.getRight(); ++x)
                strongest = std::max (strongest, (int) image.getPixelAt (x, y).getAlpha());

        EXPECT_NEAR (strongest, 0x80, 3);
    }
}

TEST (EqualizerCurveDisplay, theReadoutGoesWheneverThePointerIsNoLongerOverTheDisplay)
{
    // Band 0 at 20 Hz: its knob reaches over the display's left edge, so the pointer can leave the
    // display from the knob without crossing the curve's background.
    struct Case
    {
        const char* what;
        // Returns void because the fatal assertions inside some of the steps need it. Such an
        // assertion leaves only the step; the checks in the loop still run.
        std::function<void (EqualizerEditor&)> leave;
    };

    // Takes the editor as an argument because each case is run on a new one.
    const auto knob = [] (EqualizerEditor& e) { return e.knobCentre (0); };
    const juce::Point<float> background (500.0f, 200.0f);
    const std::vector<Case> cases{
        {"left over the background",
         [&] (EqualizerEditor& e) {
             e.host->move ({-20.0f, background.y});
         }},
        {"left from a knob at the edge",
         [&] (EqualizerEditor& e)
         {
             e.host->move (knob (e));
             ASSERT_GT (e.base.readoutFrequency, 1.0f) << "the knob's read-out";
             e.host->move ({-20.0f, knob (e).y});
         }},
        {"a knob drag released outside",
         [&] (EqualizerEditor& e)
         {
             e.host->press (knob (e));
             // A drag of 3 pixels first, so that the read-out comes from the drag itself before
             // the pointer leaves with the button held and lets go outside.
             e.host->dragTo (knob (e) + juce::Point<float> (3.0f, 0.0f));
             ASSERT_GT (e.base.readoutFrequency, 1.0f) << "the dragged knob's read-out";
             e.host->dragTo ({-40.0f, 100.0f});
             e.host->release ({-40.0f, 100.0f});
         }},
        {"the diagram hidden and shown again",
         [] (EqualizerEditor& e)
         {
             // The pointer does not move in this case. Hiding alone has to clear the read-out, and
             // showing again must not bring it back.
             e.diagram->setVisible (false);
             e.diagram->setVisible (true);
         }},
        {"the frame around the display hidden and shown again",
         [] (EqualizerEditor& e)
         {
             e.diagram->getAxesFrame().setVisible (false);
             e.diagram->getAxesFrame().setVisible (true);
         }},
        {"the display closed while the base stays",
         [] (EqualizerEditor& e)
         {
             // The window goes first because it was built around the diagram, the same order as in
             // the editor's destructor. The base stays, so its read-out can still be checked.
             e.host.reset();
             e.diagram.reset();
         }},
    };

    for (const auto& c : cases)
    {
        EqualizerEditor editor;
        editor.processor.setBand (0, standardBell, 20.0, 3.0);
        editor.curves().updateCurves();
        // Two steps: the mouse source ignores a move to where the last window left it.
        editor.host->move (background - juce::Point<float> (10.0f, 10.0f));
        editor.host->move (background);
        ASSERT_GT (editor.base.readoutFrequency, 1.0f) << c.what;

        c.leave (editor);

        // -1 and -10000 together mean that there is no read-out. Both must be reset, since a gain
        // left behind would show with the next frequency.
        EXPECT_EQ (editor.base.readoutFrequency, -1.0f) << c.what;
        EXPECT_EQ (editor.base.readoutGain, -10000.0f) << c.what;
    }
}

namespace
{
/** The curve display's own painting (grid, curves; no knobs) over a dark ground at a pixel scale. */
juce::Image curveStrokePicture (CurveDisplay& display, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) display.getWidth() * scale),
                       juce::roundToInt ((float) display.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff404040));
    g.addTransform (juce::AffineTransform::scale (scale));
    // Called directly rather than through a snapshot: paint draws the component alone, so the
    // knobs, being children, stay out of the picture.
    display.paint (g);
    return image;
}

// Counts exact differences without tolerance over the size of a, so both pictures should have the
// same size.
int curveStrokeDifferingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return differing;
}
} // namespace

TEST (EqualizerCurveDisplay, aBandChangeAResizeAndAPixelScaleReachTheCurvesOfADisplayThatPaintedBefore)
{
    struct Step
    {
        const char* what;
        int width;
        double gainDb;
        float scale;
    };

    // Each step changes one thing against the step before, so a failure names the change that did
    // not reach the painted curves.
    const Step steps[] = {{"first paint", diagramWidth, 6.0, 1.0f},
                          {"band change", diagramWidth, 12.0, 1.0f},
                          {"resize", 700, 12.0, 1.0f},
                          {"pixel scale", 700, 12.0, 2.0f},
                          {"band change at that scale", 700, -9.0, 2.0f}};

    // Painted at every step; the same pixels as a display that paints for the first time.
    EqualizerEditor shown;
    juce::Image previous;

    // No step uses a gain of 0, so the first step always sets the band.
    double shownGain = 0.0;

    for (const auto& step : steps)
    {
        // Only what the step changes: a band (the core's change message runs updateCurves) or the
        // size.
        if (step.gainDb != shownGain)
        {
            shown.processor.setBand (0, standardBell, 1000.0, step.gainDb, 1.0);
            shown.curves().updateCurves();
            shownGain = step.gainDb;
        }

        // When the width is the same as before, this changes nothing, and a new picture can come
        // only from the band update above.
        shown.diagram->setSize (step.width, diagramHeight);
        const auto picture = curveStrokePicture (shown.curves(), step.scale);

        EqualizerEditor fresh;
        fresh.processor.setBand (0, standardBell, 1000.0, step.gainDb, 1.0);
        fresh.diagram->setSize (step.width, diagramHeight);
        fresh.curves().updateCurves();
        // The fresh display has nothing kept from earlier paints, so any pixel left over from a
        // previous band, size or scale shows up as a difference.
        EXPECT_EQ (curveStrokeDifferingPixels (picture, curveStrokePicture (fresh.curves(), step.scale)), 0)
            << step.what;

        // Only the two band changes leave the size as it was, 1000 x 300 and then 1400 x 600.
        // There the picture must also differ from the last one, or two displays that both miss the
        // curve would pass as equal.
        if (previous.getBounds() == picture.getBounds())
        {
            EXPECT_GT (curveStrokeDifferingPixels (picture, previous), 0) << step.what;
        }

        previous = picture;
    }
}
