/*
 * Checks the lines of a diagram: which grid lines a range produces, with what labels and alphas,
 * at which pixels lines and markers land, and what is painted there. The tests build a diagram of
 * a fixed size with makeDiagram, set its axis ranges, add lines and read them back through
 * recordsOf, so a whole grid compares as one list. Size and ranges come before the grid lines,
 * because the line spacing depends on the pixels available and the time grid drops lines outside
 * the visible range. Markers share the list with the grid lines but are tied to a juce::Value held
 * by the test, so a drag can be checked at its source.
 */
#include "DiagramTestSupport.h"

#include "support/ChangeCounter.h"

#include <cmath>
#include <limits>

using namespace tovi::test;
using namespace tovi::test::diagrams;
using VantLib::DiagramDisplay;

namespace
{
/** What a test reads of a line. */
struct LineRecord
{
    double value;
    juce::String label;
    int alpha;

    // The value gets a small tolerance because grid values are products such as 18 * 0.05, while
    // label and alpha must match exactly.
    bool operator== (const LineRecord& other) const
    {
        return std::abs (value - other.value) < 1e-9 && label == other.label && alpha == other.alpha;
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it has to
// stay in the namespace of LineRecord.
void PrintTo (const LineRecord& r, std::ostream* os)
{
    *os << "{" << r.value << ", \"" << r.label << "\", " << r.alpha << "}";
}

// Keeps the order of the diagram's own list, so comparing two results also checks the order of the
// lines.
std::vector<LineRecord> recordsOf (const DiagramDisplay& diagram)
{
    std::vector<LineRecord> records;

    for (const auto* line : diagram.getCoordinateLines())
        records.push_back ({(double) line->value.getValue(), line->label, line->colour.getAlpha()});

    return records;
}

// The size has to be set before grid lines are added, since their step follows from the pixels
// available.
std::unique_ptr<TestDiagram> makeDiagram (int width, int height)
{
    auto diagram = std::make_unique<TestDiagram>();
    diagram->setSize (width, height);
    return diagram;
}

// Fully opaque, so the alphas to expect are 128 for half and 64 for a quarter.
const juce::Colour gridColour (0xff3050a0);
const double displayNotANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST (DiagramDisplay, axisValuesAreWrittenWithFewerDecimalsAsTheyGrowAndWithoutTrailingZeros)
{
    // The cases show three decimals below 1 (0.123), two from 1 (1.23) and one from 10 (12.3),
    // after which trailing zeros go. That is why 0.0004 ends as "0", and a tiny negative value
    // must not become "-0".
    const std::vector<std::pair<double, const char*>> cases{
        {1e-17, "0"},      {-1e-17, "0"},    {0.0, "0"},       {0.1, "0.1"},
        {0.5, "0.5"},      {2.0, "2"},       {2.5, "2.5"},     {10.0, "10"},
        {100.0, "100"},    {-12.0, "-12"},   {-0.25, "-0.25"}, {0.123456, "0.123"},
        {1.23456, "1.23"}, {12.345, "12.3"}, {0.0004, "0"},    {60.0, "60"}};

    for (const auto& [value, text] : cases)
        EXPECT_EQ (DiagramDisplay::formatAxisValue (value), juce::String (text)) << value;
}

TEST (DiagramDisplay, levelLinesFollowTheStepTheHeightAllowsAndNeverLieOnTheStart)
{
    struct Case
    {
        int height;
        double start, end;
        std::vector<double> values;
    };

    // -60..0 with a spacing of 40: the 12-unit spacing is H / 5, the 6-unit H / 10 and the
    // 3-unit H / 20 pixels; a step is taken when the larger one's spacing exceeds 40, 40 and 60.
    const auto from = [] (double first, double step, double last)
    {
        std::vector<double> values;

        for (double v = first; v <= last + 1e-9; v += step)
            values.push_back (v);

        return values;
    };

    // The heights come in pairs around each limit. At 200 pixels the 12-unit spacing is exactly 40
    // and is kept; at 201 it is 40.2 and the 6-unit step takes over. The same happens between 400
    // and 401 and between 1200 and 1201. For 0 to 24 on 100 pixels, 12 units span 50 pixels, so
    // the step is 6. Both ends of a range such as -60 to 0 stay free, while an end of 1 lets the
    // zero line in.
    const std::vector<Case> cases{
        {200, -60.0, 0.0, {-48, -36, -24, -12}},
        {201, -60.0, 0.0, from (-54, 6, -6)},
        {400, -60.0, 0.0, from (-54, 6, -6)},
        {401, -60.0, 0.0, from (-57, 3, -3)},
        {1200, -60.0, 0.0, from (-57, 3, -3)},
        {1201, -60.0, 0.0, from (-59, 1, -1)},
        {100, 0.0, 24.0, {6, 12, 18}},
        {200, -60.0, 1.0, {-48, -36, -24, -12, 0}},
        // A start between whole numbers: the first value is rounded up, -0.5 up to the zero line.
        {200, -61.5, 0.0, {-60, -48, -36, -24, -12, 0}},
        {200, 0.0, 0.0, {}},
        {200, 0.0, -60.0, {}},
        {200, displayNotANumber, 0.0, {}},
        {200, -60.0, displayNotANumber, {}},
        {200, -1.0e300, 0.0, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " pixels, " + juce::String (c.start) + " to " +
                      juce::String (c.end));
        auto diagram = makeDiagram (100, c.height);
        diagram->addCoordinateLinesInRange (gridColour, c.start, c.end);

        std::vector<LineRecord> expected;

        // Labels are whole numbers, and only the line at zero gets the stronger alpha.
        for (const auto v : c.values)
            expected.push_back ({v, juce::String ((int) v), v == 0.0 ? 128 : 64});

        EXPECT_EQ (recordsOf (*diagram), expected);

        for (const auto* line : diagram->getCoordinateLines())
        {
            EXPECT_TRUE (line->horizontal && line->showLabel && line->labelAtStartSide &&
                         line->labelAtEndSide);
            EXPECT_FALSE (line->normalised);
            EXPECT_EQ (line->id, -1);
            // Only the alpha may differ from the colour passed in, so restoring it has to give
            // that colour back.
            EXPECT_EQ (line->colour.withAlpha ((juce::uint8) 0xff), gridColour);
        }
    }
}

TEST (DiagramDisplay, aRangeLongerThanTheAxisHasPixelsGetsNoMoreLinesThanPixels)
{
    struct Case
    {
        bool timeGrid;
        double start, end;
    };

    // Each of these built a line per step (a billion and more) before.
    const std::vector<Case> cases{
        {false, -1.0e9, 0.0}, {false, 0.0, 1.0e9},   {false, -1.0e9, 1.0e300}, {false, -1000.5, 1.0e15},
        {true, 0.0, 1.0e9},   {true, -1.0e9, 1.0e9}, {true, 0.0, 1.0e300},     {true, -5.0e8, 2.0},
        {false, -120.0, 0.0}, {true, 0.0, 4.0},
    };

    // The pixel count serves as width and height alike, because the time grid spreads over the x
    // axis and the level lines over the y axis. One pixel and none are included, since a limit
    // taken from the size alone would leave nothing there.
    for (const int pixels : {250, 1, 0})
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (pixels) + " pixels, " + (c.timeGrid ? "time " : "level ") +
                          juce::String (c.start) + " to " + juce::String (c.end));
            auto diagram = makeDiagram (pixels, pixels);
            diagram->setXAxisRange (c.start, c.end, c.start, c.end);

            if (c.timeGrid)
                diagram->addTimeGridLines (gridColour, c.start, c.end);
            else
                diagram->addCoordinateLinesInRange (gridColour, c.start, c.end);

            const auto records = recordsOf (*diagram);
            const auto ends = c.timeGrid ? 2 : 0;
            // Sizes below 32 pixels still allow 32 lines. The time grid may add its two end lines
            // on top, and those must be there in every case, while the level scale has to keep at
            // least one line.
            EXPECT_LE ((int) records.size(), std::max (pixels, 32) + ends);
            EXPECT_GE ((int) records.size(), c.timeGrid ? ends : 1);

            // In order, on whole numbers for the level scale, each within the range.
            for (size_t i = (size_t) (c.timeGrid ? 1 : 0);
                 i + 1 + (size_t) (c.timeGrid ? 1 : 0) < records.size(); ++i)
            {
                // For the time grid the first and last record are the end lines, which need not
                // fit the order, so the loop starts at 1 and stops before the last. With five
                // records it compares 1 with 2 and 2 with 3. The bound adds to i instead of
                // subtracting from size(), which would wrap around for a short list.
                EXPECT_LT (records[i].value, records[i + 1].value) << i;
                EXPECT_GE (records[i].value, c.start) << i;

                if (! c.timeGrid)
                {
                    EXPECT_EQ (records[i].value, std::round (records[i].value)) << i;
                }
            }
        }
}

TEST (DiagramDisplay, theZeroLevelLineGetsHalfTheAlphaAndTheOthersAQuarterRounded)
{
    // Halves round up: 0x66 is 102, so zero gets 51 and the others 25.5, which becomes 26. An
    // alpha of 2 gives 1 and 0.5, so a faint grid line still ends at 1 and does not vanish.
    for (const auto& [alpha, zero, other] :
         {std::tuple{0xff, 128, 64}, std::tuple{0x66, 51, 26}, std::tuple{0x02, 1, 1}})
    {
        auto diagram = makeDiagram (100, 200);
        diagram->addCoordinateLinesInRange (gridColour.withAlpha ((juce::uint8) alpha), -24.0, 12.0);

        for (const auto* line : diagram->getCoordinateLines())
            EXPECT_EQ (line->colour.getAlpha(), (double) line->value.getValue() == 0.0 ? zero : other)
                << alpha << " at " << line->value.getValue().toString();
    }
}

TEST (DiagramDisplay, timeGridTakesTheFinestTableStepWithMoreThanThirtyPixelsAndMarksMajorSteps)
{
    struct Case
    {
        int width;
        double end, step, major;
    };

    // From 0 to end over the whole visible axis: a step's spacing is width * step / end pixels.
    const std::vector<Case> cases{
        {600, 1.0, 0.1, 0.5},     {1000, 1.0, 0.05, 0.25},      {1000, 10.0, 0.5, 2.5},
        {300, 0.01, 0.002, 0.01}, {100, 0.001, 0.0005, 0.0025}, {1000, 600.0, 20.0, 60.0},
        {300, 600.0, 60.0, 60.0}, {0, 120.0, 60.0, 60.0},       {600, 3.0, 0.2, 1.0}};

    // For 600 pixels and 1 s, a step of 0.05 would span exactly 30 pixels, which is not more than
    // 30, so 0.1 is taken. At 1000 pixels 0.05 spans 50 and wins. Where even 60 s spans no more
    // than 30 pixels, as with 300 pixels for 600 s or a width of 0, the step stays at 60.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " pixels for " + juce::String (c.end) + " s");
        auto diagram = makeDiagram (c.width, 50);
        diagram->setXAxisRange (0.0, c.end, 0.0, c.end);
        diagram->addTimeGridLines (gridColour, 0.0, c.end);

        const auto records = recordsOf (*diagram);
        // A range of 1 s at 0.1 gives ten steps and eleven lines. A grid line that falls on an end
        // must not appear beside the end line, or the count would be too high. The quotient is
        // rounded because it may come out just below the whole number.
        const auto count = (int) std::lround (c.end / c.step) + 1;
        ASSERT_EQ ((int) records.size(), count);

        for (int i = 0; i < count; ++i)
        {
            const double v = i == count - 1 ? c.end : i * c.step;
            const double inMajors = v / c.major;
            const bool endLine = i == 0 || i == count - 1;
            // Both ends count as major whatever their value. Other lines do when they are a whole
            // multiple of the major step: with majors of 0.25, the line at 0.5 is 2 majors and the
            // one at 0.3 is 1.2.
            const bool major = endLine || std::abs (inMajors - std::round (inMajors)) < 1e-9;

            EXPECT_NEAR (records[(size_t) i].value, v, 1e-12) << i;
            EXPECT_EQ (records[(size_t) i].alpha, major ? 0x80 : 0x40) << v;
        }
    }
}

TEST (DiagramDisplay, timeGridLabelsTheEndsButNoInteriorLineWithinOneStepOfThem)
{
    // 600 pixels for 0.94 s: step 0.05 (32 pixels), majors every 0.25.
    auto diagram = makeDiagram (600, 50);
    // The step follows the requested range, not the visible axis: over the visible 0 to 1, a step
    // of 0.05 would span only 30 pixels and be refused.
    diagram->addTimeGridLines (gridColour, 0.03, 0.97);

    // Lines in the visible range (0 to 1) beyond the ends are drawn too.
    std::vector<LineRecord> expected{{0.03, "0.03", 0x80}, {0.0, "", 0x80}, {0.05, "", 0x40}};
    const juce::StringArray labels{"0.1",  "0.15", "0.2",  "0.25", "0.3",  "0.35", "0.4",  "0.45", "0.5",
                                   "0.55", "0.6",  "0.65", "0.7",  "0.75", "0.8",  "0.85", "0.9"};

    // Lines from 0.1 to 0.9 lie more than one step from both ends and keep their labels; every
    // fifth is a multiple of 0.25 and so a major one. The lines at 0.05 and 0.95 are only 0.02
    // from an end, so they are drawn without text.
    for (int j = 2; j <= 18; ++j)
        expected.push_back ({j * 0.05, labels[j - 2], j % 5 == 0 ? 0x80 : 0x40});

    expected.push_back ({0.95, "", 0x40});
    expected.push_back ({1.0, "", 0x80});
    // The end line comes last although 1.0 lies beyond it: the list holds the start line, then the
    // grid lines, then the end line, and is not sorted by value.
    expected.push_back ({0.97, "0.97", 0x80});

    EXPECT_EQ (recordsOf (*diagram), expected);

    for (const auto* line : diagram->getCoordinateLines())
    {
        // Vertical lines in axis units, with their text on the end side only. showLabel stays true
        // for the lines whose label is empty.
        EXPECT_FALSE (line->horizontal || line->normalised || line->labelAtStartSide);
        EXPECT_TRUE (line->showLabel && line->labelAtEndSide);
    }
}

TEST (DiagramDisplay, timeGridLeavesOutLinesBeyondTheVisibleRangeButKeepsBothEnds)
{
    // 390 pixels for 3 s: step 0.25.
    auto diagram = makeDiagram (390, 50);
    // The visible range is given backwards, so the filter has to use its smaller and larger end
    // and not assume that the start is the lower one.
    diagram->setXAxisRange (0.75, 0.25, -1.0, 2.0); // either direction
    diagram->addTimeGridLines (gridColour, -1.0, 2.0);

    std::vector<double> values;

    for (const auto& record : recordsOf (*diagram))
        values.push_back (record.value);

    // Lines exactly on the visible limits, 0.25 and 0.75, stay in. The requested ends -1 and 2 are
    // kept although neither is visible.
    const std::vector<double> expected{-1.0, 0.25, 0.5, 0.75, 2.0};
    ASSERT_EQ (values.size(), expected.size());

    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (values[i], expected[i], 1e-12);
}

TEST (DiagramDisplay, gridLinesSortStablyBeforeMarkersAndAMarkerIdReplacesItsLines)
{
    auto diagram = makeDiagram (200, 100);
    juce::Value begin (0.1), end (0.75), again (0.5);

    // Grid lines and markers are added alternately, so the expected order can only come from
    // sorting. Within each group the order of adding holds.
    diagram->addCoordinateLine (false, "a", true, gridColour, false, 0.1, true, false);
    diagram->addMarkerLine (1, begin, "begin", juce::Colours::red, -1);
    diagram->addCoordinateLine (true, "b", true, gridColour, true, 0.2, true, false);
    diagram->addMarkerLine (2, end, "end", juce::Colours::blue, 1);
    diagram->addCoordinateLine (false, "c", true, gridColour, false, 0.3, true, false);
    // Adding id 1 a second time removes "begin" and places the new line last, so "end" moves ahead
    // of it.
    diagram->addMarkerLine (1, again, "again", juce::Colours::green, 0);

    juce::StringArray labels;

    for (const auto* line : diagram->getCoordinateLines())
        labels.add (line->label);

    EXPECT_EQ (labels, juce::StringArray ({"a", "b", "c", "end", "again"}));

    const auto& marker = *diagram->getCoordinateLines().getLast();
    EXPECT_EQ (marker.id, 1);
    EXPECT_EQ (marker.markerDirection, 0);
    EXPECT_FALSE (marker.horizontal);
    EXPECT_TRUE (marker.normalised && marker.showLabel && marker.labelAtStartSide);
    EXPECT_FALSE (marker.labelAtEndSide);

    // The marker's value is the source itself.
    again = 0.6;
    EXPECT_DOUBLE_EQ ((double) marker.value.getValue(), 0.6);
    // Pixel 50 of 200 on an axis from 0 to 1 is 0.25. The write has to reach the second source,
    // while the first keeps its 0.1.
    diagram->setMarkerPosition (1, 50);
    EXPECT_DOUBLE_EQ ((double) again.getValue(), 0.25);
    EXPECT_DOUBLE_EQ ((double) begin.getValue(), 0.1) << "the replaced line no longer writes its source";

    // Removes the remaining marker with id 1, which leaves the three grid lines and "end".
    diagram->removeCoordinateLines (1);
    EXPECT_EQ (diagram->getCoordinateLines().size(), 4);
}

TEST (DiagramDisplay, linePixelsAreTruncatedTowardsZeroOnEitherAxisDirection)
{
    struct Case
    {
        const char* what;
        bool horizontal, normalised;
        double visibleStart, visibleEnd, rangeStart, rangeEnd, value;
        int pixel;
    };

    // 200 x 100 pixels.
    const std::vector<Case> cases{
        {"a third of the width", false, false, 0.0, 3.0, 0.0, 3.0, 1.0, 66},
        {"left of the start", false, false, 0.0, 3.0, 0.0, 3.0, -0.1, -6},
        {"a reversed y axis", true, false, 10.0, -10.0, -10.0, 10.0, 5.0, 25},
        {"a normalised value in a zoomed axis", false, true, 2.5, 5.0, 0.0, 10.0, 0.375, 100},
        {"a normalised y value", true, true, 0.0, 50.0, 0.0, 100.0, 0.25, 50},
    };

    // A third of 200 is 66.7 and gives 66, while -6.7 gives -6, where rounding down would give -7.
    // On the reversed axis, 5 is a quarter of the way from 10 to -10, hence 25. A normalised value
    // is a fraction of the full range and not of the visible part: 0.375 of 0 to 10 is 3.75,
    // halfway between 2.5 and 5, so pixel 100.
    for (const auto& c : cases)
    {
        auto diagram = makeDiagram (200, 100);

        if (c.horizontal)
            diagram->setYAxisRange (c.visibleStart, c.visibleEnd, c.rangeStart, c.rangeEnd);
        else
            diagram->setXAxisRange (c.visibleStart, c.visibleEnd, c.rangeStart, c.rangeEnd);

        diagram->addCoordinateLine (c.horizontal, {}, true, gridColour, true, c.value, true, c.normalised);
        EXPECT_EQ (diagram->getLinePixel (*diagram->getCoordinateLines()[0]), std::optional<int> (c.pixel))
            << c.what;
    }
}

TEST (DiagramDisplay, markerDragsAreKeptWithinTheVisibleRange)
{
    // Visible 0.25 to 0.75 of the full range: pixel p of 200 is the fraction 0.25 + 0.5 p / 200.
    auto diagram = makeDiagram (200, 100);
    diagram->setXAxisRange (2.5, 7.5, 0.0, 10.0);
    juce::Value source (0.3);
    // The marker is normalised, so its source holds a fraction of the full range 0 to 10 and not
    // an axis value.
    diagram->addMarkerLine (0, source, {}, juce::Colours::red, 0);

    struct Step
    {
        int pixel;
        double value;
        int pixelAfter;
    };

    // Pixel 50 gives 0.25 + 0.125 = 0.375. Pixels outside the diagram stop at the visible ends:
    // -30 writes 0.25 and 300 writes 0.75, and the marker then reads back as pixel 0 or 200.
    for (const auto& step : {Step{100, 0.5, 100}, Step{50, 0.375, 50}, Step{0, 0.25, 0}, Step{-30, 0.25, 0},
                             Step{200, 0.75, 200}, Step{300, 0.75, 200}})
    {
        diagram->setMarkerPosition (0, step.pixel);
        EXPECT_DOUBLE_EQ ((double) source.getValue(), step.value) << step.pixel;
        EXPECT_EQ (diagram->getMarkerPixel (0), step.pixelAfter) << step.pixel;
    }

    // An unknown id also answers 0, so the result alone does not tell a missing marker from one at
    // the left edge.
    EXPECT_EQ (diagram->getMarkerPixel (7), 0) << "no such marker";
}

TEST (DiagramDisplay, theNearestMarkerOfTheOrientationWinsAndTheFirstOfEquallyNearOnes)
{
    auto diagram = makeDiagram (200, 100);
    // Named after their pixels on a width of 200: 0.3 is 60, 0.2 is 40 and 0.8 is 160.
    juce::Value at60 (0.3), at40 (0.2), at160 (0.8);
    diagram->addMarkerLine (5, at60, {}, juce::Colours::red, 0);
    diagram->addMarkerLine (3, at40, {}, juce::Colours::red, 0);
    diagram->addMarkerLine (9, at160, {}, juce::Colours::red, 0);
    diagram->addCoordinateLine (false, {}, true, gridColour, true, 0.5, true, false); // a grid line at 100

    // Pixel 50 is 10 away from both 40 and 60, and id 5 wins because it was added first, not
    // because of its number. Pixel 110 is 50 away from both 60 and 160, so 5 wins again, and 111
    // tips to 9. Pixel 100 hits the grid line exactly and still finds a marker.
    for (const auto& [pixel, expected] :
         {std::pair{50, 5}, std::pair{49, 3}, std::pair{51, 5}, std::pair{-500, 3}, std::pair{100, 5},
          std::pair{111, 9}, std::pair{110, 5}, std::pair{500, 9}})
        EXPECT_EQ (diagram->findNearestMarker (false, pixel), expected) << pixel;

    EXPECT_EQ (diagram->findNearestMarker (true, 50), -1) << "no horizontal markers";
    EXPECT_EQ (makeDiagram (200, 100)->findNearestMarker (false, 50), -1);
}

TEST (DiagramDisplay, paintsBackgroundLinesContentAndOutlineInTheirSkinColours)
{
    SkinnedStore store;
    auto diagram = makeDiagram (120, 80);
    diagram->addCoordinateLine (false, {}, true, juce::Colours::red, true, 0.5, true, false);  // x = 60
    diagram->addCoordinateLine (true, {}, true, juce::Colours::blue, true, 0.25, true, false); // y = 20
    diagram->addCoordinateLine (true, {}, true, juce::Colours::transparentBlack, true, 0.75, true, false);

    const auto image = takeSnapshot (*diagram, "lines");
    const auto background = store.colourOf ("Diagram_Background");
    const auto outline = store.colourOf ("Diagram_Outline");

    // Each probe lies on one thing at a time: (60, 50) is on the vertical line but clear of the
    // horizontal ones, and (30, 50) is on none.
    EXPECT_TRUE (coloursNear (image.getPixelAt (30, 50), background, 0));
    EXPECT_TRUE (coloursNear (image.getPixelAt (60, 50), juce::Colours::red, 0));
    EXPECT_TRUE (coloursNear (image.getPixelAt (30, 20), juce::Colours::blue, 0));
    EXPECT_TRUE (coloursNear (image.getPixelAt (30, 60), background, 0)) << "a transparent line is not drawn";
    EXPECT_TRUE (coloursNear (image.getPixelAt (2, 2), store.colourOf ("Diagram_Lines"), 0))
        << "the content is drawn in the lines' colour";

    // The middle of each side, moved off the lines at x = 60 and y = 20, so that only the outline
    // can colour these pixels.
    for (const auto edge : {juce::Point<int> (0, 40), juce::Point<int> (119, 40), juce::Point<int> (50, 0),
                            juce::Point<int> (50, 79)})
        EXPECT_TRUE (coloursNear (image.getPixelAt (edge.x, edge.y), outline, 0)) << edge.toString();

    diagram->drawOutline = false;
    diagram->fillBackground = false;
    const auto bare = takeSnapshot (*diagram, "bare");
    // The area spans x 5 to 54 and y 30 to 54, which misses both visible lines and the content in
    // the corner, so any colour in it would be background.
    EXPECT_TRUE (isTransparent (bare.getClippedImage ({5, 30, 50, 25})));
    EXPECT_EQ (bare.getPixelAt (119, 40).getAlpha(), 0);
}

TEST (DiagramDisplay, linesAtPixelZeroOrAtTheMinimumPixelAreLeftOut)
{
    struct Case
    {
        bool drawAtZero;
        int minimumPixel;
        double value; // of both lines, on 0..1 over 100 pixels
        bool drawn;
    };

    // A line is drawn only if its pixel is greater than the minimum: with 10, the value 0.1 at
    // pixel 10 is left out and 0.11 at pixel 11 is drawn. A minimum of -1 lets pixel 0 through, so
    // there drawLinesAtZeroPixel alone decides.
    for (const auto& c : std::vector<Case>{{true, -1, 0.0, true},
                                           {false, -1, 0.0, false},
                                           {false, -1, 0.01, true},
                                           {true, 10, 0.1, false},
                                           {true, 10, 0.11, true}})
    {
        auto diagram = makeDiagram (100, 100);
        // The outline runs along the edges and would hide whether a line was drawn at pixel 0.
        diagram->drawOutline = false;
        diagram->drawLinesAtZeroPixel = c.drawAtZero;
        diagram->minimumXPixel = c.minimumPixel;
        diagram->minimumYPixel = c.minimumPixel;
        diagram->addCoordinateLine (false, {}, true, juce::Colours::red, true, c.value, true, false);
        diagram->addCoordinateLine (true, {}, true, juce::Colours::blue, true, c.value, true, false);

        const auto pixel = (int) std::lround (c.value * 100.0);
        const auto image = render (100, 100, [&] (juce::Graphics& g) { diagram->paint (g); });

        // The probes at 50 keep the two lines apart, since they cross only at (pixel, pixel).
        EXPECT_EQ (image.getPixelAt (pixel, 50) == juce::Colours::red, c.drawn)
            << c.value << " " << c.drawAtZero;
        EXPECT_EQ (image.getPixelAt (50, pixel) == juce::Colours::blue, c.drawn)
            << c.value << " " << c.drawAtZero;
    }
}

TEST (DiagramDisplay, equalAxisEndsOrValuesThatAreNotNumbersLeaveLinesAndMarkersOut)
{
    auto diagram = makeDiagram (200, 100);
    juce::Value marker (0.5), broken (displayNotANumber);
    diagram->addMarkerLine (0, marker, "m", juce::Colours::red, 0);
    diagram->addMarkerLine (1, broken, "b", juce::Colours::red, 0);
    diagram->addCoordinateLine (true, "h", true, gridColour, true, 0.5, true, false);
    diagram->addTimeGridLines (gridColour, 0.0, displayNotANumber);

    // Markers sort behind grid lines, so the last line is marker 1 with the NaN value, although
    // "h" was added after it.
    EXPECT_EQ (diagram->getLinePixel (*diagram->getCoordinateLines().getLast()), std::nullopt);
    EXPECT_EQ (diagram->findNearestMarker (false, 1000), 0)
        << "the marker without a pixel is not a candidate";

    // Equal visible ends leave no length to divide by, so no line may claim a pixel, and a drag
    // has to leave the source as it was.
    diagram->setXAxisRange (0.5, 0.5, 0.0, 1.0);
    diagram->setYAxisRange (3.0, 3.0, 3.0, 3.0);

    for (const auto* line : diagram->getCoordinateLines())
        EXPECT_EQ (diagram->getLinePixel (*line), std::nullopt) << line->label;

    EXPECT_EQ (diagram->findNearestMarker (false, 0), -1);
    diagram->setMarkerPosition (0, 20);
    EXPECT_DOUBLE_EQ ((double) marker.getValue(), 0.5);

    // A zero-width diagram maps no pixel back to a value either.
    diagram->setXAxisRange (0.0, 1.0, 0.0, 1.0);
    diagram->setSize (0, 100);
    diagram->setMarkerPosition (0, 0);
    EXPECT_DOUBLE_EQ ((double) marker.getValue(), 0.5);

    // The y axis still has equal ends, so painting has to pass over "h", which has no pixel, and
    // still draw the rest.
    const auto image = render (200, 100, [&] (juce::Graphics& g) { diagram->paint (g); });
    EXPECT_FALSE (isTransparent (image));
}

TEST (DiagramDisplay, theBubbleTextIsTheOwnersOrElseThePlainValue)
{
    auto diagram = makeDiagram (200, 100);
    EXPECT_EQ (diagram->getBubbleText (1.25).getText(), "1.25");

    // Once set, the function receives the value and supplies the whole text, unit included: 1.25
    // becomes 1250 ms.
    diagram->bubbleTextFunction = [] (double v)
    {
        juce::AttributedString text;
        text.append (juce::String (juce::roundToInt (v * 1000.0)) + " ms");
        return text;
    };
    EXPECT_EQ (diagram->getBubbleText (1.25).getText(), "1250 ms");
}

TEST (DiagramDisplay, addingLinesAndSettingRangesTellsTheListeners)
{
    auto diagram = makeDiagram (200, 100);
    ChangeCounter changes (diagram->linesChanged);
    juce::Value source (0.5);

    const std::vector<std::function<void()>> actions{
        [&] { diagram->addCoordinateLine (true, {}, true, gridColour, true, 0.5, true, false); },
        [&] { diagram->addMarkerLine (2, source, {}, gridColour, 0); },
        [&] { diagram->setXAxisRange (0.0, 2.0, 0.0, 2.0); },
        [&] { diagram->setYAxisRange (1.0, 0.0, 0.0, 1.0); },
    };

    for (size_t i = 0; i < actions.size(); ++i)
    {
        actions[i]();
        // dispatch() returns the running total, so i + 1 means that each action so far sent
        // exactly one notification, neither none nor two.
        EXPECT_EQ (changes.dispatch(), (int) i + 1);
    }

    // The y range was given from 1 to 0. The direction follows from the order of the visible ends,
    // while the full range was passed as 0 to 1.
    EXPECT_TRUE (diagram->getYAxis().reversed);
    EXPECT_FALSE (diagram->getXAxis().reversed);
}
