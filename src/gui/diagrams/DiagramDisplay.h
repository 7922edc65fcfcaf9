#pragma once

#include "skins/SkinColourReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace VantLib
{

/** The base of the editor's two-dimensional diagrams (impulse, early reflections, equaliser
    curve): two linear axes with a visible range inside a full range, coordinate lines (grid lines
    and draggable markers), the diagram colours of the skin, and the text of a marker's value
    bubble.

    paint fixes the drawing order (background, lines, content, outline); a subclass supplies
    paintContent. The labels and marker handles are drawn, and markers dragged, by the frame
    around it (DiagramWithAxes). Message thread only.
*/
class DiagramDisplay : public juce::Component
{
public:
    /** One axis: the visible range maps linearly onto pixelLength() pixels, visibleStart at
        pixel 0. The normalised pair and reversed are derived: the visible ends as fractions of
        the full range, and whether the visible range runs backwards. */
    struct Axis
    {
        double visibleStart = 0.0;
        double visibleEnd = 1.0;
        double rangeStart = 0.0;
        double rangeEnd = 1.0;
        double normalisedStart = 0.0;
        double normalisedEnd = 1.0;
        bool reversed = false;
        std::function<int()> pixelLength;
    };

    /** A grid line (id -1) or a marker (id >= 0; several lines may share an id). A horizontal line
        lies at a y value, a vertical one at an x value; a normalised line's value is a fraction of
        the axis' full range. A fully transparent colour hides the line but not its label. */
    class CoordinateLine : public juce::Value::Listener
    {
    public:
        explicit CoordinateLine (DiagramDisplay& ownerToUse);
        ~CoordinateLine() override;

        void valueChanged (juce::Value&) override;

        bool horizontal = false;
        bool normalised = false;
        juce::String label;
        bool showLabel = false;
        juce::Colour colour;
        bool labelAtStartSide = false;
        bool labelAtEndSide = false;
        int id = -1;
        int markerDirection = 0;
        juce::Value value;
        DiagramDisplay* owner = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE (CoordinateLine)
    };

    DiagramDisplay();
    ~DiagramDisplay() override;

    void paint (juce::Graphics& g) override;

    /** Fills the whole clip with "Diagram_Background" when fillBackground is set. */
    virtual void paintBackground (juce::Graphics& g);
    virtual void paintContent (juce::Graphics& g) = 0;

    /** The text of a dragged marker's bubble: bubbleTextFunction's, else the value's plain text. */
    virtual juce::AttributedString getBubbleText (double value);

    void setXAxisRange (double visibleStart, double visibleEnd, double rangeStart, double rangeEnd);
    void setYAxisRange (double visibleStart, double visibleEnd, double rangeStart, double rangeEnd);
    const Axis& getXAxis() const noexcept { return xAxis; }
    const Axis& getYAxis() const noexcept { return yAxis; }

    /** A grid line (id -1) holding its own value. */
    void addCoordinateLine (bool horizontal, const juce::String& label, bool showLabel, juce::Colour colour,
                            bool labelAtStartSide, double value, bool labelAtEndSide, bool normalised);

    /** Replaces the lines of id by one vertical, normalised marker whose value refers to source,
        labelled at the start side; markerDirection -1, 0 or +1 puts its handle right of, on or
        left of the line. */
    void addMarkerLine (int id, const juce::Value& source, const juce::String& label, juce::Colour colour,
                        int markerDirection);

    void removeCoordinateLines (int id);

    /** Horizontal lines at whole numbers between two y values (level scales in dB), 12, 6, 3 or 1
        apart as the height allows; the zero line stronger than the others. Never more lines than
        the height has pixels: a longer range takes a whole multiple of the step. */
    void addCoordinateLinesInRange (juce::Colour colour, double start, double end);

    /** Vertical lines over an x range in seconds: both ends, and lines at the finest step of a
        fixed table that leaves more than 30 pixels between them, stronger at major steps. Never
        more lines than the width has pixels: a longer range takes every n-th step. */
    void addTimeGridLines (juce::Colour colour, double start, double end);

    /** The text of an axis label: 3, 2 or 1 decimals below 1, 10 and above, trailing zeros and
        the point dropped; "0" for values within a double's epsilon of zero. */
    static juce::String formatAxisValue (double value);

    /** Moves every line of id to the value at pixel, kept within the visible range. */
    void setMarkerPosition (int id, int pixel);

    /** The marker of that orientation nearest to pixel (the first of equally near ones), or -1. */
    int findNearestMarker (bool horizontal, int pixel) const;

    /** The pixel of the first line of id; 0 when there is none or it has no pixel. */
    int getMarkerPixel (int id) const;

    const juce::OwnedArray<CoordinateLine>& getCoordinateLines() const noexcept { return coordinateLines; }

    const Axis& getAxisOf (const CoordinateLine& line) const noexcept;

    /** The ends (r0, r1) a line's value is mapped from: the axis' normalised pair for a normalised
        line, else its visible pair. */
    std::pair<double, double> getRangeOf (const CoordinateLine& line) const noexcept;

    /** length · (v − r0)/(r1 − r0) for the line's value v; nothing when that is not finite (equal
        ends) or lies so far off that no screen shows it. */
    std::optional<double> getLinePosition (const CoordinateLine& line, double length) const;

    /** The line's pixel on its axis, truncated towards zero. */
    std::optional<int> getLinePixel (const CoordinateLine& line) const;

    std::function<juce::AttributedString (double)> bubbleTextFunction;

    /** Sent when lines are added or an axis range is set. */
    juce::ChangeBroadcaster linesChanged;

    /** Not used here; the equaliser curve display insets its drawing by it. */
    int inset = 1;

    /** Labels the axes in another skin colour than "Diagram_Labels". */
    void setLabelsColourId (const juce::Identifier& colourId);
    juce::Colour getLabelsColour() const noexcept { return labelsColour->getColour(); }

    bool drawLinesAtZeroPixel = true;
    bool drawOutline = true;
    int minimumGridSpacing = 40;

    /** Vertical (horizontal) lines and their labels are drawn only at pixels above these. */
    int minimumXPixel = -1;
    int minimumYPixel = -1;

    bool fillBackground = true;

    SkinColourReference backgroundColour;
    SkinColourReference contentColour;
    SkinColourReference linesColour;
    SkinColourReference negativeLinesColour;
    SkinColourReference thresholdColour;
    SkinColourReference outlineColour;
    std::unique_ptr<SkinColourReference> labelsColour;
    SkinColourReference markerColour;

private:
    void setAxisRange (Axis& axis, double visibleStart, double visibleEnd, double rangeStart,
                       double rangeEnd);
    std::unique_ptr<CoordinateLine> makeLine (bool horizontal, const juce::String& label, bool showLabel,
                                              juce::Colour colour, bool labelAtStartSide, bool labelAtEndSide,
                                              bool normalised);
    void addLine (std::unique_ptr<CoordinateLine> line);
    /** A grid line added without the sort and message; a batch of them ends with linesAdded. */
    void appendGridLine (bool horizontal, const juce::String& label, bool showLabel, juce::Colour colour,
                         bool labelAtStartSide, double value, bool labelAtEndSide, bool normalised);
    void linesAdded();
    void updateDerivedAxisValues();
    void paintLines (juce::Graphics& g);

    juce::OwnedArray<CoordinateLine> coordinateLines;
    Axis xAxis, yAxis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiagramDisplay)
};

} // namespace VantLib
