/*
 * Maps values on two linear axes to pixels, and builds and draws the coordinate lines of a
 * diagram. Range setters store the visible and full range and refresh the derived fractions, from
 * which getLinePosition and getLinePixel place a line at each paint, so lines hold values and not
 * pixels. Grid batches append their lines and finish with one linesAdded, which sorts, broadcasts
 * and repaints. Markers share their value with an outside source, so setMarkerPosition writes
 * through to it and a change of the source repaints the diagram.
 */
#include "gui/diagrams/DiagramDisplay.h"

#include "gui/looks/LookHelpers.h"
#include "skins/SkinColourIds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VantLib
{
namespace
{
namespace Ids = SkinColourIds;

// Used as an absolute tolerance: it catches zero and rounding residue around it, not values that
// are merely close.
constexpr double diagramAxisEpsilon = 2.220446049250313e-16;

/** Positions beyond this are off any screen; keeping them out also keeps the pixel arithmetic of
    the labels and handles from overflowing. */
constexpr double farthestDiagramPosition = 1 << 30;

// Distances in seconds: step lies between neighbouring lines, major between the stronger ones.
struct DiagramTimeGridStep
{
    double step, major;
};

// The order from coarse to fine matters: addTimeGridLines overwrites its choice with each entry
// that fits, so the last fitting one must be the finest.
constexpr std::array<DiagramTimeGridStep, 21> diagramTimeGridSteps{
    {{60, 60},      {30, 60},       {20, 60},        {10, 30},     {5, 30},        {2.5, 10},
     {2, 10},       {1, 5},         {0.5, 2.5},      {0.25, 1},    {0.2, 1},       {0.1, 0.5},
     {0.05, 0.25},  {0.025, 0.1},   {0.02, 0.1},     {0.01, 0.05}, {0.005, 0.025}, {0.0025, 0.01},
     {0.002, 0.01}, {0.001, 0.005}, {0.0005, 0.0025}}};

constexpr double minimumDiagramTimeGridSpacing = 30.0;

/** A batch of grid lines has at most one line per pixel of its axis; a diagram without a size
    yet gets a few, which its first layout replaces. */
constexpr int fewestDiagramLinesAllowed = 32;

double diagramLineLimit (int pixels) noexcept
{
    return (double) std::max (pixels, fewestDiagramLinesAllowed);
}

bool fitsOnDiagram (double value) noexcept
{
    return std::isfinite (value) && std::abs (value) < farthestDiagramPosition;
}
} // namespace

//==============================================================================
DiagramDisplay::CoordinateLine::CoordinateLine (DiagramDisplay& ownerToUse)
    : owner (&ownerToUse)
{
    // The registration stays in force when addMarkerLine later makes the value refer to another
    // source, so changes made outside the diagram arrive here too.
    value.addListener (this);
}

DiagramDisplay::CoordinateLine::~CoordinateLine()
{
    value.removeListener (this);
}

void DiagramDisplay::CoordinateLine::valueChanged (juce::Value&)
{
    // Only a repaint is needed, since pixels are computed from the value while painting.
    // linesChanged is not sent for a moved line.
    owner->repaint();
}

//==============================================================================
DiagramDisplay::DiagramDisplay()
    : backgroundColour (Ids::Diagram_Background, juce::Colours::white)
    , contentColour (Ids::Diagram_Content, juce::Colours::black)
    , linesColour (Ids::Diagram_Lines, juce::Colours::black)
    , negativeLinesColour (Ids::Diagram_NegativeLines, juce::Colours::red)
    , thresholdColour (Ids::Diagram_Treshold, juce::Colours::red)
    , outlineColour (Ids::Diagram_Outline, juce::Colours::black)
    , labelsColour (std::make_unique<SkinColourReference> (Ids::Diagram_Labels, juce::Colours::black))
    , markerColour (Ids::Diagram_Marker, juce::Colours::red)
{
    // The lengths are functions so that they follow the current size without a resize handler.
    // They capture this, which holds because the class can't be copied.
    xAxis.pixelLength = [this] { return getWidth(); };
    yAxis.pixelLength = [this] { return getHeight(); };
    updateDerivedAxisValues();
    // JUCE doesn't paint what lies behind an opaque component, so with fillBackground off, the
    // subclass has to cover the area itself.
    setOpaque (true);
}

DiagramDisplay::~DiagramDisplay() = default;

void DiagramDisplay::setLabelsColourId (const juce::Identifier& colourId)
{
    labelsColour = std::make_unique<SkinColourReference> (colourId, juce::Colours::black);

    // The axes frame around the display draws the labels.
    if (auto* parent = getParentComponent())
        parent->repaint();
}

//==============================================================================
void DiagramDisplay::paint (juce::Graphics& g)
{
    paintBackground (g);

    g.setColour (linesColour.getColour());
    paintLines (g);

    // paintLines leaves the colour of the last line it handled, so it is set again to give
    // paintContent a fixed starting colour.
    g.setColour (linesColour.getColour());
    paintContent (g);

    if (drawOutline)
    {
        g.setColour (outlineColour.getColour());
        g.drawRect (getLocalBounds(), 1);
    }
}

void DiagramDisplay::paintLines (juce::Graphics& g)
{
    for (const auto* line : coordinateLines)
    {
        if (line->colour.getAlpha() == 0)
            continue;

        g.setColour (line->colour);
        const auto pixel = getLinePixel (*line);

        // Truncation towards zero puts positions from just above -1 to just below 1 on pixel 0, so
        // switching off drawLinesAtZeroPixel hides all of these.
        if (! pixel.has_value() || (*pixel == 0 && ! drawLinesAtZeroPixel))
            continue;

        if (line->horizontal)
        {
            // With the default minimum of -1, pixel 0 passes and negative pixels are dropped.
            if (minimumYPixel < *pixel && getWidth() > 0)
                g.fillRect (0, *pixel, getWidth(), 1);
        }
        else if (minimumXPixel < *pixel && getHeight() > 0)
        {
            g.fillRect (*pixel, 0, 1, getHeight());
        }
    }
}

void DiagramDisplay::paintBackground (juce::Graphics& g)
{
    if (fillBackground && backgroundColour.getColour().getAlpha() != 0)
        g.fillAll (backgroundColour.getColour());
}

juce::AttributedString DiagramDisplay::getBubbleText (double value)
{
    if (bubbleTextFunction)
        return bubbleTextFunction (value);

    juce::AttributedString text;
    text.append (juce::var (value).toString());
    return text;
}

//==============================================================================
void DiagramDisplay::setXAxisRange (double visibleStart, double visibleEnd, double rangeStart,
                                    double rangeEnd)
{
    setAxisRange (xAxis, visibleStart, visibleEnd, rangeStart, rangeEnd);
}

void DiagramDisplay::setYAxisRange (double visibleStart, double visibleEnd, double rangeStart,
                                    double rangeEnd)
{
    setAxisRange (yAxis, visibleStart, visibleEnd, rangeStart, rangeEnd);
}

// Existing lines keep their values and merely land on other pixels. The derived values are
// refreshed before the message so that listeners read a consistent axis.
void DiagramDisplay::setAxisRange (Axis& axis, double visibleStart, double visibleEnd, double rangeStart,
                                   double rangeEnd)
{
    axis.visibleStart = visibleStart;
    axis.visibleEnd = visibleEnd;
    axis.rangeStart = rangeStart;
    axis.rangeEnd = rangeEnd;
    updateDerivedAxisValues();
    linesChanged.sendChangeMessage();
    repaint();
}

void DiagramDisplay::updateDerivedAxisValues()
{
    // With a full range of 0 to 10 and a visible range of 2 to 4, the fractions are 0.2 and 0.4. A
    // full range of zero length gives non-finite fractions, which getLinePosition answers with no
    // position for normalised lines.
    for (auto* axis : {&xAxis, &yAxis})
    {
        const auto length = axis->rangeEnd - axis->rangeStart;
        axis->normalisedStart = (axis->visibleStart - axis->rangeStart) / length;
        axis->normalisedEnd = (axis->visibleEnd - axis->rangeStart) / length;
        axis->reversed = axis->visibleStart > axis->visibleEnd;
    }
}

//==============================================================================
void DiagramDisplay::addLine (std::unique_ptr<CoordinateLine> line)
{
    // The array takes over ownership of the released pointer and deletes the line on removal.
    coordinateLines.add (line.release());
    linesAdded();
}

// Every addition ends here. Only pointers are reordered, so references to lines stay valid, but
// indices into the array may not.
void DiagramDisplay::linesAdded()
{
    // Grid lines first, so that markers are drawn over them; otherwise in order of addition.
    std::stable_partition (coordinateLines.begin(), coordinateLines.end(),
                           [] (const CoordinateLine* l) { return l->id < 0; });

    linesChanged.sendChangeMessage();
    repaint();
}

std::unique_ptr<DiagramDisplay::CoordinateLine>
DiagramDisplay::makeLine (bool horizontal, const juce::String& label, bool showLabel, juce::Colour colour,
                          bool labelAtStartSide, bool labelAtEndSide, bool normalised)
{
    // The id stays -1 and the value unset; callers fill in what makes the line a grid line or a
    // marker.
    auto line = std::make_unique<CoordinateLine> (*this);
    line->horizontal = horizontal;
    line->normalised = normalised;
    line->label = label;
    line->showLabel = showLabel;
    line->colour = colour;
    line->labelAtStartSide = labelAtStartSide;
    line->labelAtEndSide = labelAtEndSide;
    return line;
}

void DiagramDisplay::addCoordinateLine (bool horizontal, const juce::String& label, bool showLabel,
                                        juce::Colour colour, bool labelAtStartSide, double value,
                                        bool labelAtEndSide, bool normalised)
{
    appendGridLine (horizontal, label, showLabel, colour, labelAtStartSide, value, labelAtEndSide,
                    normalised);
    linesAdded();
}

void DiagramDisplay::appendGridLine (bool horizontal, const juce::String& label, bool showLabel,
                                     juce::Colour colour, bool labelAtStartSide, double value,
                                     bool labelAtEndSide, bool normalised)
{
    auto line = makeLine (horizontal, label, showLabel, colour, labelAtStartSide, labelAtEndSide, normalised);
    // This writes into the line's own value, unlike a marker's, which refers to a shared source.
    line->value = value;
    coordinateLines.add (line.release());
}

void DiagramDisplay::addMarkerLine (int id, const juce::Value& source, const juce::String& label,
                                    juce::Colour colour, int markerDirection)
{
    // Removing first lets a caller add the same id again without piling up markers.
    removeCoordinateLines (id);

    auto line = makeLine (false, label, true, colour, true, false, true);
    line->id = id;
    line->markerDirection = markerDirection;
    // From here on the marker and the source are one value: dragging the marker changes the
    // source, and changing the source moves the marker.
    line->value.referTo (source);
    addLine (std::move (line));
}

void DiagramDisplay::removeCoordinateLines (int id)
{
    // Counting down keeps the remaining indices valid while lines are removed. An id of -1 clears
    // all grid lines. Nothing is broadcast or repainted here, which addMarkerLine makes up for
    // through addLine.
    for (int i = coordinateLines.size(); --i >= 0;)
        if (coordinateLines.getUnchecked (i)->id == id)
            coordinateLines.remove (i);
}

void DiagramDisplay::addCoordinateLinesInRange (juce::Colour colour, double start, double end)
{
    // The first line is found through the start's integer part.
    if (! fitsOnDiagram (start) || ! std::isfinite (end))
        return;

    const double height = getHeight();
    const int spacing = minimumGridSpacing;
    const double range = end - start;

    // Each test measures the step in hand and moves to the next finer one if its lines are further
    // apart than the minimum. For -60 to 12 on 300 pixels with a minimum of 40, 12 dB gives 50
    // pixels and so becomes 6, which gives 25 and stays.
    double step = 12.0;

    if (height / (range / 12.0) > spacing)
        step = 6.0;

    if (height / (range / step) > spacing)
        step = 3.0;

    if (height / (range / step) > spacing + spacing / 2)
        step = 1.0;

    // Whole multiples of the step, so that the lines stay on whole numbers.
    const double limit = diagramLineLimit (getHeight());

    // On 100 pixels, a range of 6000 at step 12 would take 500 lines; the factor 5 makes the step
    // 60.
    if (range / step > limit)
        step *= std::ceil (range / step / limit);

    // fmod keeps the sign of its first operand, so the result can lie on either side of start. For
    // -50 and step 12 it is -48, already inside; for 5 and step 3 it is 3, so the loop begins at
    // 6. Lines on start or end themselves are left out, and an end not above start adds none.
    const double first = start - std::fmod (std::trunc (start), step);
    int added = 0;

    for (double v = first > start ? first : first + step; end > v && added < limit; v += step)
    {
        // A fractional start carries its fraction into every v: -50.5 leads to -48.5, which is
        // rounded up to -48.
        const double t = std::ceil (v) + 0.0; // + 0.0 turns -0 into 0

        // Beyond this no screen shows the line.
        if (! fitsOnDiagram (t))
            break;

        const auto line = withScaledAlpha (colour, t == 0.0 ? 0.5 : 0.25);
        appendGridLine (true, juce::String (juce::roundToInt (t)), true, line, true, (double) (float) t, true,
                        false);
        ++added;
    }

    linesAdded();
}

void DiagramDisplay::addTimeGridLines (juce::Colour colour, double start, double end)
{
    const double range = end - start;
    const double width = getWidth();
    // The coarsest step stands if no entry fits, as with a width of 0.
    DiagramTimeGridStep chosen{60.0, 60.0};

    // For 2 seconds on 600 pixels, step 0.2 leaves 60 pixels and is taken, while 0.1 leaves
    // exactly 30 and is not. The spacing follows the whole range passed in, not the visible part.
    for (const auto& entry : diagramTimeGridSteps)
        if (width / (range / entry.step) > minimumDiagramTimeGridSpacing)
            chosen = entry;

    // The ends get a line and a label even where they are no multiple of the step.
    const auto endLine = [&] (double value)
    {
        appendGridLine (false, formatAxisValue (value), true, colour.withAlpha ((juce::uint8) 0x80), false,
                        value, true, false);
    };

    endLine (start);

    // Lines are counted by whole index and multiplied out, so rounding errors don't add up along
    // the axis.
    const double firstIndex = start / chosen.step, lastIndex = std::ceil (end / chosen.step);

    if (fitsOnDiagram (firstIndex) && fitsOnDiagram (lastIndex))
    {
        const double visibleLow = std::min (xAxis.visibleStart, xAxis.visibleEnd);
        const double visibleHigh = std::max (xAxis.visibleStart, xAxis.visibleEnd);

        // Only the steps within the visible range, and no more of them than the width can draw.
        auto low = (juce::int64) firstIndex, high = (juce::int64) lastIndex;

        // One extra step on each side absorbs rounding in the division; the loop drops what falls
        // outside. With step 5 and 20 to 40 visible, indices 3 to 9 are tried, and 15 and 45 are
        // skipped.
        if (fitsOnDiagram (visibleLow / chosen.step))
            low = std::max (low, (juce::int64) std::floor (visibleLow / chosen.step) - 1);

        if (fitsOnDiagram (visibleHigh / chosen.step))
            high = std::min (high, (juce::int64) std::ceil (visibleHigh / chosen.step) + 1);

        const double limit = diagramLineLimit (getWidth());
        const auto stride = (juce::int64) std::max (1.0, std::ceil ((double) (high - low + 1) / limit));

        // Starting on a multiple of the stride keeps the same lines when the visible range
        // scrolls: with stride 5, a low of 7 becomes 10.
        if (stride > 1)
            low = (juce::int64) std::ceil ((double) low / (double) stride) * stride;

        for (auto j = low; j <= high; j += stride)
        {
            const double v = (double) j * chosen.step;

            // The ends have their own lines, so a grid line on the same value would be drawn
            // twice.
            if (std::abs (v - start) < diagramAxisEpsilon || std::abs (v - end) < diagramAxisEpsilon ||
                v < visibleLow || v > visibleHigh)
                continue;

            const bool major = std::floor (v / chosen.major) == v / chosen.major;
            // A line less than one step from an end stays unlabelled to keep its text off the
            // end's label. With start 3 and step 5, the line at 5 has no text and 10 has. The
            // small margin allows for rounding.
            const bool clearOfTheEnds =
                start + chosen.step - 0.000001 <= v && v <= end - chosen.step + 0.000001;

            appendGridLine (false, clearOfTheEnds ? formatAxisValue (v) : juce::String(), true,
                            colour.withAlpha ((juce::uint8) (major ? 0x80 : 0x40)), false, v, true, false);
        }
    }

    endLine (end);
    linesAdded();
}

juce::String DiagramDisplay::formatAxisValue (double value)
{
    if (std::abs (value) < diagramAxisEpsilon)
        return "0";

    // Negative values count as below 1 and get 3 decimals, so -12.5 is first "-12.500".
    auto text = juce::String (value, value < 1.0 ? 3 : (value < 10.0 ? 2 : 1));

    // Requiring a decimal sign protects whole numbers: "20.0" shrinks to "20." and then "20",
    // where the loop stops.
    while ((text.containsChar ('.') || text.containsChar (',')) && text.length() >= 2 &&
           (text.endsWithChar ('0') || text.endsWithChar (',') || text.endsWithChar ('.')))
        text = text.dropLastCharacters (1);

    return text;
}

//==============================================================================
const DiagramDisplay::Axis& DiagramDisplay::getAxisOf (const CoordinateLine& line) const noexcept
{
    return line.horizontal ? yAxis : xAxis;
}

std::pair<double, double> DiagramDisplay::getRangeOf (const CoordinateLine& line) const noexcept
{
    const auto& axis = getAxisOf (line);
    return line.normalised ? std::make_pair (axis.normalisedStart, axis.normalisedEnd)
                           : std::make_pair (axis.visibleStart, axis.visibleEnd);
}

std::optional<double> DiagramDisplay::getLinePosition (const CoordinateLine& line, double length) const
{
    const auto [r0, r1] = getRangeOf (line);
    // A backwards range needs no special case, as both differences change sign: with 4 to 0
    // visible on 200 pixels, value 3 lies at 50. Equal ends divide by zero and give no position.
    const double position = length * ((double) line.value.getValue() - r0) / (r1 - r0);

    if (! fitsOnDiagram (position))
        return std::nullopt;

    return position;
}

std::optional<int> DiagramDisplay::getLinePixel (const CoordinateLine& line) const
{
    // The cast can't overflow, because getLinePosition only returns positions that fit an int.
    if (const auto position = getLinePosition (line, getAxisOf (line).pixelLength()))
        return (int) *position;

    return std::nullopt;
}

void DiagramDisplay::setMarkerPosition (int id, int pixel)
{
    for (auto* line : coordinateLines)
    {
        if (line->id != id)
            continue;

        const auto [r0, r1] = getRangeOf (*line);
        // This inverts getLinePosition: with ends 0.2 and 0.4 on 200 pixels, pixel 50 gives 0.25.
        const double v = r0 + (r1 - r0) * pixel / getAxisOf (*line).pixelLength();

        // An empty axis maps no pixel to a value.
        if (std::isfinite (v))
            line->value = v < r0 ? r0 : std::min (r1, v);
    }
}

int DiagramDisplay::findNearestMarker (bool horizontal, int pixel) const
{
    // -1 can double as "none yet" because lines with negative ids are skipped below.
    int nearest = -1;
    juce::int64 nearestDistance = 0;

    for (const auto* line : coordinateLines)
    {
        if (line->id < 0 || line->horizontal != horizontal)
            continue;

        if (const auto linePixel = getLinePixel (*line))
        {
            // The difference is taken in 64 bits, since a far-off line and an extreme pixel could
            // overflow an int.
            const auto distance = std::abs ((juce::int64) *linePixel - pixel);

            if (nearest < 0 || distance < nearestDistance)
            {
                nearest = line->id;
                nearestDistance = distance;
            }
        }
    }

    return nearest;
}

int DiagramDisplay::getMarkerPixel (int id) const
{
    // A result of 0 may also be a real position at the edge, so callers can't use it to test
    // whether the marker exists.
    for (const auto* line : coordinateLines)
        if (line->id == id)
            return getLinePixel (*line).value_or (0);

    return 0;
}

} // namespace VantLib
