/*
 * Draws rotary knobs into off-screen images and checks them by counting pixels of a given colour
 * at computed places. RotaryFixture makes the indicator magenta and the marker cyan, so
 * isIndicator and isMarker can tell the value arc and the marker from the body. The tests pass a
 * position from 0 to 1, and onCircle turns the matching angle into the pixel to inspect; the
 * slider supplies its range, double-click value, enabled state and SliderExtension fields. The
 * origin's angle is also checked as a plain number, without drawing.
 */
#include "gui/looks/ColourHelpers.h"
#include "gui/looks/FlatLookAndFeel.h"
#include "gui/widgets/SliderExtension.h"

#include "gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace tovi::test;
using VantLib::FlatLookAndFeel;

namespace
{
constexpr auto rotaryPi = juce::MathConstants<float>::pi;
// Angles run clockwise from twelve o'clock. The travel of 1.6 pi goes from the lower left (216
// degrees) over the top to the lower right (504 - 360 = 144 degrees), so proportion 0.5 gives 2
// pi, straight up. The end stays above a full turn so that the tests can interpolate between the
// two values.
constexpr auto startAngle = 1.2f * rotaryPi;
constexpr auto endAngle = 2.8f * rotaryPi;

/** A slider class with the extension, as the parameter slider is. */
struct ExtendedSlider : juce::Slider, VantLib::SliderExtension
{
};

/** The skin with an indicator and a marker colour that nothing else uses. */
struct RotaryFixture : ::testing::Test
{
    RotaryFixture()
    {
        store.setColour ("FlatDesign__Slider_Indicator", 0xffff00ff);
        store.setColour ("FlatDesign__Slider_Marker", 0xff00ffff);
    }

    // The position goes straight to the look and the slider's own value is not set from it. A test
    // that expects the arc to end at a value therefore needs a range from 0 to 1, where value and
    // proportion agree.
    juce::Image draw (juce::Slider& slider, int size, float position)
    {
        return render (
            size, size,
            [&] (juce::Graphics& g)
            { look.drawRotarySlider (g, 0, 0, size, size, position, startAngle, endAngle, slider); });
    }

    // Declared before the look, so it is constructed first and destroyed last.
    SkinnedStore store;
    FlatLookAndFeel look;
};

// Compares the channels with one another, not with an exact colour, so an edge pixel partly
// blended with the body can still count while a grey does not. The sums are done in int, so adding
// 80 to a channel near 255 does not wrap.
const PixelTest isIndicator = [] (juce::Colour c)
{ return c.getAlpha() > 100 && c.getRed() > c.getGreen() + 80 && c.getBlue() > c.getGreen() + 80; };

const PixelTest isMarker = [] (juce::Colour c)
{ return c.getAlpha() > 100 && c.getGreen() > c.getRed() + 80 && c.getBlue() > c.getRed() + 80; };

juce::Point<float> onCircle (float centre, float radius, float angle)
{
    return juce::Point<float> (centre, centre).getPointOnCircumference (radius, angle);
}

/** Whether the value ring of an 80 px knob (r 37: the ring from radius 38.4 to 40) carries the
    indicator colour at a proportion of the knob's travel. */
bool ringIsLitAt (const juce::Image& image, float proportion)
{
    // At proportion 0.5 the point is (40, 0.8), rounded to (40, 1), and the square covers x 39 to
    // 41 and y 0 to 2. Looking at 3 by 3 pixels absorbs the rounding and the soft edges of a ring
    // 1.6 px wide.
    const auto p = onCircle (40.0f, 39.2f, startAngle + proportion * (endAngle - startAngle)).roundToInt();
    return countPixels (image, juce::Rectangle<int> (3, 3).withCentre (p), isIndicator) > 0;
}
} // namespace

// The 19 px row pins the integer division: 19 / 2 is 9, less 3 is 6, so nothing is drawn, whereas
// a half of 9.5 would give 6.5 and a knob. At 20 the radius is 7.
TEST_F (RotaryFixture, knobsOf18PixelsOrLessDrawNothingFrom20PixelsTheyDraw)
{
    // The radius is min (w / 2, h / 2) - 3 with integer halves; a radius of 6 or less draws nothing.
    const std::pair<int, bool> sizes[] = {{-20, false}, {0, false}, {13, false}, {18, false},
                                          {19, false},  {20, true}, {40, true}};
    juce::Slider slider;
    slider.setRange (0.0, 1.0);

    for (const auto& [size, drawn] : sizes)
    {
        // The image stays 40 by 40 whatever the knob's size, so sizes of 0 and -20 still have a
        // valid image in which a stray pixel would show.
        const auto image =
            render (40, 40,
                    [&] (juce::Graphics& g)
                    { look.drawRotarySlider (g, 0, 0, size, size, 0.5f, startAngle, endAngle, slider); });
        EXPECT_EQ (! isTransparent (image), drawn) << size;
    }
}

TEST_F (RotaryFixture, theValueArcRunsBetweenTheOriginAndTheValueInEitherOrder)
{
    struct Case
    {
        const char* what;
        bool extended;
        double origin;
        std::optional<double> doubleClickValue;
        double value;
        bool drawArc;
        double litFrom, litTo;
    };

    // Stands for "no origin": the arc is then expected to start at the double-click value. Zero
    // could not play this part, as it is a valid origin.
    constexpr auto none = std::numeric_limits<double>::lowest();
    const Case cases[] = {
        {"without extension: from the double-click value", false, none, 0.0, 0.6, true, 0.0, 0.6},
        {"without extension: from the double-click value", false, none, 0.7, 0.2, true, 0.2, 0.7},
        {"an origin below the value", true, 0.5, {}, 0.9, true, 0.5, 0.9},
        {"an origin above the value draws backwards", true, 0.8, {}, 0.2, true, 0.2, 0.8},
        {"an origin equal to the value draws an empty arc", true, 0.4, {}, 0.4, true, 0.0, 0.0},
        {"no origin: from the double-click value", true, none, 0.3, 0.7, true, 0.3, 0.7},
        {"the arc switched off", true, 0.1, {}, 0.9, false, 0.0, 0.0},
    };

    for (const auto& c : cases)
    {
        ExtendedSlider extended;
        juce::Slider plain;
        auto& slider = c.extended ? static_cast<juce::Slider&> (extended) : plain;
        slider.setRange (0.0, 1.0);
        // Set for the plain rows too, where it has no effect because the slider drawn then lacks
        // these fields.
        extended.originValue = c.origin;
        extended.drawValueArc = c.drawArc;

        if (c.doubleClickValue)
            slider.setDoubleClickReturnValue (true, *c.doubleClickValue);

        const auto image = draw (slider, 80, (float) c.value);

        // Probes 0.05, 0.15 and so on up to 0.95. For the arc from 0.2 to 0.7 the probes at 0.15,
        // 0.25, 0.65 and 0.75 are skipped as too close to an end, 0.35 to 0.55 must be lit, and
        // 0.05, 0.85 and 0.95 must be dark. Neighbouring probes lie about 20 px apart on the ring,
        // so their squares do not overlap.
        for (auto p = 0.05; p < 1.0; p += 0.1)
        {
            if (std::abs (p - c.litFrom) < 0.06 || std::abs (p - c.litTo) < 0.06)
                continue;

            EXPECT_EQ (ringIsLitAt (image, (float) p), p > c.litFrom && p < c.litTo) << c.what << " at " << p;
        }
    }
}

TEST_F (RotaryFixture, theMarkerPointsAtTheValueInsideTheFaceUnlessSwitchedOff)
{
    for (const auto drawMarker : {true, false})
    {
        for (const auto value : {0.0f, 0.25f, 0.5f, 1.0f})
        {
            ExtendedSlider slider;
            slider.setRange (0.0, 1.0);
            slider.drawValueMarker = drawMarker;
            slider.drawValueArc = false;
            const auto image = draw (slider, 80, value);
            SCOPED_TRACE (juce::String (value) + (drawMarker ? " with marker" : " without marker"));

            // The marker runs from radius r to r / 2 (r 37) but is cut to the face (radius 34.5).
            const auto angle = startAngle + value * (endAngle - startAngle);
            // Radius 25 lies between the marker's inner end at 18.5 and the edge of the face at
            // 34.5. At value 0.5 this is the pixel (40, 15).
            const auto middle = onCircle (40.0f, 25.0f, angle).roundToInt();
            EXPECT_EQ (countPixels (image, juce::Rectangle<int> (3, 3).withCentre (middle), isMarker) > 0,
                       drawMarker);

            const auto everywhere = countPixels (image, image.getBounds(), isMarker);
            int outsideFace = 0;

            // Adding 0.5 measures from the pixel's centre. The limit is 1 px beyond the face's
            // radius, which leaves room for an anti-aliased edge.
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 80; ++x)
                    if (isMarker (image.getPixelAt (x, y)) &&
                        juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f)
                                .getDistanceFrom ({40.0f, 40.0f}) > 35.5f)
                        ++outsideFace;

            EXPECT_EQ (outsideFace, 0);
            // The check above would also pass on an image without a marker; this one demands a
            // marker when it is switched on and rules it out anywhere when it is off.
            EXPECT_EQ (everywhere > 0, drawMarker);
        }
    }
}

TEST_F (RotaryFixture, theBodyIsShadedInTonesOfTheSkinsSliderColourAndChangesWithTheSkin)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    // Starts as transparent black, so for the first skin the EXPECT_NE below holds once the centre
    // is painted; for the later skins it needs a change of colour.
    juce::Colour previousCentre;

    for (const auto* skin : {"Standard", "Earth Yellow", "Light Blue"})
    {
        if (juce::String (skin) != "Standard")
            store.select (skin);

        const auto colour = store.colourOf (VantLib::SkinColourIds::FlatDesign__Slider);
        // Position 0 points to the lower left, which keeps a marker clear of the three probes in
        // column 40. Those at y 12 and 68 lie 28 px from the centre, still inside the face.
        const auto image = draw (slider, 80, 0.0f);
        SCOPED_TRACE (skin);

        // The face's gradient has the colour itself at its middle; above is lighter, below darker.
        EXPECT_TRUE (coloursNear (image.getPixelAt (40, 40), colour, 4));
        EXPECT_GT (image.getPixelAt (40, 12).getPerceivedBrightness(), colour.getPerceivedBrightness());
        EXPECT_LT (image.getPixelAt (40, 68).getPerceivedBrightness(), colour.getPerceivedBrightness());
        EXPECT_NE (image.getPixelAt (40, 40), previousCentre);
        previousCentre = image.getPixelAt (40, 40);
    }
}

TEST_F (RotaryFixture, aDisabledKnobIsDrawnAtHalfOpacity)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    const auto enabled = draw (slider, 80, 0.0f).getPixelAt (40, 40);
    slider.setEnabled (false);
    const auto disabled = draw (slider, 80, 0.0f).getPixelAt (40, 40);

    EXPECT_EQ (enabled.getAlpha(), 255);
    EXPECT_NEAR (disabled.getAlpha(), 128, 2);
    // Setting the alpha back to 255 compares the colour alone. Channels stored at half opacity
    // keep fewer distinct steps, so the colour read back may be slightly off.
    EXPECT_TRUE (coloursNear (disabled.withAlpha ((juce::uint8) 255), enabled, 3));
}

// The expected proportion is (origin - minimum) / (maximum - minimum): from 20 to 20000 an origin
// of 10010 gives 9990 / 19980 = 0.5. An explicit origin wins over the double-click value, which
// steps in when a row leaves the origin at its default: 2.5 on 0 to 10 gives 0.25.
TEST (FlatRotaryOrigin, isTheOriginsPlaceOnTheLinearRangeAndTheStartForAnEmptyRange)
{
    struct Case
    {
        double minimum, maximum, skewMidpoint;
        std::optional<double> origin;
        double doubleClickValue;
        float expectedProportion;
    };

    const Case cases[] = {
        {0.0, 10.0, 5.0, {}, 0.0, 0.0f},
        {0.0, 10.0, 5.0, 5.0, 0.0, 0.5f},
        {0.0, 10.0, 5.0, 10.0, 0.0, 1.0f},
        {0.0, 10.0, 5.0, {}, 2.5, 0.25f},
        {-24.0, 24.0, 0.0, 0.0, 0.0, 0.5f},
        {20.0, 20000.0, 1000.0, 20.0, 0.0, 0.0f},
        {20.0, 20000.0, 1000.0, 10010.0, 0.0, 0.5f}, // linear, whatever the skew
        {5.0, 5.0, 5.0, 5.0, 5.0, 0.0f},
        {5.0, 5.0, 5.0, {}, 5.0, 0.0f},
    };

    for (const auto& c : cases)
    {
        ExtendedSlider slider;
        slider.setRange (c.minimum, c.maximum);

        // The skew midpoint has to lie strictly inside the range, which a range from 5 to 5 cannot
        // offer.
        if (c.maximum > c.minimum)
            slider.setSkewFactorFromMidPoint (c.skewMidpoint);

        slider.setDoubleClickReturnValue (true, c.doubleClickValue);

        if (c.origin)
            slider.originValue = *c.origin;

        const auto angle = FlatLookAndFeel::getOriginAngle (slider, startAngle, endAngle);
        // On an empty range the plain division would be 0 / 0, which is NaN; the start angle is
        // expected instead.
        ASSERT_FALSE (std::isnan (angle));
        EXPECT_NEAR (angle, startAngle + c.expectedProportion * (endAngle - startAngle), 1.0e-4f)
            << c.minimum << " ... " << c.maximum;
    }
}

TEST_F (RotaryFixture, anEmptyRangeDrawsTheKnobWithoutAnArc)
{
    ExtendedSlider slider;
    slider.setRange (3.0, 3.0, 1.0);
    slider.originValue = 3.0;
    // Origin and position both fall on the start angle, so the arc has no length, while the body
    // must still be painted.
    const auto image = draw (slider, 80, 0.0f);

    EXPECT_FALSE (isTransparent (image));
    EXPECT_EQ (countPixels (image, image.getBounds(), isIndicator), 0);
}
